#include "platform/FileLock.h"

#include "platform/FileError.h"
#include "platform/InPlaceWrite.h"
#include "platform/Utf8Path.h"

#include <filesystem>

namespace quenbrook {

namespace fs = std::filesystem;

namespace {

// How often a lock is taken again when the file was replaced under it.
constexpr int kAttempts = 8;

} // namespace

std::string ResolveLinks(const std::string& path)
{
    fs::path current = PathFromUtf8(path);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)))
            return Utf8FromPath(current);
        fs::path next = fs::read_symlink(current, ec);
        if (ec)
            return Utf8FromPath(current);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return Utf8FromPath(current);
}

FileLock::FileLock(const std::string& path, Missing missing) : m_fullPath(FullPath(path)), m_target(ResolveLinks(path))
{
    // A write in place that stopped half-way is undone before anyone reads.
    RestoreInterruptedWrite(m_target, m_fullPath);
    for (int attempt = 0;; ++attempt) {
        if (attempt == kAttempts)
            throw FileError(FileError::Cause::SharingViolation, m_fullPath);
        FileHandle file;
        try {
            file = OpenForReading(m_target, m_fullPath);
        } catch (const FileError& e) {
            if (e.cause() == FileError::Cause::NotFound && missing == Missing::Allow)
                return;
            throw;
        }
        if (!TryLock(file, LockMode::Exclusive))
            throw FileError(FileError::Cause::SharingViolation, m_fullPath);
        // The file may have been replaced between the open and the lock; then
        // the new one is the file to lock.
        FileIdentity locked = IdentityOf(file);
        if (locked.SameFile(CurrentIdentity(m_target))) {
            m_identity = locked;
            m_file = std::move(file);
            return;
        }
    }
}

} // namespace quenbrook
