#include "gamesearch/GameFiles.h"

#include "gamesearch/FolderLookup.h"

#include <filesystem>

namespace quenbrook {

namespace {

std::string FoundOrNamed(const std::string& folder, const std::string& name)
{
    return FindInFolder(folder, name).value_or(folder + "/" + name);
}

} // namespace

GameFiles GameFilesInFolder(const std::string& gameFolder)
{
    std::string folder = gameFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return {FoundOrNamed(folder, "Morrowind.ini"), FoundOrNamed(folder, "Data Files")};
}

GameFiles GameFilesBesideIni(const std::string& iniPath)
{
    std::filesystem::path folder = std::filesystem::path(iniPath).parent_path();
    if (folder.empty())
        folder = std::filesystem::current_path();
    return {iniPath, FoundOrNamed(folder.string(), "Data Files")};
}

} // namespace quenbrook
