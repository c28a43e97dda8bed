#include "FileLock.h"

#include "FileError.h"
#include "InPlaceWrite.h"
#include "InputFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <vector>

namespace fs = std::filesystem;

struct FileLock::State
{
    std::string key;  // the target's full path
    std::string target;
    Mode mode = Mode::Shared;
    UniqueFd fd;  // none when the file is missing, or the file system has no locks
    FileIdentity identity;
};

namespace {

// How often a lock is taken again when the file was replaced under it.
constexpr int kAttempts = 8;

// The locks this process holds, so that its own readers and writers share them
// instead of being refused by them.
std::mutex g_mutex;
std::vector<std::weak_ptr<FileLock::State>> g_held;

std::shared_ptr<FileLock::State> FindHeld(const std::string& key)
{
    std::erase_if(g_held, [](const auto& w) { return w.expired(); });
    for (const auto& w : g_held)
        if (auto s = w.lock(); s && s->key == key)
            return s;
    return nullptr;
}

bool HeldByInode(const struct stat& st)
{
    std::erase_if(g_held, [](const auto& w) { return w.expired(); });
    for (const auto& w : g_held)
        if (auto s = w.lock(); s && s->identity.exists && s->identity.device == st.st_dev &&
                               s->identity.inode == st.st_ino)
            return true;
    return false;
}

// False when another process holds a conflicting lock. A file system without
// locks cannot keep our processes apart, but must not stop the user either.
bool TryLock(int fd, FileLock::Mode mode)
{
    int op = (mode == FileLock::Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int result;
    do
        result = ::flock(fd, op);
    while (result != 0 && errno == EINTR);
    return result == 0 || errno != EWOULDBLOCK;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

} // namespace

FileIdentity IdentityOf(const struct stat& st)
{
    FileIdentity id;
    id.exists = true;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return id;
}

FileIdentity CurrentIdentity(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return IdentityOf(st);
}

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

FileLock::FileLock(const std::string& path, Mode mode, Missing missing) : m_fullPath(FullPath(path))
{
    const std::string& fullPath = m_fullPath;
    const std::string target = ResolveLinks(path);
    const std::string key = FullPath(target);
    std::lock_guard guard(g_mutex);
    if (auto held = FindHeld(key)) {
        if (mode == Mode::Exclusive && held->mode == Mode::Shared)
            throw FileError(FileError::Cause::SharingViolation, fullPath);
        m_state = std::move(held);
        return;
    }

    // A write in place that stopped half-way is undone before anyone reads.
    RestoreInterruptedWrite(target, fullPath);
    auto state = std::make_shared<State>();
    state->key = key;
    state->target = target;
    state->mode = mode;
    for (int attempt = 0;; ++attempt) {
        if (attempt == kAttempts)
            throw FileError(FileError::Cause::SharingViolation, fullPath);
        struct stat st {};
        UniqueFd fd;
        try {
            fd = OpenRegularFile(target, fullPath, st);
        } catch (const FileError& e) {
            if (e.cause() == FileError::Cause::NotFound && missing == Missing::Allow)
                break;
            throw;
        }
        if (!TryLock(fd.Get(), mode))
            throw FileError(FileError::Cause::SharingViolation, fullPath);
        // The file may have been replaced between the open and the lock; then
        // the new one is the file to lock.
        if (::fstat(fd.Get(), &st) != 0)
            throw FileError::FromErrno(errno, fullPath);
        FileIdentity locked = IdentityOf(st);
        if (SameFile(locked, CurrentIdentity(target))) {
            state->identity = locked;
            state->fd = std::move(fd);
            break;
        }
    }
    g_held.push_back(state);
    m_state = std::move(state);
}

const FileIdentity& FileLock::identity() const
{
    return m_state->identity;
}

const std::string& FileLock::target() const
{
    return m_state->target;
}

void FileLock::Expect(const FileIdentity& asRead) const
{
    if (!(m_state->identity == asRead))
        throw FileError(FileError::Cause::SharingViolation, m_fullPath);
}

void LockForReading(int fd, const struct stat& st, const std::string& fullPath)
{
    {
        std::lock_guard guard(g_mutex);
        if (HeldByInode(st))
            return;
    }
    if (!TryLock(fd, FileLock::Mode::Shared))
        throw FileError(FileError::Cause::SharingViolation, fullPath);
}

void MoveLockTo(FileLock& lock, UniqueFd lockedFd)
{
    struct stat st {};
    FileIdentity written;
    if (::fstat(lockedFd.Get(), &st) == 0)
        written = IdentityOf(st);
    std::lock_guard guard(g_mutex);
    lock.m_state->fd = std::move(lockedFd);
    lock.m_state->identity = written;
}

void RenewIdentity(FileLock& lock)
{
    std::lock_guard guard(g_mutex);
    struct stat st {};
    if (lock.m_state->fd && ::fstat(lock.m_state->fd.Get(), &st) == 0)
        lock.m_state->identity = IdentityOf(st);
}
