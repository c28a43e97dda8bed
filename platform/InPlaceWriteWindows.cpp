#ifdef _WIN32

#include "platform/InPlaceWrite.h"

#include "platform/ContainingFolder.h"
#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/Utf8Path.h"
#include "platform/WindowsFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quenbrook {

struct InPlaceWrite::Old
{
    BY_HANDLE_FILE_INFORMATION info{};
};

namespace {

// The copy: this line, the fields, then the old bytes.
constexpr std::string_view kMagic = "Quenbrook: the old bytes of a file rewritten in place\n";

// In this machine's byte order: the copy never leaves it.
struct CopyFields
{
    std::uint64_t fileIndex = 0;
    std::uint64_t size = 0;  // of the old bytes
    std::int64_t modified = 0;  // the last-write time, in the system's 100 ns units
    std::int64_t created = 0;   // the creation time, likewise
    // Once the copy is complete and on disk: kKeepsCreationTimes, or
    // kMovesCreationTimes where writes change a file's creation time (Wine
    // reports the Unix change time as such), which then tells nothing.
    std::uint64_t ready = 0;
};

constexpr std::uint64_t kKeepsCreationTimes = 1;
constexpr std::uint64_t kMovesCreationTimes = 2;

constexpr std::size_t kFieldsAt = kMagic.size();
constexpr std::size_t kReadyAt = kFieldsAt + offsetof(CopyFields, ready);
constexpr std::size_t kHeaderSize = kFieldsAt + sizeof(CopyFields);
constexpr std::size_t kChunk = 1 << 20;
constexpr DWORD kSourceEnded = ~DWORD(0);

std::uint64_t Join(DWORD high, DWORD low)
{
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

std::uint64_t FileIndex(const BY_HANDLE_FILE_INFORMATION& info)
{
    return Join(info.nFileIndexHigh, info.nFileIndexLow);
}

std::uint64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return Join(info.nFileSizeHigh, info.nFileSizeLow);
}

std::int64_t CreatedAt(const BY_HANDLE_FILE_INFORMATION& info)
{
    return static_cast<std::int64_t>(Join(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime));
}

std::string CopyPathFor(const std::string& target, std::uint64_t fileIndex)
{
    return JoinPath(FolderOf(target), ".quenbrook-" + std::to_string(fileIndex) + ".old");
}

CopyFields FieldsOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return {FileIndex(info), SizeOf(info),
            static_cast<std::int64_t>(Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
            CreatedAt(info), 0};
}

// 0, an error code, or kSourceEnded when `from` holds fewer bytes than `size`.
DWORD CopyBytes(const FileHandle& from, std::uint64_t fromAt, const FileHandle& to, std::uint64_t toAt,
                std::uint64_t size)
{
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk)));
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, chunk.size()));
        std::size_t got = 0;
        if (DWORD error = ReadAllAt(from, chunk.data(), want, fromAt + done, got))
            return error;
        if (got < want)
            return kSourceEnded;
        if (DWORD error = WriteAllAt(to, chunk.data(), want, toAt + done))
            return error;
        done += want;
    }
    return 0;
}

// The fields of a copy of the file `fileIndex`; nothing when the file is no
// such copy. A copy cut short within its header was begun by a writer that
// died before it changed the file: it reads as not ready.
std::optional<CopyFields> ReadFields(const FileHandle& copy, std::uint64_t fileIndex)
{
    std::uint8_t header[kHeaderSize];
    std::size_t got = 0;
    if (ReadAllAt(copy, header, kHeaderSize, 0, got) != 0 ||
        std::memcmp(header, kMagic.data(), std::min<std::size_t>(got, kMagic.size())) != 0)
        return std::nullopt;
    CopyFields fields;
    if (got < kHeaderSize)
        return fields;
    std::memcpy(&fields, header + kFieldsAt, sizeof fields);
    if (fields.ready > kMovesCreationTimes || fields.fileIndex != fileIndex)
        return std::nullopt;
    return fields;
}

