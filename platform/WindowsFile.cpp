#ifdef _WIN32

#include "platform/WindowsFile.h"

#include "platform/WindowsText.h"

#include <algorithm>

namespace quenbrook {

namespace {

// One call moves at most this much, so that the count fits in a DWORD.
constexpr std::size_t kMostPerCall = 1u << 30;

OVERLAPPED At(std::uint64_t position)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    return at;
}

} // namespace

FileHandle OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    HANDLE handle = CreateFileW(WideFromUtf8(path).c_str(), access, share, nullptr, disposition,
                                flags ? flags : FILE_ATTRIBUTE_NORMAL, nullptr);
    return Owning(handle);
}

bool FileInformation(const FileHandle& file, BY_HANDLE_FILE_INFORMATION& info)
{
    return GetFileInformationByHandle(Win(file), &info) != 0;
}

DWORD AttributesOf(const std::string& path)
{
    return GetFileAttributesW(WideFromUtf8(path).c_str());
}

DWORD WriteAllAt(const FileHandle& file, const std::uint8_t* bytes, std::size_t size, std::uint64_t at)
{
    while (size > 0) {
        OVERLAPPED where = At(at);
        DWORD put = 0;
        if (!WriteFile(Win(file), bytes, static_cast<DWORD>(std::min(size, kMostPerCall)), &put, &where))
            return GetLastError();
        if (put == 0)
            return ERROR_DISK_FULL;
        bytes += put;
        size -= put;
        at += put;
    }
    return 0;
}

DWORD ReadAllAt(const FileHandle& file, std::uint8_t* into, std::size_t size, std::uint64_t at, std::size_t& got)
{
    got = 0;
    while (got < size) {
        OVERLAPPED where = At(at + got);
        DWORD read = 0;
        if (!ReadFile(Win(file), into + got, static_cast<DWORD>(std::min(size - got, kMostPerCall)), &read, &where)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            return error;
        }
        if (read == 0)
            break;
        got += read;
    }
    return 0;
}

DWORD SetEnd(const FileHandle& file, std::uint64_t size)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(Win(file), FileEndOfFileInfo, &end, sizeof end) ? 0 : GetLastError();
}

bool DeleteOpenFile(const FileHandle& file)
{
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    return SetFileInformationByHandle(Win(file), FileDispositionInfo, &dispose, sizeof dispose) != 0;
}

} // namespace quenbrook

#endif
