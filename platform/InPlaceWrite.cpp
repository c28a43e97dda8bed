#include "platform/InPlaceWrite.h"

#include "platform/ContainingFolder.h"
#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/FileOwnership.h"
#include "platform/OpenFolder.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quenbrook {

namespace fs = std::filesystem;

struct InPlaceWrite::Old
{
    struct stat st {};
};

namespace {

int Fd(const FileHandle& file)
{
    return static_cast<int>(file.native());
}

// The copy: this line, the fields, then the old bytes.
constexpr std::string_view kMagic = "Quenbrook: the old bytes of a file rewritten in place\n";

// In this machine's byte order: the copy never leaves it.
struct CopyFields
{
    std::uint64_t inode = 0;
    std::uint64_t size = 0;  // of the old bytes
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t ready = 0;  // 1 once the copy is complete and on disk
};

constexpr std::size_t kFieldsAt = kMagic.size();
constexpr std::size_t kReadyAt = kFieldsAt + offsetof(CopyFields, ready);
constexpr std::size_t kHeaderSize = kFieldsAt + sizeof(CopyFields);
constexpr std::size_t kChunk = 1 << 20;
constexpr int kSourceEnded = -1;

std::string CopyNameFor(ino_t inode)
{
    return ".quenbrook-" + std::to_string(inode) + ".old";
}

std::string CopyPathFor(const std::string& target, ino_t inode)
{
    return PathBeside(target, CopyNameFor(inode));
}

CopyFields FieldsOf(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec), 0};
}

// 0, or the errno value of the failure.
int WriteAll(int fd, const std::uint8_t* bytes, std::size_t size, std::uint64_t at)
{
    while (size > 0) {
        ssize_t put = ::pwrite(fd, bytes, size, static_cast<off_t>(at));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        // A write that takes nothing means the medium is full.
        if (put == 0)
            return ENOSPC;
        bytes += put;
        size -= static_cast<std::size_t>(put);
        at += static_cast<std::uint64_t>(put);
    }
    return 0;
}

// The number of bytes read, fewer than asked only at the end; -1 with errno set.
ssize_t ReadAll(int fd, std::uint8_t* into, std::size_t size, std::uint64_t at)
{
    std::size_t filled = 0;
    while (filled < size) {
        ssize_t got = ::pread(fd, into + filled, size - filled, static_cast<off_t>(at + filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(filled);
}

// 0, an errno value, or kSourceEnded when `from` holds fewer bytes than `size`.
int CopyBytes(int from, std::uint64_t fromAt, int to, std::uint64_t toAt, std::uint64_t size)
{
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk)));
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, chunk.size()));
        ssize_t got = ReadAll(from, chunk.data(), want, fromAt + done);
        if (got < 0)
            return errno;
        if (static_cast<std::size_t>(got) < want)
            return kSourceEnded;
        if (int error = WriteAll(to, chunk.data(), want, toAt + done))
            return error;
        done += want;
    }
    return 0;
}

// The fields of a copy of the file `inode`; nothing when the file is no such
// copy. A copy cut short within its header was begun by a writer that died
// before it changed the file: it reads as not ready.
std::optional<CopyFields> ReadFields(int copy, std::uint64_t inode)
{
    std::uint8_t header[kHeaderSize];
    const ssize_t got = ReadAll(copy, header, kHeaderSize, 0);
    if (got < 0 || std::memcmp(header, kMagic.data(), std::min<std::size_t>(got, kMagic.size())) != 0)
        return std::nullopt;
    CopyFields fields;
    if (static_cast<std::size_t>(got) < kHeaderSize)
        return fields;
    std::memcpy(&fields, header + kFieldsAt, sizeof fields);
    if (fields.ready > 1 || fields.inode != inode)
        return std::nullopt;
    return fields;
}

// The old bytes back into the file, with its old size and last-write time.
// 0, or the errno value of the failure.
int PutBack(int file, int copy, const CopyFields& fields)
{
    if (int error = CopyBytes(copy, kHeaderSize, file, 0, fields.size))
        return error == kSourceEnded ? EIO : error;
    if (::ftruncate(file, static_cast<off_t>(fields.size)) != 0 || ::fsync(file) != 0)
        return errno;
    // Only the owner may set a time of their choice; for anyone else it stays new.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {fields.modifiedSeconds, fields.modifiedNanoseconds}};
    ::futimens(file, times);
    return 0;
}

