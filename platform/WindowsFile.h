#pragma once

// What platform/'s Windows files share. Not for use outside platform/.

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quenbrook {

inline HANDLE Win(const FileHandle& file)
{
    return reinterpret_cast<HANDLE>(file.native());
}

inline FileHandle Owning(HANDLE handle)
{
    return FileHandle(reinterpret_cast<FileHandle::Native>(handle));
}

// CreateFileW on a UTF-8 path; no handle when it fails, GetLastError() tells why.
FileHandle OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0);

// What GetFileInformationByHandle tells; false when it fails.
bool FileInformation(const FileHandle& file, BY_HANDLE_FILE_INFORMATION& info);

// The attributes of the file at `path`, INVALID_FILE_ATTRIBUTES when there is none.
DWORD AttributesOf(const std::string& path);

// 0, or the GetLastError() code of the failure. WriteFile at an offset; a write
// that takes nothing means the medium is full.
DWORD WriteAllAt(const FileHandle& file, const std::uint8_t* bytes, std::size_t size, std::uint64_t at);

// Up to `size` bytes at `at`, fewer only at the end of the file, into `got`;
// 0 or the GetLastError() code of the failure.
DWORD ReadAllAt(const FileHandle& file, std::uint8_t* into, std::size_t size, std::uint64_t at, std::size_t& got);

// Ends the file at `size`; 0 or the error code.
DWORD SetEnd(const FileHandle& file, std::uint64_t size);

// Removes the file that `file` is open on (it must be open with DELETE access),
// so that no other file put at its name meanwhile goes instead.
bool DeleteOpenFile(const FileHandle& file);

} // namespace quenbrook

#endif
