#ifdef _WIN32

#include "platform/SaveFile.h"

#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/InPlaceWrite.h"
#include "platform/LeftoverNames.h"
#include "platform/Leftovers.h"
#include "platform/WindowsFile.h"
#include "platform/WindowsText.h"

#include <algorithm>
#include <random>
#include <vector>

namespace quenbrook {

struct SaveFile::Old
{
    BY_HANDLE_FILE_INFORMATION info{};
};

// This system starts on the bytes written of its own accord.
struct SaveFile::WriteBehind
{
};

void SaveFile::StopWriteBehind()
{
}

namespace {

// How often a new name is drawn when one is taken.
constexpr int kNameAttempts = 100;
// How often a replacing move is tried again while nothing holds the file.
constexpr int kMoveAttempts = 50;
// How long, in 1 ms tries, the lock is waited for after the master was
// replaced while no handle of ours was open on it.
constexpr int kRelockAttempts = 2000;

// FileRenameInfoEx and its flags, which these headers give only to builds for
// Windows 10 1607 and later; the program runs on older systems too.
constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kReplaceIfExists = 0x1;
constexpr DWORD kPosixSemantics = 0x2;

struct RenameInfoEx
{
    DWORD flags;
    HANDLE rootDirectory;
    DWORD fileNameLength;  // in bytes
    WCHAR fileName[1];
};

std::string RandomLetters()
{
    static constexpr char kDrawn[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}() ^ GetCurrentProcessId()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kDrawn - 2);
    std::string letters(kNewFileRandomLength, 'X');
    for (char& c : letters)
        c = kDrawn[pick(random)];
    return letters;
}

// A rename that keeps the new file's handle, and with it our lock: atomic even
// while other handles are open on the target, where the system has it.
bool RenameWithPosixSemantics(const FileHandle& file, const std::string& target, bool replace)
{
    const std::wstring name = WideFromUtf8(target);
    std::vector<std::uint8_t> buffer(sizeof(RenameInfoEx) + name.size() * sizeof(WCHAR));
    auto* info = reinterpret_cast<RenameInfoEx*>(buffer.data());
    info->flags = kPosixSemantics | (replace ? kReplaceIfExists : 0);
    info->rootDirectory = nullptr;
    info->fileNameLength = static_cast<DWORD>(name.size() * sizeof(WCHAR));
    std::copy(name.begin(), name.end(), info->fileName);
    return SetFileInformationByHandle(Win(file), kRenameInfoEx, info, static_cast<DWORD>(buffer.size())) != 0;
}

// The lock passes to a handle that reads only, as FileLock's does: one that
// may write would keep out every reader, this program's own among them.
// Raises SharingViolation when another process of this program came first.
FileHandle ReadingLock(const std::string& target, const std::string& fullPath)
{
    FileHandle file = OpenFile(target, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!file)
        throw FileError::FromWindowsError(GetLastError(), fullPath);
    if (!TryLock(file, LockMode::Exclusive))
        throw FileError(FileError::Cause::SharingViolation, fullPath);
    return file;
}

// After a replacing move the master is ours again only once we reopen it; a
// process of this program that opened it in that moment read our new bytes and
// holds it while it merges. Our write has landed, so waiting for that process
// to finish (or give way) beats reporting the finished write as refused.
FileHandle ReadingLockAfterMove(const std::string& target, const std::string& fullPath)
{
    for (int attempt = 0;; ++attempt) {
        try {
            return ReadingLock(target, fullPath);
        } catch (const FileError& e) {
            if (e.cause() != FileError::Cause::SharingViolation || attempt >= kRelockAttempts)
                throw;
        }
        Sleep(1);
    }
}

// Whether another handle on the file keeps it from being replaced or removed.
bool HeldOpenByOthers(const std::string& path)
{
    FileHandle probe = OpenFile(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

} // namespace

SaveFile::SaveFile(FileLock& lock, const std::function<void()>& beforeInPlace)
    : m_lock(lock), m_fullPath(lock.path()), m_target(lock.target()), m_old(std::make_unique<Old>())
{
    CheckUnchanged();
    m_replacing = m_lock.identity().exists();
    if (m_replacing && !FileInformation(m_lock.m_file, m_old->info))
        throw FileError::FromWindowsError(GetLastError(), m_fullPath);
    // Windows refuses to write a read-only file, but a rename would replace it,
    // and Wine lets root write it: refused alike.
    if (m_replacing && (m_old->info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        throw FileError(FileError::Cause::AccessDenied, m_fullPath);
    // A file of several names keeps them all only when written in place.
    if (m_replacing ? m_old->info.nNumberOfLinks > 1 || !NewFileNameFits(m_target) : !NewFileNameFits(m_target)) {
        if (beforeInPlace)
            beforeInPlace();
        StartInPlace(!m_replacing);
    }
}

void SaveFile::StartInPlace(bool created)
{
    FileHandle file;
    if (created) {
        // Made empty, exclusively: one that someone else made meanwhile stays theirs.
        file = OpenFile(m_target, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, CREATE_NEW);
        if (!file && GetLastError() == ERROR_FILE_EXISTS)
            throw FileError(FileError::Cause::SharingViolation, m_fullPath);
        if (!file)
            throw FileError::FromWindowsError(GetLastError(), m_fullPath);
        m_inPlace = std::make_unique<InPlaceWrite>(std::move(file), m_target, m_fullPath, true);
        return;
    }
    // The lock's handle shares the file with readers only: it gives way to one
    // that writes and shares it with no one, and that takes the lock over.
    m_lock.m_file.Reset();
    file = OpenFile(m_target, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    if (!file)
        throw FileError::FromWindowsError(GetLastError(), m_fullPath);
    if (!TryLock(file, LockMode::Exclusive) || !(IdentityOf(file) == m_lock.identity()))
        throw FileError(FileError::Cause::SharingViolation, m_fullPath);
    FileHandle writer = Duplicate(file, m_fullPath);
    m_lock.m_file = std::move(file);
    m_inPlace = std::make_unique<InPlaceWrite>(std::move(writer), m_target, m_fullPath, false);
}

void SaveFile::CreateNewFile(std::span<const std::uint8_t> firstBytes)
{
    if (m_replacing)
        RemoveLeftovers(m_target, firstBytes);
    const std::string pattern = NewFileTemplate(m_target);
    const std::size_t random = pattern.size() - kNewFileSuffixLength - kNewFileRandomLength;
    // Created exclusively, never through a planted link; shared with readers
    // only (it becomes the master, which readers may read), and open to the
    // rename that puts it in the old file's place.
    for (int attempt = 0; attempt < kNameAttempts && !m_file; ++attempt) {
        std::string name = pattern;
        name.replace(random, kNewFileRandomLength, RandomLetters());
        m_file = OpenFile(name, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW);
        if (m_file)
            m_temp = name;
        else if (GetLastError() != ERROR_FILE_EXISTS)
            // The missing piece is the master's folder, which the user knows as the master's path.
            Fail(GetLastError());
    }
    if (!m_file)
        Fail(ERROR_FILE_EXISTS);
    // Marks the new file as in use, so that no other writer takes it for a leftover.
    TryLock(m_file, LockMode::Exclusive);
    if (m_replacing) {
        // Hidden, archive and the like stay as the old file had them.
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = m_old->info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY;
        SetFileInformationByHandle(Win(m_file), FileBasicInfo, &basic, sizeof basic);
    }
}

SaveFile::~SaveFile()
{
    if (!m_temp.empty()) {
        DeleteOpenFile(m_file);
        m_file.Reset();
    }
}

void SaveFile::Fail(int error)
{
    Fail(FileError::FromWindowsError(static_cast<DWORD>(error), m_fullPath));
}

void SaveFile::Fail(const FileError& error)
{
    if (!m_temp.empty())
        DeleteOpenFile(m_file);
    m_file.Reset();
    m_temp.clear();
    if (m_inPlace && !m_inPlace->Restore())
        throw error.Noting("Its previous content is kept in " + m_inPlace->copyPath() + ".");
    throw error;
}

void SaveFile::WriteOut(std::uint64_t at, std::span<const std::uint8_t> bytes)
{
    m_end = std::max<std::uint64_t>(m_end, at + bytes.size());
    if (m_inPlace) {
        try {
            m_inPlace->WriteAt(at, bytes);
        } catch (const FileError& e) {
            Fail(e);
        }
        return;
    }
    if (!m_file)
        CreateNewFile(at == 0 ? bytes : std::span<const std::uint8_t>());
    if (DWORD error = WriteAllAt(m_file, bytes.data(), bytes.size(), at))
        Fail(static_cast<int>(error));
}

void SaveFile::Commit(const WhileFlushing& whileFlushing)
{
    Flush();
    if (m_inPlace)
        CommitInPlace();
    else
        CommitByRename({});
    // Here the new bytes are looked at only once they are in place.
    if (whileFlushing)
        whileFlushing(m_lock.m_file, m_target);
}

void SaveFile::CommitInPlace()
{
    try {
        m_inPlace->Commit(m_end);
    } catch (const FileError& e) {
        Fail(e);
    }
    // The same file, locked all along, or the lock on the absence becomes a
    // lock on the file made.
    m_inPlace.reset();
    m_lock.m_file.Reset();
    m_lock.m_file = ReadingLock(m_target, m_fullPath);
    m_lock.m_identity = IdentityOf(m_lock.m_file);
}

void SaveFile::CommitByRename(const WhileFlushing&)
{
    if (!m_file)
        CreateNewFile({});
    if (!FlushFileBuffers(Win(m_file)))
        Fail(static_cast<int>(GetLastError()));
    CheckUnchanged();
    // The new file stays open and locked through the rename, so that no other
    // writer comes between this write and what follows.
    if (!RenameWithPosixSemantics(m_file, m_target, m_replacing)) {
        if (!m_replacing && GetLastError() == ERROR_ALREADY_EXISTS)
            Fail(FileError(FileError::Cause::SharingViolation, m_fullPath));
        // Without that rename (older systems, Wine) a file can be replaced only
        // while no handle is open on it, ours included.
        m_lock.m_file.Reset();
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (m_replacing ? MOVEFILE_REPLACE_EXISTING : 0);
        const auto move = [&] { return MoveFileExW(WideFromUtf8(m_temp).c_str(), WideFromUtf8(m_target).c_str(), flags); };
        // Wine refuses it while any handle is open on the file, even one that
        // only looks at it for a moment (as CurrentIdentity's does): tried again
        // while no one holds the file.
        BOOL moved = move();
        for (int attempt = 0; !moved && attempt < kMoveAttempts && GetLastError() == ERROR_ACCESS_DENIED &&
                              !HeldOpenByOthers(m_target);
             ++attempt) {
            Sleep(1);
            moved = move();
        }
        if (!moved) {
            const DWORD error = GetLastError();
            const bool held = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
                              (error == ERROR_ACCESS_DENIED && HeldOpenByOthers(m_target));
            // The old file stays, and locked by this writer again where it can be.
            FileHandle again = OpenFile(m_target, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
            if (again && TryLock(again, LockMode::Exclusive))
                m_lock.m_file = std::move(again);
            if (held)
                Fail(FileError(FileError::Cause::SharingViolation, m_fullPath));
            Fail(static_cast<int>(error));
        }
    }
    m_temp.clear();
    m_file.Reset();
    m_lock.m_file = ReadingLockAfterMove(m_target, m_fullPath);
    m_lock.m_identity = IdentityOf(m_lock.m_file);
}

} // namespace quenbrook

#endif
