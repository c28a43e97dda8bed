#include "platform/SaveFile.h"

#include "platform/ContainingFolder.h"
#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/FileOwnership.h"
#include "platform/InPlaceWrite.h"
#include "platform/Leftovers.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace quenbrook {

struct SaveFile::Old
{
    struct stat st {};
};

// Asks the disk to start on the bytes written so far, from a thread of its
// own, so that the writing thread goes on meanwhile and the flush at the end
// waits for less. Only a hint: that flush is what counts.
//
// It asks for the bytes written from the file's start on without a gap, up to
// a step of kStep: pieces come in no set order and end anywhere, and a page
// sent to the disk before the bytes beside it are written is sent again, as a
// request of its own, which the disk takes no faster than a large one. A step
// is as large as the largest pages of the file's cache, so that none of them
// reaches beyond it.
struct SaveFile::WriteBehind
{
    static constexpr std::uint64_t kStep = std::uint64_t{1} << 20;

    explicit WriteBehind(int fd) : fd(fd) {}

    // The bytes [at, end) are written; with `ask`, the disk is asked to start
    // on what is whole. Raises std::system_error when its thread cannot start.
    void Written(std::uint64_t at, std::uint64_t end, bool ask)
    {
        if (at > whole) {
            std::uint64_t& reach = ahead[at];
            reach = std::max(reach, end);
        } else {
            whole = std::max(whole, end);
        }
        for (auto next = ahead.begin(); next != ahead.end() && next->first <= whole; next = ahead.erase(next))
            whole = std::max(whole, next->second);
        const std::uint64_t upTo = whole / kStep * kStep;
        if (!ask || upTo <= told)
            return;
        if (!thread.joinable())
            thread = std::jthread([this](std::stop_token stop) { Run(stop); });
        told = upTo;
        {
            std::lock_guard lock(mutex);
            asked = upTo;
        }
        more.notify_one();
    }

    void Run(std::stop_token stop)
    {
        std::unique_lock lock(mutex);
        for (std::uint64_t done = 0;;) {
            if (!more.wait(lock, stop, [&] { return asked != done; }))
                return;
            const std::uint64_t upTo = asked;
            lock.unlock();
            ::sync_file_range(fd, static_cast<off_t>(done), static_cast<off_t>(upTo - done), SYNC_FILE_RANGE_WRITE);
            done = upTo;
            lock.lock();
        }
    }

    const int fd;
    // Of the writing thread: the end of the bytes written from the start on
    // without a gap, the pieces written beyond it (where each begins, where
    // it ends), and how far the disk was asked to go.
    std::uint64_t whole = 0;
    std::map<std::uint64_t, std::uint64_t> ahead;
    std::uint64_t told = 0;
    std::mutex mutex;
    std::condition_variable_any more;
    std::uint64_t asked = 0;
    std::jthread thread;  // last, so that it is stopped and joined first
};

void SaveFile::StopWriteBehind()
{
    m_writeBehind.reset();
}

namespace {

int Fd(const FileHandle& file)
{
    return static_cast<int>(file.native());
}

mode_t CurrentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool IsMountPoint(const std::string& target, const struct stat& st)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, target.c_str(), 0, STATX_BASIC_STATS, &sx) == 0 &&
        (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // Without that mark, a mount of another file system at least shows.
    struct stat folder {};
    return ::stat(FolderOf(target).c_str(), &folder) == 0 && folder.st_dev != st.st_dev;
}

// In a sticky folder only the file's owner, the folder's owner and root may
// replace or remove a file; anyone else with the right to write it may still
// write it.
bool StickyFolderForbids(const std::string& target, const struct stat& st)
{
    struct stat folder {};
    const uid_t me = ::geteuid();
    return me != 0 && st.st_uid != me && ::stat(FolderOf(target).c_str(), &folder) == 0 &&
           (folder.st_mode & S_ISVTX) && folder.st_uid != me;
}

// When a rename over the target would fail or would not reach every name of it.
bool RenameCannotReplace(const std::string& target, const struct stat& st)
{
    return st.st_nlink > 1 || IsMountPoint(target, st) || StickyFolderForbids(target, st) ||
           !NewFileNameFits(target);
}

} // namespace

