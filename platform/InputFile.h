#pragma once

#include "platform/FileHandle.h"
#include "platform/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quenbrook {

class FileLock;
class OpenFolder;

// A regular file opened for reading. Every failure raises FileError with the
// file's full path: it cannot be opened, is not a regular file, another process
// is writing it (see FileLock), or its size changes while it is read.
class InputFile
{
public:
    // Takes a shared lock of its own, so that no other process of this program
    // writes the file while it is open.
    explicit InputFile(const std::string& path);
    // As above; but when `path` is the file that `held`, a lock of the caller's,
    // holds, it is read under that lock instead of being refused by it.
    InputFile(const std::string& path, const FileLock* held);
    // As above, for a file that may lie right in `folder`: then looked up there.
    InputFile(const OpenFolder& folder, const std::string& path, const FileLock* held);
    // The file that `lock` holds, read under it.
    explicit InputFile(const FileLock& lock);
    // The file that `file`, a handle of the caller's, is open on, named
    // `fullPath` in messages; under the caller's lock, if any.
    InputFile(const FileHandle& file, const std::string& fullPath);

    std::uint64_t size() const { return m_identity.size(); }
    const std::string& path() const { return m_fullPath; }
    // The file as it was when opened.
    const FileIdentity& identity() const { return m_identity; }

    // Fills as much of `buffer` as the file still holds, going on from the
    // previous Read; 0 at its end.
    std::size_t Read(std::span<std::uint8_t> buffer);
    // Fills `buffer` from `offset`, which with the buffer must lie inside size();
    // with `toEnd` they reach its end. Raises Changed when the file holds other
    // bytes there than that, cut or grown. Safe from several threads at once.
    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer, bool toEnd) const;

private:
    // Up to `count` bytes at `at`; fewer only at the end of the file.
    std::size_t ReadSome(std::uint8_t* into, std::size_t count, std::uint64_t at) const;

    std::string m_fullPath;
    FileHandle m_file;
    FileIdentity m_identity;
    std::uint64_t m_done = 0;
};

// The whole content of one file, read in one go.
struct FileBytes
{
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;

    std::span<const std::uint8_t> bytes() const { return {data.get(), size}; }
};

FileBytes ReadWholeFile(const std::string& path);

} // namespace quenbrook
