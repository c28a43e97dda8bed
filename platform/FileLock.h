#pragma once

#include "platform/FileHandle.h"
#include "platform/FileIdentity.h"

#include <string>

namespace quenbrook {

// Keeps every other process of this program from touching a file while the
// lock lives: an exclusive advisory lock, taken without waiting. A lock held
// elsewhere, a reader's (InputFile takes a shared one) or a writer's, raises
// FileError SharingViolation naming the file.
//
// A command that reads a file and then replaces it reads through the lock
// (InputFile) and writes through it (SaveFile), holding it from before the
// read until after the write, so that no other process's update can fall
// between them and be lost. The write passes the lock to the file written,
// so that nothing comes between the write and a read-back either.
class FileLock
{
public:
    enum class Missing { Refuse, Allow };

    // With Missing::Allow a path that holds no file gives a lock on its absence:
    // a writer then refuses to replace a file that another made meanwhile.
    explicit FileLock(const std::string& path, Missing missing = Missing::Refuse);
    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&&) noexcept = default;

    // The file as it was when locked, or as it was last written through the lock.
    const FileIdentity& identity() const { return m_identity; }
    // The path as given, made absolute, for messages.
    const std::string& path() const { return m_fullPath; }
    // The file a writer replaces: the link's target, not the link.
    const std::string& target() const { return m_target; }

private:
    friend class InputFile;
    friend class SaveFile;

    std::string m_fullPath;
    std::string m_target;
    FileHandle m_file;  // none when there is no file
    FileIdentity m_identity;
};

// `path` with its symbolic links followed, so that a replacing rename
// replaces the file they point to.
std::string ResolveLinks(const std::string& path);

} // namespace quenbrook
