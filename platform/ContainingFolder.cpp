#include "ContainingFolder.h"

#include "UniqueFd.h"

#include <fcntl.h>
#include <filesystem>

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

void SyncFolderOf(const std::string& path)
{
    UniqueFd dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.Get());
}
