#ifdef _WIN32

#include "platform/FileError.h"

#include "platform/WindowsFile.h"
#include "platform/WindowsText.h"

namespace quenbrook {

namespace {

// The system's own text of the error, without its final full stop.
std::string SystemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length ? Utf8FromWide({text, length}) : "";
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    if (message.empty())
        message = "system error " + std::to_string(error);
    return message;
}

} // namespace

FileError FileError::FromWindowsError(unsigned long error, const std::string& path)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return FileError(Cause::NotFound, path);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        return FileError(Cause::DiskFull, path);
    case ERROR_ACCESS_DENIED: {
        // A folder opened as a file is refused as if access were denied.
        const DWORD attributes = AttributesOf(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return FileError(Cause::IsDirectory, path);
        return FileError(Cause::AccessDenied, path);
    }
    case ERROR_WRITE_PROTECT:
        return FileError(Cause::AccessDenied, path);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return FileError(Cause::SharingViolation, path);
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
        return FileError(Cause::HardwareIo, path);
    default:
        return FileError(Cause::Other, path, SystemMessage(error));
    }
}

std::string FullPath(const std::string& path)
{
    // As the system makes it when it opens the path: ".", ".." and "/" taken
    // care of, a UNC path kept as one.
    const std::wstring wide = WideFromUtf8(path);
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            return Utf8FromWide(full);
        }
        full.assign(length, L'\0');
    }
    return path;
}

} // namespace quenbrook

#endif
