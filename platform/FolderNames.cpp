#include "platform/FolderNames.h"

#include <dirent.h>

namespace quenbrook {

bool ForEachName(const std::string& folder, const std::function<void(std::string_view name)>& each)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir))
        if (std::string_view name = entry->d_name; name != "." && name != "..")
            each(name);
    ::closedir(dir);
    return true;
}

} // namespace quenbrook