// The old bytes back into the file, with its old size and last-write time.
// 0, or the error code of the failure.
DWORD PutBack(const FileHandle& file, const FileHandle& copy, const CopyFields& fields)
{
    if (DWORD error = CopyBytes(copy, kHeaderSize, file, 0, fields.size))
        return error == kSourceEnded ? ERROR_IO_DEVICE : error;
    if (DWORD error = SetEnd(file, fields.size))
        return error;
    if (!FlushFileBuffers(Win(file)))
        return GetLastError();
    FILETIME modified{static_cast<DWORD>(fields.modified), static_cast<DWORD>(fields.modified >> 32)};
    SetFileTime(Win(file), nullptr, nullptr, &modified);
    return 0;
}

// False when the file is not the one the copy was made of: its number was
// given again, and the copy, left behind, belongs to a file that is gone. A
// complete copy knows the file's creation time where writes keep it. A copy
// only begun holds nothing to put back into any file, and may always go.
bool CopyIsOfThisFile(const BY_HANDLE_FILE_INFORMATION& file, const CopyFields& fields)
{
    return fields.ready != kKeepsCreationTimes || CreatedAt(file) == fields.created;
}

// The copy open as a live writer's never is: for reading, shared with readers.
FileHandle OpenCopy(const std::string& path)
{
    return OpenFile(path, GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT);
}

} // namespace

InPlaceWrite::InPlaceWrite(FileHandle file, std::string target, std::string fullPath, bool created)
    : m_file(std::move(file)),
      m_old(std::make_unique<Old>()),
      m_target(std::move(target)),
      m_fullPath(std::move(fullPath)),
      m_created(created)
{
    if (!FileInformation(m_file, m_old->info)) {
        const DWORD error = GetLastError();
        if (m_created)
            DeleteOpenFile(m_file);
        throw FileError::FromWindowsError(error, m_fullPath);
    }
    m_copyPath = CopyPathFor(m_target, FileIndex(m_old->info));
    try {
        MakeCopy();
    } catch (...) {
        if (m_copy)
            DeleteOpenFile(m_copy);
        if (m_created)
            DeleteOpenFile(m_file);
        throw;
    }
}

void InPlaceWrite::MakeCopy()
{
    auto check = [&](DWORD error) {
        if (error == kSourceEnded)  // the file is not the size it was when locked: someone changed it
            throw FileError(FileError::Cause::SharingViolation, m_fullPath);
        if (error != 0)
            throw FileError::FromWindowsError(error, m_fullPath);
    };
    // While it is written no one else may write it, nor take it for a dead writer's.
    m_copy = OpenFile(m_copyPath, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      CREATE_NEW);
    if (!m_copy && GetLastError() == ERROR_FILE_EXISTS)
        throw FileError(FileError::Cause::Other, m_fullPath, m_copyPath + " is in the way");
    if (!m_copy)
        check(GetLastError());
    TryLock(m_copy, LockMode::Exclusive);
    BY_HANDLE_FILE_INFORMATION made{};
    FileInformation(m_copy, made);

    std::uint8_t header[kHeaderSize] = {};
    const CopyFields fields = FieldsOf(m_old->info);
    std::memcpy(header, kMagic.data(), kMagic.size());
    std::memcpy(header + kFieldsAt, &fields, sizeof fields);
    check(WriteAllAt(m_copy, header, kHeaderSize, 0));
    const std::uint64_t size = SizeOf(m_old->info);
    check(CopyBytes(m_file, 0, m_copy, kHeaderSize, size));
    std::uint8_t beyond = 0;
    std::size_t got = 0;
    if (ReadAllAt(m_file, &beyond, 1, size, got) != 0 || got != 0)
        check(kSourceEnded);
    check(FlushFileBuffers(Win(m_copy)) ? 0 : GetLastError());
    BY_HANDLE_FILE_INFORMATION written{};
    FileInformation(m_copy, written);
    // Only a complete copy on disk may be put back: the mark comes after the flush.
    const std::uint64_t ready = CreatedAt(written) == CreatedAt(made) ? kKeepsCreationTimes : kMovesCreationTimes;
    check(WriteAllAt(m_copy, reinterpret_cast<const std::uint8_t*>(&ready), sizeof ready, kReadyAt));
    check(FlushFileBuffers(Win(m_copy)) ? 0 : GetLastError());
}

