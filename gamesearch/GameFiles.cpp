#include "gamesearch/GameFiles.h"

#include "gamesearch/FolderLookup.h"
#include "platform/Utf8Path.h"

#include <filesystem>

namespace quenbrook {

namespace {

std::string FoundOrNamed(const std::string& folder, const std::string& name)
{
    return FindInFolder(folder, name).value_or(JoinPath(folder, name));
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
    std::filesystem::path folder = PathFromUtf8(iniPath).parent_path();
    if (folder.empty())
        folder = std::filesystem::current_path();
    return {iniPath, FoundOrNamed(Utf8FromPath(folder), "Data Files")};
}

} // namespace quenbrook