// False when the file was made after the copy: its inode number was freed and
// given again, and the copy, left behind, belongs to a file that is gone. True
// where the file system does not tell when files were made.
bool FileIsOlderThanCopy(const std::string& target, int copy)
{
    struct statx file {}, made {};
    if (::statx(AT_FDCWD, target.c_str(), 0, STATX_BTIME, &file) != 0 ||
        ::statx(copy, "", AT_EMPTY_PATH, STATX_BTIME, &made) != 0 || !(file.stx_mask & STATX_BTIME) ||
        !(made.stx_mask & STATX_BTIME))
        return true;
    const auto born = [](const struct statx_timestamp& t) { return std::pair(t.tv_sec, t.tv_nsec); };
    return born(file.stx_btime) <= born(made.stx_btime);
}

// Removes the copy at `path` if that is still the file open as `copy`.
void RemoveCopy(const std::string& path, int copy)
{
    struct stat held {}, named {};
    if (::fstat(copy, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino && ::unlink(path.c_str()) == 0)
        SyncFolderOf(path);
}

} // namespace

InPlaceWrite::InPlaceWrite(FileHandle file, std::string target, std::string fullPath, bool created)
    : m_file(std::move(file)),
      m_old(std::make_unique<Old>()),
      m_target(std::move(target)),
      m_fullPath(std::move(fullPath)),
      m_created(created)
{
    if (::fstat(Fd(m_file), &m_old->st) != 0) {
        const int error = errno;
        if (m_created)
            ::unlink(m_target.c_str());
        throw FileError::FromErrno(error, m_fullPath);
    }
    m_copyPath = CopyPathFor(m_target, m_old->st.st_ino);
    try {
        MakeCopy();
    } catch (...) {
        if (m_copy)
            ::unlink(m_copyPath.c_str());
        if (m_created)
            ::unlink(m_target.c_str());
        throw;
    }
}

void InPlaceWrite::MakeCopy()
{
    auto check = [&](int error) {
        if (error == kSourceEnded)  // the file is not the size it was when locked: someone changed it
            throw FileError(FileError::Cause::SharingViolation, m_fullPath);
        if (error != 0)
            throw FileError::FromErrno(error, m_fullPath);
    };
    m_copy.Reset(::open(m_copyPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600));
    if (!m_copy && errno == EEXIST)
        throw FileError(FileError::Cause::Other, m_fullPath, m_copyPath + " is in the way");
    if (!m_copy)
        check(errno);
    ::flock(Fd(m_copy), LOCK_EX | LOCK_NB);

    std::uint8_t header[kHeaderSize] = {};
    const CopyFields fields = FieldsOf(m_old->st);
    std::memcpy(header, kMagic.data(), kMagic.size());
    std::memcpy(header + kFieldsAt, &fields, sizeof fields);
    check(WriteAll(Fd(m_copy), header, kHeaderSize, 0));
    const auto size = static_cast<std::uint64_t>(m_old->st.st_size);
    check(CopyBytes(Fd(m_file), 0, Fd(m_copy), kHeaderSize, size));
    std::uint8_t beyond = 0;
    if (ReadAll(Fd(m_file), &beyond, 1, size) != 0)
        check(kSourceEnded);
    // As readable as the file itself, and by the same people.
    CopyOwnerAndGroup(m_copy, m_file);
    ::fchmod(Fd(m_copy), m_old->st.st_mode & 0777);
    check(::fsync(Fd(m_copy)) == 0 ? 0 : errno);
    // Only a complete copy on disk may be put back: the mark comes after the flush.
    const std::uint64_t ready = 1;
    check(WriteAll(Fd(m_copy), reinterpret_cast<const std::uint8_t*>(&ready), sizeof ready, kReadyAt));
    check(::fsync(Fd(m_copy)) == 0 ? 0 : errno);
    SyncFolderOf(m_copyPath);
}

InPlaceWrite::~InPlaceWrite()
{
    Restore();
}

void InPlaceWrite::WriteAt(std::uint64_t position, std::span<const std::uint8_t> bytes)
{
    if (int error = WriteAll(Fd(m_file), bytes.data(), bytes.size(), position))
        throw FileError::FromErrno(error, m_fullPath);
}

void InPlaceWrite::Commit(std::uint64_t size)
{
    if (::ftruncate(Fd(m_file), static_cast<off_t>(size)) != 0 || ::fsync(Fd(m_file)) != 0)
        throw FileError::FromErrno(errno, m_fullPath);
    m_done = true;
    RemoveCopy(m_copyPath, Fd(m_copy));
    m_copy.Reset();
}

