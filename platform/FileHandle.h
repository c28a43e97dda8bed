#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace quenbrook {

class FileIdentity;

// Owns one open file of the system. What it holds (a descriptor here, a HANDLE
// on Windows) is for platform/'s own files only.
class FileHandle
{
public:
    using Native = std::intptr_t;
    // No file; the value of neither a descriptor nor a Windows HANDLE.
    static constexpr Native kNone = -1;

    FileHandle() = default;
    explicit FileHandle(Native native) : m_native(native) {}
    FileHandle(FileHandle&& other) noexcept : m_native(std::exchange(other.m_native, kNone)) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.m_native, kNone));
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Reset(); }

    Native native() const { return m_native; }
    explicit operator bool() const { return m_native != kNone; }
    // Closes now and reports the system's error code of the close, 0 when none.
    int Close();
    void Reset(Native native = kNone);

private:
    Native m_native = kNone;
};

// How other processes of this program may use a file while one holds it:
// Shared lets them read it too, Exclusive keeps them out.
enum class LockMode { Shared, Exclusive };

// Takes an advisory lock on the open file without waiting; false when another
// process holds a lock that conflicts. A file system without locks cannot keep
// our processes apart, but must not stop the user either: it grants every lock.
bool TryLock(const FileHandle& file, LockMode mode);

// Opens a regular file for reading, without waiting on a FIFO; raises FileError
// naming `fullPath` for anything else (missing, a folder, a device...).
FileHandle OpenForReading(const std::string& path, const std::string& fullPath);

// The same, and what the file is as opened, told by the look that checks it.
FileHandle OpenForReading(const std::string& path, const std::string& fullPath, FileIdentity& opened);

// A folder opened only to look up the names in it (see OpenFolder); none
// when it cannot be opened, and always on Windows.
FileHandle OpenFolderForLookups(const std::string& path);

// Another handle of the same open file, sharing its locks; raises FileError
// naming `fullPath` when the system has none to give.
FileHandle Duplicate(const FileHandle& file, const std::string& fullPath);

// Up to `count` bytes at `at`, fewer only at the end of the file; raises
// FileError naming `fullPath` when the system fails.
std::size_t ReadAt(const FileHandle& file, std::uint8_t* into, std::size_t count, std::uint64_t at,
                   const std::string& fullPath);

// ReadAt, for the last `count` bytes of a file `at + count` long, and whether
// the file holds more after them: asked in the same call where the system
// can, which stops short of a byte asked past a regular file's end only there.
std::size_t ReadAtEnd(const FileHandle& file, std::uint8_t* into, std::size_t count, std::uint64_t at,
                      const std::string& fullPath, bool& more);

} // namespace quenbrook
