#ifdef _WIN32

#include "platform/FileOps.h"

#include "platform/FileError.h"
#include "platform/WindowsFile.h"

namespace quenbrook {

namespace {

// The file open for reading and writing, shared with no one meanwhile.
FileHandle OpenRegular(const std::string& path, DWORD disposition, const std::string& full)
{
    // Windows refuses to write a read-only file; Wine lets root do it. Refused alike.
    const DWORD attributes = AttributesOf(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw FileError(FileError::Cause::AccessDenied, full);
    FileHandle file = OpenFile(path, GENERIC_READ | GENERIC_WRITE, 0, disposition);
    if (!file)
        throw FileError::FromWindowsError(GetLastError(), full);
    if (GetFileType(Win(file)) != FILE_TYPE_DISK)
        throw FileError(FileError::Cause::NotRegularFile, full);
    return file;
}

void Close(FileHandle& file, const std::string& full)
{
    if (int error = file.Close())
        throw FileError::FromWindowsError(static_cast<DWORD>(error), full);
}

} // namespace

void CreateEmptyFile(const std::string& path)
{
    const std::string full = FullPath(path);
    // Not CREATE_ALWAYS: that gives an existing file new attributes, and refuses a hidden one.
    FileHandle file = OpenRegular(path, OPEN_ALWAYS, full);
    if (DWORD error = SetEnd(file, 0))
        throw FileError::FromWindowsError(error, full);
    Close(file, full);
}

void TouchFile(const std::string& path)
{
    const std::string full = FullPath(path);
    FileHandle file = OpenRegular(path, OPEN_EXISTING, full);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    if (!SetFileTime(Win(file), nullptr, nullptr, &now))
        throw FileError::FromWindowsError(GetLastError(), full);
    Close(file, full);
}

} // namespace quenbrook

#endif