bool InPlaceWrite::Restore() noexcept
{
    if (m_done)
        return true;
    m_done = true;
    if (m_created) {
        // There was no file: there is none again.
        struct stat named {};
        if (::lstat(m_target.c_str(), &named) == 0 && named.st_ino == m_old->st.st_ino &&
            named.st_dev == m_old->st.st_dev)
            ::unlink(m_target.c_str());
    } else if (PutBack(Fd(m_file), Fd(m_copy), FieldsOf(m_old->st)) != 0) {
        m_copy.Reset();
        return false;
    }
    RemoveCopy(m_copyPath, Fd(m_copy));
    m_copy.Reset();
    return true;
}

void RestoreInterruptedWrite(const std::string& path, const std::string& fullPath)
{
    // Done before every file read: a path that names no link is looked at once.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return;
    std::string target = path;
    if (S_ISLNK(st.st_mode)) {
        target = ResolveLinks(path);
        if (::stat(target.c_str(), &st) != 0)
            return;
    }
    if (!S_ISREG(st.st_mode))
        return;
    const std::string copyPath = CopyPathFor(target, st.st_ino);
    FileHandle copy(::open(copyPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!copy)
        return;
    struct stat held {};
    std::optional<CopyFields> fields;
    if (::fstat(Fd(copy), &held) != 0 || !S_ISREG(held.st_mode) ||
        !(fields = ReadFields(Fd(copy), static_cast<std::uint64_t>(st.st_ino))) ||
        !FileIsOlderThanCopy(target, Fd(copy)))
        return;
    // A live writer keeps it locked, and the file too: the file's lock refuses.
    if (::flock(Fd(copy), LOCK_EX | LOCK_NB) != 0)
        return;
    // Anyone else's copy could put bytes of their choosing into the file.
    const bool trusted = held.st_nlink == 1 && (held.st_uid == ::geteuid() || held.st_uid == st.st_uid);
    if (!fields->ready) {
        // Begun but never completed: the file itself was not touched yet.
        if (trusted)
            RemoveCopy(copyPath, Fd(copy));
        return;
    }
    const FileError kept(FileError::Cause::WriteInterrupted, fullPath, copyPath);
    if (!trusted || static_cast<std::uint64_t>(held.st_size) != kHeaderSize + fields->size)
        throw kept;
    FileHandle file(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat now {};
    if (!file || ::fstat(Fd(file), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)
        throw kept;
    if (::flock(Fd(file), LOCK_EX | LOCK_NB) != 0)
        throw FileError(FileError::Cause::SharingViolation, fullPath);
    if (PutBack(Fd(file), Fd(copy), *fields) != 0)
        throw kept;
    RemoveCopy(copyPath, Fd(copy));
}

namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

// The file opened, when it is a regular one with no copy beside it, as most
// files read are: `copyGone` tells whether the copy of an inode is not there.
template <typename CopyGone>
FileHandle OpenWithoutCopy(FileHandle file, CopyGone copyGone, FileIdentity& opened)
{
    struct stat st {};
    if (file && ::fstat(Fd(file), &st) == 0 && S_ISREG(st.st_mode) && copyGone(st.st_ino)) {
        opened = IdentityOfStat(st);
        return file;
    }
    return {};
}

bool Missing(int lookup)
{
    return lookup != 0 && errno == ENOENT;
}

} // namespace

FileHandle OpenRestoredForReading(const std::string& path, const std::string& fullPath, FileIdentity& opened)
{
    // Opened first: the open file tells the copy's name, and only where a
    // copy is there, or the name is a link, is the file looked at again.
    FileHandle file = OpenWithoutCopy(FileHandle(::open(path.c_str(), kReadFlags)), [&](ino_t inode) {
        struct stat copy {};
        return Missing(::lstat(CopyPathFor(path, inode).c_str(), &copy));
    }, opened);
    if (file)
        return file;
    RestoreInterruptedWrite(path, fullPath);
    return OpenForReading(path, fullPath, opened);
}

FileHandle OpenRestoredForReading(const OpenFolder& folder, const std::string& path, const std::string& fullPath,
                                  FileIdentity& opened)
{
    const char* name = folder.NameOf(path);
    if (!name)
        return OpenRestoredForReading(path, fullPath, opened);
    const int at = Fd(folder.handle());
    FileHandle file = OpenWithoutCopy(FileHandle(::openat(at, name, kReadFlags)), [&](ino_t inode) {
        struct stat copy {};
        return Missing(::fstatat(at, CopyNameFor(inode).c_str(), &copy, AT_SYMLINK_NOFOLLOW));
    }, opened);
    if (file)
        return file;
    // Whatever is not plain is done as for any path.
    RestoreInterruptedWrite(path, fullPath);
    return OpenForReading(path, fullPath, opened);
}

} // namespace quenbrook
