#include "InputFile.h"

#include "FileError.h"
#include "FileLock.h"
#include "InPlaceWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

UniqueFd OpenRegularFile(const std::string& path, const std::string& fullPath, struct stat& st)
{
    // Non-blocking so that a FIFO given by mistake fails instead of hanging.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        throw FileError::FromErrno(errno, fullPath);
    if (::fstat(fd.Get(), &st) != 0)
        throw FileError::FromErrno(errno, fullPath);
    if (S_ISDIR(st.st_mode))
        throw FileError(FileError::Cause::IsDirectory, fullPath);
    if (!S_ISREG(st.st_mode))
        throw FileError(FileError::Cause::NotRegularFile, fullPath);
    return fd;
}

InputFile::InputFile(const std::string& path) : m_fullPath(FullPath(path))
{
    RestoreInterruptedWrite(path, m_fullPath);
    struct stat st {};
    m_fd = OpenRegularFile(path, m_fullPath, st);
    LockForReading(m_fd.Get(), st, m_fullPath);
    m_size = static_cast<std::uint64_t>(st.st_size);
}

std::size_t InputFile::Read(std::span<std::uint8_t> buffer)
{
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        ssize_t got = ::read(m_fd.Get(), buffer.data() + filled, buffer.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::FromErrno(errno, m_fullPath);
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
        m_done += static_cast<std::uint64_t>(got);
    }
    // What was read must be the file as it was when opened, neither cut nor grown.
    if (m_done > m_size || (filled < buffer.size() && m_done != m_size))
        throw FileError(FileError::Cause::Changed, m_fullPath);
    return filled;
}

void InputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer, bool toEnd) const
{
    std::size_t filled = 0;
    auto readAt = [&](std::uint8_t* into, std::size_t count, std::uint64_t at) {
        for (;;) {
            ssize_t got = ::pread(m_fd.Get(), into, count, static_cast<off_t>(at));
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                throw FileError::FromErrno(errno, m_fullPath);
        }
    };
    while (filled < buffer.size()) {
        std::size_t got = readAt(buffer.data() + filled, buffer.size() - filled, offset + filled);
        if (got == 0)
            throw FileError(FileError::Cause::Changed, m_fullPath);
        filled += got;
    }
    std::uint8_t beyond = 0;
    if (toEnd && readAt(&beyond, 1, offset + filled) != 0)
        throw FileError(FileError::Cause::Changed, m_fullPath);
}

FileBytes ReadWholeFile(const std::string& path)
{
    InputFile file(path);
    FileBytes bytes;
    bytes.size = static_cast<std::size_t>(file.size());
    bytes.data = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size + 1);
    // One byte more than the size, so that a file that grew is noticed.
    bytes.size = file.Read({bytes.data.get(), bytes.size + 1});
    return bytes;
}
