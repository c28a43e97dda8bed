#include "InputFile.h"

#include "FileError.h"
#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileBytes ReadWholeFile(const std::string& path)
{
    const std::string full = FullPath(path);
    // Non-blocking so that a FIFO given by mistake fails instead of hanging.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        throw FileError::FromErrno(errno, full);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        throw FileError::FromErrno(errno, full);
    if (S_ISDIR(st.st_mode))
        throw FileError(FileError::Cause::IsDirectory, full);
    if (!S_ISREG(st.st_mode))
        throw FileError(FileError::Cause::NotRegularFile, full);

    FileBytes file;
    file.size = static_cast<std::size_t>(st.st_size);
    file.data = std::make_unique_for_overwrite<std::uint8_t[]>(file.size ? file.size : 1);
    std::size_t done = 0;
    while (done < file.size) {
        ssize_t got = ::read(fd.Get(), file.data.get() + done, file.size - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::FromErrno(errno, full);
        }
        if (got == 0)
            throw FileError(FileError::Cause::Changed, full);
        done += static_cast<std::size_t>(got);
    }
    std::uint8_t extra;
    ssize_t more;
    do
        more = ::read(fd.Get(), &extra, 1);
    while (more < 0 && errno == EINTR);
    if (more > 0)
        throw FileError(FileError::Cause::Changed, full);
    if (more < 0)
        throw FileError::FromErrno(errno, full);
    return file;
}
