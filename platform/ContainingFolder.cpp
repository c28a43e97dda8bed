#include "platform/ContainingFolder.h"

#include "platform/FileHandle.h"
#include "platform/Utf8Path.h"

#include <filesystem>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quenbrook {

namespace {

#ifndef _WIN32
int Fd(const FileHandle& file)
{
    return static_cast<int>(file.native());
}
#endif

} // namespace

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path folder = PathFromUtf8(path).parent_path();
    return folder.empty() ? "." : Utf8FromPath(folder);
}

void SyncFolderOf(const std::string& path)
{
#ifdef _WIN32
    // Windows flushes no folder; its renames are written through instead.
    (void)path;
#else
    FileHandle dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(Fd(dir));
#endif
}

} // namespace quenbrook
