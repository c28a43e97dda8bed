#pragma once

#include "UniqueFd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>

// Which version of a file a path holds: the file itself (device and inode,
// which every replacing rename changes), its size and its last-write time.
struct FileIdentity
{
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& st);
// The file at `path` now, links followed; `exists` is false when there is none.
FileIdentity CurrentIdentity(const std::string& path);

// Follows symbolic links, so that a replacing rename replaces the file they point to.
std::string ResolveLinks(const std::string& path);

// Keeps other processes of this program from writing a file (Shared) or from
// touching it at all (Exclusive) while the lock lives: an advisory lock on the
// file, taken without waiting. Every reader (InputFile) takes a shared lock
// of its own and every writer (SaveFile) an exclusive one, unless this process
// holds a lock on the file already; a lock held elsewhere raises FileError
// SharingViolation naming the file.
//
// A command that reads a file and then replaces it holds an exclusive lock from
// before the read until after the write, so that no other process's update can
// fall between them and be lost. Where that is not possible (a window that
// reads on one click and writes on another), it keeps the identity() of the
// file as read and calls Expect() on an exclusive lock taken for the write.
//
// A lock taken while one is held on the same path in this process shares the
// held one. A shared lock is held only around reading: the writer cannot take
// the exclusive lock over it.
class FileLock
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Missing { Refuse, Allow };

    // With Missing::Allow a path that holds no file gives a lock on its absence:
    // a writer then refuses to replace a file that another made meanwhile.
    FileLock(const std::string& path, Mode mode, Missing missing = Missing::Refuse);
    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&&) noexcept = default;

    // The file as it was when locked, or as this process last wrote it.
    const FileIdentity& identity() const;
    // The file replaced by a writer: the link target, not the link.
    const std::string& target() const;
    // Raises SharingViolation when the file locked is not the one described by
    // `asRead`: it was replaced or changed since it was read.
    void Expect(const FileIdentity& asRead) const;

    struct State;

private:
    friend void MoveLockTo(FileLock& lock, UniqueFd lockedFd);
    friend void RenewIdentity(FileLock& lock);

    std::shared_ptr<State> m_state;
    std::string m_fullPath;  // for messages: the path as given, links not followed
};

// For a reader that opened the file itself: a shared lock on `fd` (released
// when it is closed), unless this process holds a lock on that file already.
void LockForReading(int fd, const struct stat& st, const std::string& fullPath);

// For the writer: `lockedFd`, an open and exclusively locked descriptor of the
// file now at the lock's path, becomes the lock, and the old file's lock is let go.
void MoveLockTo(FileLock& lock, UniqueFd lockedFd);

// For the writer that rewrote the locked file in place: the lock's identity
// becomes the file as it is now.
void RenewIdentity(FileLock& lock);
