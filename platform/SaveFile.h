#pragma once

#include "platform/FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quenbrook {

class FileError;
class FileLock;

// Replaces a file whole, atomically: everything is written to a new file beside
// it, which only Commit() renames over the old one. Until then, and whenever a
// step fails, the old file stays as it was; a file not committed is removed.
// Every failure raises FileError naming the file being replaced.
//
// The file is the one the caller's exclusive lock holds (see FileLock), and is
// replaced only if it is still the file that was locked: a file that another
// program replaced, changed or removed meanwhile, or made where there was none,
// is left alone. Commit() passes the lock to the file written. The new file is
// named ".NAME.XXXXXX.tmp" after the file NAME it replaces; one left behind by
// a process that was killed is removed by the next replacement of NAME.
class SaveFile
{
public:
    // `lock` must outlive the SaveFile.
    explicit SaveFile(FileLock& lock);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    void Seek(std::uint64_t position);
    void Write(const void* data, std::size_t size);
    // Flushes to disk, renames over the target and flushes its folder.
    void Commit();

    const std::string& path() const { return m_fullPath; }

private:
    void Flush();
    [[noreturn]] void Fail(int error);
    [[noreturn]] void Fail(const FileError& error);
    // Raises unless the target is still the file that was locked.
    void CheckUnchanged();

    FileLock& m_lock;
    std::string m_fullPath;  // for messages
    std::string m_target;    // the file replaced: a link's target, not the link
    std::string m_temp;
    FileHandle m_file;
    std::uint64_t m_position = 0;
    // Written bytes not yet handed to the system, and where they go.
    static constexpr std::size_t kGather = 1 << 20;
    std::vector<std::uint8_t> m_pending;
    std::uint64_t m_pendingAt = 0;
};

} // namespace quenbrook
