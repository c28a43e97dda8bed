#include "platform/SaveFile.h"

#include "platform/FileError.h"
#include "platform/FileLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quenbrook {

namespace fs = std::filesystem;

namespace {

int Fd(const FileHandle& file)
{
    return static_cast<int>(file.native());
}

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempRandom = 6;  // the XXXXXX of mkostemps

mode_t CurrentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string TempPrefix(const fs::path& target)
{
    return "." + target.filename().string() + ".";
}

bool IsTempName(const std::string& name, const std::string& prefix)
{
    return name.size() == prefix.size() + kTempRandom + kTempSuffix.size() && name.starts_with(prefix) &&
           name.ends_with(kTempSuffix);
}

// Every writer keeps its new file locked until it is renamed, so a new file that
// can be locked was left by a writer that died. Best effort: anything else stays.
void RemoveLeftovers(const fs::path& target)
{
    const std::string prefix = TempPrefix(target);
    fs::path folder = target.parent_path();
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder.empty() ? "." : folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string path = it->path().string();
        if (!IsTempName(it->path().filename().string(), prefix))
            continue;
        FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
        struct stat held {}, named {};
        if (!file || ::fstat(Fd(file), &held) != 0 || !S_ISREG(held.st_mode) ||
            ::flock(Fd(file), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
    }
}

} // namespace

SaveFile::SaveFile(FileLock& lock) : m_lock(lock), m_fullPath(lock.path()), m_target(lock.target())
{
    CheckUnchanged();
    const bool replacing = m_lock.identity().exists();
    struct stat old {};
    if (replacing && ::stat(m_target.c_str(), &old) != 0)
        throw FileError::FromErrno(errno, m_fullPath);
    // A rename would replace a read-only file too; refuse as an open for writing would.
    if (replacing && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
        throw FileError::FromErrno(errno, m_fullPath);
    if (replacing)
        RemoveLeftovers(m_target);

    fs::path target(m_target);
    m_temp = (target.parent_path() / (TempPrefix(target) + std::string(kTempRandom, 'X'))).string();
    m_temp += kTempSuffix;
    std::vector<char> name(m_temp.begin(), m_temp.end());
    name.push_back('\0');
    // Created exclusively (never through a planted link) with owner-only access
    // until the old file's permissions are copied.
    int fd = ::mkostemps(name.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        m_temp.clear();
        // The missing piece is the master's folder, which the user knows as the master's path.
        throw FileError::FromErrno(error, m_fullPath);
    }
    m_file.Reset(fd);
    m_temp.assign(name.data());
    // Marks the new file as in use, so that no other writer takes it for a leftover.
    TryLock(m_file, LockMode::Exclusive);

    mode_t mode = replacing ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    // Best effort: only a privileged user can give the file back to its owner.
    if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    }
    if (::fchmod(fd, mode) != 0)
        Fail(errno);
}

SaveFile::~SaveFile()
{
    if (!m_temp.empty()) {
        m_file.Reset();
        ::unlink(m_temp.c_str());
    }
}

void SaveFile::Fail(int error)
{
    Fail(FileError::FromErrno(error, m_fullPath));
}

void SaveFile::Fail(const FileError& error)
{
    m_file.Reset();
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
    throw error;
}

void SaveFile::CheckUnchanged()
{
    const FileIdentity& locked = m_lock.identity();
    FileIdentity now = CurrentIdentity(m_target);
    if (locked == now)
        return;
    if (locked.exists() && !now.exists())
        Fail(FileError(FileError::Cause::NotFound, m_fullPath));
    Fail(FileError(FileError::Cause::SharingViolation, m_fullPath));
}

void SaveFile::Seek(std::uint64_t position)
{
    m_position = position;
}

void SaveFile::Write(const void* data, std::size_t size)
{
    // Pieces that follow each other are gathered and written together: a
    // master of thousands of lists would otherwise cost a system call each.
    if (!m_pending.empty() && m_position != m_pendingAt + m_pending.size())
        Flush();
    if (m_pending.empty())
        m_pendingAt = m_position;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_pending.insert(m_pending.end(), bytes, bytes + size);
    m_position += size;
    if (m_pending.size() >= kGather)
        Flush();
}

void SaveFile::Flush()
{
    const std::uint8_t* bytes = m_pending.data();
    std::size_t size = m_pending.size();
    std::uint64_t position = m_pendingAt;
    while (size > 0) {
        ssize_t put = ::pwrite(Fd(m_file), bytes, size, static_cast<off_t>(position));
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
        position += static_cast<std::uint64_t>(put);
    }
    m_pending.clear();
}

void SaveFile::Commit()
{
    Flush();
    if (::fsync(Fd(m_file)) != 0)
        Fail(errno);
    // The new file stays locked through the rename: it becomes the lock on the
    // file replaced, so no other writer comes between this write and what follows.
    FileHandle locked(::fcntl(Fd(m_file), F_DUPFD_CLOEXEC, 0));
    if (!locked)
        Fail(errno);
    if (int error = m_file.Close())
        Fail(error);
    CheckUnchanged();
    if (m_lock.identity().exists()) {
        if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
            Fail(errno);
    } else if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) != 0) {
        int error = errno;
        if (error == EEXIST)
            Fail(FileError(FileError::Cause::SharingViolation, m_fullPath));
        if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
            Fail(error);
        // A file system without it: the check above has to do.
        if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
            Fail(errno);
    }
    m_temp.clear();
    m_lock.m_identity = IdentityOf(locked);
    m_lock.m_file = std::move(locked);
    // Without this the rename itself may not survive a crash.
    fs::path folder = fs::path(m_target).parent_path();
    FileHandle dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(Fd(dir));
}

} // namespace quenbrook
