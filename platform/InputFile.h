#pragma once

#include "platform/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <sys/stat.h>

namespace quenbrook {

// A regular file opened for reading. Every failure raises FileError with the
// file's full path: it cannot be opened, is not a regular file, another process
// is writing it (see FileLock), or its size changes while it is read.
class InputFile
{
public:
    explicit InputFile(const std::string& path);

    std::uint64_t size() const { return m_size; }
    const std::string& path() const { return m_fullPath; }

    // Fills as much of `buffer` as the file still holds; 0 at its end.
    std::size_t Read(std::span<std::uint8_t> buffer);
    // Fills `buffer` from `offset`, which with the buffer must lie inside size();
    // with `toEnd` they reach its end. Raises Changed when the file holds other
    // bytes there than that, cut or grown. Safe from several threads at once.
    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer, bool toEnd) const;

private:
    std::string m_fullPath;
    UniqueFd m_fd;
    std::uint64_t m_size = 0;
    std::uint64_t m_done = 0;
};

// Opens a regular file for reading, without waiting on a FIFO; raises FileError
// naming `fullPath` for anything else. `st` receives its status.
UniqueFd OpenRegularFile(const std::string& path, const std::string& fullPath, struct stat& st);

// The whole content of one file, read in one go.
struct FileBytes
{
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;

    std::span<const std::uint8_t> bytes() const { return {data.get(), size}; }
};

FileBytes ReadWholeFile(const std::string& path);

} // namespace quenbrook
