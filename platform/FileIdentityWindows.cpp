#ifdef _WIN32

#include "platform/FileIdentity.h"

#include "platform/WindowsFile.h"

namespace quenbrook {

namespace {

std::uint64_t Join(DWORD high, DWORD low)
{
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

} // namespace

FileIdentity CurrentIdentity(const std::string& path)
{
    // Opened for nothing, sharing everything: it keeps no one out, and a folder opens too.
    FileHandle file = OpenFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS);
    if (!file)
        return {};
    return IdentityOf(file);
}

FileIdentity IdentityOf(const FileHandle& file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!FileInformation(file, info))
        return {};
    // The last-write time in 100 ns since 1601, as the system counts it.
    return FileIdentity(info.dwVolumeSerialNumber, Join(info.nFileIndexHigh, info.nFileIndexLow),
                        Join(info.nFileSizeHigh, info.nFileSizeLow),
                        static_cast<std::int64_t>(
                            Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)));
}

} // namespace quenbrook

#endif
