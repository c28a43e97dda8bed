#include "platform/FileHandle.h"

#include "platform/FileError.h"
#include "platform/FileIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace quenbrook {

namespace {

int Fd(const FileHandle& file)
{
    return static_cast<int>(file.native());
}

} // namespace

int FileHandle::Close()
{
    int error = 0;
    if (m_native != kNone && ::close(static_cast<int>(m_native)) != 0)
        error = errno;
    m_native = kNone;
    return error;
}

void FileHandle::Reset(Native native)
{
    if (m_native != kNone)
        ::close(static_cast<int>(m_native));
    m_native = native;
}

bool TryLock(const FileHandle& file, LockMode mode)
{
    const int op = (mode == LockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int result;
    do
        result = ::flock(Fd(file), op);
    while (result != 0 && errno == EINTR);
    return result == 0 || errno != EWOULDBLOCK;
}

FileHandle OpenForReading(const std::string& path, const std::string& fullPath)
{
    FileIdentity opened;
    return OpenForReading(path, fullPath, opened);
}

FileHandle OpenForReading(const std::string& path, const std::string& fullPath, FileIdentity& opened)
{
    // Non-blocking so that a FIFO given by mistake fails instead of hanging.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file)
        throw FileError::FromErrno(errno, fullPath);
    struct stat st {};
    if (::fstat(Fd(file), &st) != 0)
        throw FileError::FromErrno(errno, fullPath);
    if (S_ISDIR(st.st_mode))
        throw FileError(FileError::Cause::IsDirectory, fullPath);
    if (!S_ISREG(st.st_mode))
        throw FileError(FileError::Cause::NotRegularFile, fullPath);
    opened = IdentityOfStat(st);
    return file;
}

FileHandle OpenFolderForLookups(const std::string& path)
{
    return FileHandle(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

FileHandle Duplicate(const FileHandle& file, const std::string& fullPath)
{
    FileHandle copy(::fcntl(Fd(file), F_DUPFD_CLOEXEC, 0));
    if (!copy)
        throw FileError::FromErrno(errno, fullPath);
    return copy;
}

std::size_t ReadAt(const FileHandle& file, std::uint8_t* into, std::size_t count, std::uint64_t at,
                   const std::string& fullPath)
{
    std::size_t filled = 0;
    while (filled < count) {
        ssize_t got = ::pread(Fd(file), into + filled, count - filled, static_cast<off_t>(at + filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::FromErrno(errno, fullPath);
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

std::size_t ReadAtEnd(const FileHandle& file, std::uint8_t* into, std::size_t count, std::uint64_t at,
                      const std::string& fullPath, bool& more)
{
    std::uint8_t beyond = 0;
    std::size_t filled = 0;
    for (;;) {
        iovec parts[2] = {{into + filled, count - filled}, {&beyond, 1}};
        const int first = filled < count ? 0 : 1;
        const std::size_t asked = count + 1 - filled;
        ssize_t got = ::preadv(Fd(file), parts + first, 2 - first, static_cast<off_t>(at + filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::FromErrno(errno, fullPath);
        }
        filled += static_cast<std::size_t>(got);
        // A regular file's read stops short only at its end: one that stops
        // right before the byte past `count` found the end there, and a
        // second call would only say so again.
        if (got == 0 || static_cast<std::size_t>(got) == asked || filled == count)
            break;
    }
    more = filled > count;
    return filled > count ? count : filled;
}

} // namespace quenbrook
