#include "platform/FileOps.h"

#include "platform/FileError.h"
#include "platform/FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenbrook {

namespace {

int Fd(const FileHandle& file)
{
    return static_cast<int>(file.native());
}

FileHandle OpenRegular(const std::string& path, int flags, const std::string& full)
{
    // Non-blocking so that a FIFO given by mistake fails instead of hanging.
    FileHandle fd(::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (!fd)
        throw FileError::FromErrno(errno, full);
    struct stat st {};
    if (::fstat(Fd(fd), &st) != 0)
        throw FileError::FromErrno(errno, full);
    if (!S_ISREG(st.st_mode))
        throw FileError(FileError::Cause::NotRegularFile, full);
    return fd;
}

void Close(FileHandle& fd, const std::string& full)
{
    if (int error = fd.Close())
        throw FileError::FromErrno(error, full);
}

} // namespace

void CreateEmptyFile(const std::string& path)
{
    const std::string full = FullPath(path);
    FileHandle fd = OpenRegular(path, O_RDWR | O_CREAT | O_TRUNC, full);
    Close(fd, full);
}

void TouchFile(const std::string& path)
{
    const std::string full = FullPath(path);
    FileHandle fd = OpenRegular(path, O_RDWR, full);
    unsigned char first = 0;
    ssize_t got;
    do
        got = ::pread(Fd(fd), &first, 1, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw FileError::FromErrno(errno, full);
    if (got == 1) {
        ssize_t put;
        do
            put = ::pwrite(Fd(fd), &first, 1, 0);
        while (put < 0 && errno == EINTR);
        if (put < 0)
            throw FileError::FromErrno(errno, full);
        if (put == 0)
            throw FileError::FromErrno(ENOSPC, full);
    } else if (::futimens(Fd(fd), nullptr) != 0) {
        // Nothing was read, so nothing may be written; only the time is renewed.
        throw FileError::FromErrno(errno, full);
    }
    Close(fd, full);
}

} // namespace quenbrook
