#ifdef _WIN32

#include "platform/FileHandle.h"

#include "platform/FileError.h"
#include "platform/FileIdentity.h"
#include "platform/WindowsFile.h"


namespace quenbrook {

namespace {

// Our processes lock one byte far past the end of any plugin: Windows enforces
// byte-range locks against reads and writes, and this way they keep apart only
// the processes that ask for them, as advisory locks do.
constexpr std::uint64_t kLockedByte = std::uint64_t(1) << 62;

// MinGW's C++ library destroys a thread's thread_local objects from a thread
// key of its own, and the emulated TLS frees their memory from another; the
// keys' destructors run in the order the keys were made. Made the other way
// round, a worker thread's buffers (see ChunkedReader) are destroyed after
// their memory was freed, and the program crashes as the thread ends.
// Registering a thread-exit function before any thread_local is touched makes
// the library's key first. Here, since every reader of files links this file.
extern "C" int __cxa_thread_atexit(void (*)(void*), void*, void*);
extern "C" void* __dso_handle;

void Nothing(void*) {}

const int kThreadExitKeyFirst = __cxa_thread_atexit(Nothing, nullptr, &__dso_handle);

} // namespace

int FileHandle::Close()
{
    int error = 0;
    if (m_native != kNone && !CloseHandle(reinterpret_cast<HANDLE>(m_native)))
        error = static_cast<int>(GetLastError());
    m_native = kNone;
    return error;
}

void FileHandle::Reset(Native native)
{
    if (m_native != kNone)
        CloseHandle(reinterpret_cast<HANDLE>(m_native));
    m_native = native;
}

bool TryLock(const FileHandle& file, LockMode mode)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(kLockedByte);
    at.OffsetHigh = static_cast<DWORD>(kLockedByte >> 32);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(Win(file), flags, 0, 1, 0, &at))
        return true;
    return GetLastError() != ERROR_LOCK_VIOLATION;
}

FileHandle OpenForReading(const std::string& path, const std::string& fullPath)
{
    // Others may read it meanwhile, but not write it.
    FileHandle file = OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!file) {
        const DWORD error = GetLastError();
        // A file that another program is replacing this moment refuses even an
        // open for nothing, as access denied; a file the user may not read does not.
        if (error == ERROR_ACCESS_DENIED &&
            !OpenFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING) &&
            GetLastError() == ERROR_ACCESS_DENIED && !(AttributesOf(path) & FILE_ATTRIBUTE_DIRECTORY))
            throw FileError(FileError::Cause::SharingViolation, fullPath);
        throw FileError::FromWindowsError(error, fullPath);
    }
    if (GetFileType(Win(file)) != FILE_TYPE_DISK)
        throw FileError(FileError::Cause::NotRegularFile, fullPath);
    return file;
}

FileHandle OpenForReading(const std::string& path, const std::string& fullPath, FileIdentity& opened)
{
    FileHandle file = OpenForReading(path, fullPath);
    opened = IdentityOf(file);
    return file;
}

FileHandle Duplicate(const FileHandle& file, const std::string& fullPath)
{
    HANDLE copy = nullptr;
    const HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, Win(file), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        throw FileError::FromWindowsError(GetLastError(), fullPath);
    return Owning(copy);
}

std::size_t ReadAt(const FileHandle& file, std::uint8_t* into, std::size_t count, std::uint64_t at,
                   const std::string& fullPath)
{
    std::size_t got = 0;
    if (DWORD error = ReadAllAt(file, into, count, at, got))
        throw FileError::FromWindowsError(error, fullPath);
    return got;
}

std::size_t ReadAtEnd(const FileHandle& file, std::uint8_t* into, std::size_t count, std::uint64_t at,
                      const std::string& fullPath, bool& more)
{
    const std::size_t got = ReadAt(file, into, count, at, fullPath);
    std::uint8_t beyond = 0;
    more = got == count && ReadAt(file, &beyond, 1, at + count, fullPath) != 0;
    return got;
}

// No lookups by name in an open folder here: files are opened by their paths.
FileHandle OpenFolderForLookups(const std::string&)
{
    return FileHandle();
}

} // namespace quenbrook

#endif
