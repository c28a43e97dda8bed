#include "platform/ContainingFolder.h"

#include "platform/FileHandle.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace quenbrook {

namespace {

int Fd(const FileHandle& file)
{
    return static_cast<int>(file.native());
}

} // namespace

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

void SyncFolderOf(const std::string& path)
{
    FileHandle dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(Fd(dir));
}

} // namespace quenbrook