SaveFile::SaveFile(FileLock& lock, const std::function<void()>& beforeInPlace)
    : m_lock(lock), m_fullPath(lock.path()), m_target(lock.target()), m_old(std::make_unique<Old>())
{
    CheckUnchanged();
    m_replacing = m_lock.identity().exists();
    if (m_replacing && ::stat(m_target.c_str(), &m_old->st) != 0)
        throw FileError::FromErrno(errno, m_fullPath);
    // A rename would replace a read-only file too; refuse as an open for writing would.
    if (m_replacing && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
        throw FileError::FromErrno(errno, m_fullPath);
    if (m_replacing ? RenameCannotReplace(m_target, m_old->st) : !NewFileNameFits(m_target)) {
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
        file.Reset(::open(m_target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666));
        if (!file && errno == EEXIST)
            throw FileError(FileError::Cause::SharingViolation, m_fullPath);
    } else {
        file.Reset(::open(m_target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    }
    if (!file)
        throw FileError::FromErrno(errno, m_fullPath);
    if (!created && !(IdentityOf(file) == m_lock.identity()))
        throw FileError(FileError::Cause::SharingViolation, m_fullPath);
    m_inPlace = std::make_unique<InPlaceWrite>(std::move(file), m_target, m_fullPath, created);
}

void SaveFile::CreateNewFile(std::span<const std::uint8_t> firstBytes)
{
    if (m_replacing)
        RemoveLeftovers(m_target, firstBytes);
    std::string name = NewFileTemplate(m_target);
    // Created exclusively (never through a planted link) with owner-only access
    // until the old file's permissions are copied.
    int fd = ::mkostemps(name.data(), kNewFileSuffixLength, O_CLOEXEC);
    if (fd < 0)
        // The missing piece is the master's folder, which the user knows as the master's path.
        throw FileError::FromErrno(errno, m_fullPath);
    m_file.Reset(fd);
    m_temp = name;
    // Marks the new file as in use, so that no other writer takes it for a leftover.
    TryLock(m_file, LockMode::Exclusive);

    if (m_replacing)
        CopyOwnerAndGroup(m_file, m_lock.m_file);
    mode_t mode = m_replacing ? (m_old->st.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (::fchmod(fd, mode) != 0)
        Fail(errno);
}

SaveFile::~SaveFile()
{
    StopWriteBehind();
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
    StopWriteBehind();
    m_file.Reset();
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
    if (m_inPlace && !m_inPlace->Restore())
        throw error.Noting("Its previous content is kept in " + m_inPlace->copyPath() + ".");
    throw error;
}

void SaveFile::WriteOut(std::uint64_t at, std::span<const std::uint8_t> bytes)
{
    // A file written in one piece is left to its flush.
    const bool morePieces = m_end > 0;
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
    // Its size stays that of the bytes written: room taken is no content.
    if (m_expected > m_roomTaken) {
        ::fallocate(Fd(m_file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(m_roomTaken),
                    static_cast<off_t>(m_expected - m_roomTaken));
        m_roomTaken = m_expected;
    }
    const std::uint8_t* data = bytes.data();
    std::size_t size = bytes.size();
    std::uint64_t position = at;
    while (size > 0) {
        ssize_t put = ::pwrite(Fd(m_file), data, size, static_cast<off_t>(position));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        // A write that takes nothing means the medium is full.
        if (put == 0)
            Fail(ENOSPC);
        data += put;
        size -= static_cast<std::size_t>(put);
        position += static_cast<std::uint64_t>(put);
    }
    if (!m_writeBehind)
        m_writeBehind = std::make_unique<WriteBehind>(Fd(m_file));
    try {
        m_writeBehind->Written(at, at + bytes.size(), morePieces);
    } catch (const std::system_error&) {
        // Without its thread, the disk starts when the file is flushed.
    }
}

void SaveFile::Commit(const WhileFlushing& whileFlushing)
{
    Flush();
    if (!m_inPlace) {
        CommitByRename(whileFlushing);
        return;
    }
    // The file's end is set as its bytes are flushed: they are looked at after.
    CommitInPlace();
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
    if (m_replacing) {
        // The same file, locked all along; only its content is new.
        m_lock.m_identity = IdentityOf(m_lock.m_file);
    } else {
        // The lock on the absence becomes a lock on the file made.
        FileHandle locked(::fcntl(Fd(m_inPlace->file()), F_DUPFD_CLOEXEC, 0));
        if (locked)
            TryLock(locked, LockMode::Exclusive);
        m_lock.m_identity = IdentityOf(locked);
        m_lock.m_file = std::move(locked);
    }
    m_inPlace.reset();
}

void SaveFile::CommitByRename(const WhileFlushing& whileFlushing)
{
    if (!m_file)
        CreateNewFile({});
    StopWriteBehind();
    int flushError = 0;
    const auto flush = [&] { flushError = ::fsync(Fd(m_file)) == 0 ? 0 : errno; };
    if (!whileFlushing) {
        flush();
    } else {
        std::exception_ptr failed;
        {
            std::jthread flushing;
            try {
                flushing = std::jthread(flush);
            } catch (const std::system_error&) {
                flush();  // one after the other, then
            }
            try {
                whileFlushing(m_file, m_temp);
            } catch (...) {
                failed = std::current_exception();
            }
        }
        if (failed && !flushError)
            std::rethrow_exception(failed);
    }
    if (flushError)
        Fail(flushError);
    // The new file stays locked through the rename: it becomes the lock on the
    // file replaced, so no other writer comes between this write and what follows.
    FileHandle locked(::fcntl(Fd(m_file), F_DUPFD_CLOEXEC, 0));
    if (!locked)
        Fail(errno);
    if (int error = m_file.Close())
        Fail(error);
    CheckUnchanged();
    if (m_replacing) {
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
    SyncFolderOf(m_target);
}

} // namespace quenbrook
