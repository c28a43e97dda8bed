#include "SaveFile.h"

#include "FileError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Follows symbolic links so that the rename replaces the file they point to.
std::string ResolveLinks(const std::string& path)
{
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)))
            return current.string();
        fs::path next = fs::read_symlink(current, ec);
        if (ec)
            return current.string();
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

mode_t CurrentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

SaveFile::SaveFile(const std::string& path)
    : m_fullPath(FullPath(path)), m_target(ResolveLinks(path))
{
    fs::path target(m_target);
    fs::path folder = target.parent_path();
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    m_temp = (folder / hidden).string();
    std::vector<char> name(m_temp.begin(), m_temp.end());
    name.push_back('\0');
    // Created exclusively (never through a planted link) with owner-only access
    // until the old file's permissions are copied.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        // The missing piece is the master's folder, which the user knows as the master's path.
        throw FileError::FromErrno(error, m_fullPath);
    }
    m_fd.Reset(fd);
    m_temp.assign(name.data());

    struct stat old {};
    bool replacing = ::stat(m_target.c_str(), &old) == 0;
    // A rename would replace a read-only file too; refuse as an open for writing would.
    if (replacing && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
        Fail(errno);
    mode_t mode = replacing ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    // Best effort: only a privileged user can give the file back to its owner.
    if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(m_fd.Get(), old.st_uid, old.st_gid) != 0) {
    }
    if (::fchmod(m_fd.Get(), mode) != 0)
        Fail(errno);
}

SaveFile::~SaveFile()
{
    if (!m_temp.empty()) {
        m_fd.Reset();
        ::unlink(m_temp.c_str());
    }
}

void SaveFile::Fail(int error)
{
    m_fd.Reset();
    ::unlink(m_temp.c_str());
    m_temp.clear();
    throw FileError::FromErrno(error, m_fullPath);
}

void SaveFile::Seek(std::uint64_t position)
{
    m_position = position;
}

void SaveFile::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        ssize_t put = ::pwrite(m_fd.Get(), bytes, size, static_cast<off_t>(m_position));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        // A write that takes nothing means the medium is full.
        if (put == 0)
            Fail(ENOSPC);
        bytes += put;
        size -= static_cast<std::size_t>(put);
        m_position += static_cast<std::uint64_t>(put);
    }
}

void SaveFile::Commit()
{
    if (::fsync(m_fd.Get()) != 0)
        Fail(errno);
    if (int error = m_fd.Close())
        Fail(error);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        Fail(errno);
    m_temp.clear();
    // Without this the rename itself may not survive a crash.
    fs::path folder = fs::path(m_target).parent_path();
    UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.Get());
}