InPlaceWrite::~InPlaceWrite()
{
    Restore();
}

void InPlaceWrite::WriteAt(std::uint64_t position, std::span<const std::uint8_t> bytes)
{
    if (DWORD error = WriteAllAt(m_file, bytes.data(), bytes.size(), position))
        throw FileError::FromWindowsError(error, m_fullPath);
}

void InPlaceWrite::Commit(std::uint64_t size)
{
    if (DWORD error = SetEnd(m_file, size))
        throw FileError::FromWindowsError(error, m_fullPath);
    if (!FlushFileBuffers(Win(m_file)))
        throw FileError::FromWindowsError(GetLastError(), m_fullPath);
    m_done = true;
    DeleteOpenFile(m_copy);
    m_copy.Reset();
}

bool InPlaceWrite::Restore() noexcept
{
    if (m_done)
        return true;
    m_done = true;
    if (m_created) {
        // There was no file: there is none again.
        DeleteOpenFile(m_file);
    } else if (PutBack(m_file, m_copy, FieldsOf(m_old->info)) != 0) {
        m_copy.Reset();
        return false;
    }
    DeleteOpenFile(m_copy);
    m_copy.Reset();
    return true;
}

void RestoreInterruptedWrite(const std::string& path, const std::string& fullPath)
{
    const std::string target = ResolveLinks(path);
    BY_HANDLE_FILE_INFORMATION st{};
    {
        FileHandle probe = OpenFile(target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
        if (!probe || !FileInformation(probe, st) || (st.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return;
    }
    const std::string copyPath = CopyPathFor(target, FileIndex(st));
    // A live writer shares its copy with no other writer, and keeps it locked.
    FileHandle copy = OpenCopy(copyPath);
    BY_HANDLE_FILE_INFORMATION held{};
    std::optional<CopyFields> fields;
    if (!copy || GetFileType(Win(copy)) != FILE_TYPE_DISK || !FileInformation(copy, held) ||
        (held.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !(fields = ReadFields(copy, FileIndex(st))) || !CopyIsOfThisFile(st, *fields) ||
        !TryLock(copy, LockMode::Exclusive))
        return;
    // A copy of other names could be changed through them by anyone.
    const bool trusted = held.nNumberOfLinks == 1;
    if (!fields->ready) {
        // Begun but never completed: the file itself was not touched yet.
        if (trusted)
            DeleteOpenFile(copy);
        return;
    }
    const FileError kept(FileError::Cause::WriteInterrupted, fullPath, copyPath);
    if (!trusted || SizeOf(held) != kHeaderSize + fields->size)
        throw kept;
    FileHandle file = OpenFile(target, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    if (!file && GetLastError() == ERROR_SHARING_VIOLATION)
        throw FileError(FileError::Cause::SharingViolation, fullPath);
    BY_HANDLE_FILE_INFORMATION now{};
    if (!file || !FileInformation(file, now) || FileIndex(now) != FileIndex(st) ||
        now.dwVolumeSerialNumber != st.dwVolumeSerialNumber)
        throw kept;
    if (!TryLock(file, LockMode::Exclusive))
        throw FileError(FileError::Cause::SharingViolation, fullPath);
    if (PutBack(file, copy, *fields) != 0)
        throw kept;
    DeleteOpenFile(copy);
}

FileHandle OpenRestoredForReading(const std::string& path, const std::string& fullPath, FileIdentity& opened)
{
    RestoreInterruptedWrite(path, fullPath);
    return OpenForReading(path, fullPath, opened);
}

FileHandle OpenRestoredForReading(const OpenFolder&, const std::string& path, const std::string& fullPath,
                                  FileIdentity& opened)
{
    return OpenRestoredForReading(path, fullPath, opened);
}

} // namespace quenbrook

#endif
