#include "gamesearch/WineGameSearch.h"

#include "gamesearch/GameRegistry.h"
#include "gamesearch/SteamLibraries.h"
#include "gamesearch/WineDrives.h"
#include "platform/TextLines.h"
#include "platform/WineRegistry.h"

#include <cstdlib>
#include <filesystem>

namespace quenbrook {

namespace fs = std::filesystem;

namespace {

// True when the prefix held the game; otherwise what it held is in `search.lookedAt`.
bool SearchPrefix(const std::string& prefix, GameSearch& search)
{
    const std::string regPath = prefix + "/system.reg";
    std::vector<std::string> lines;
    try {
        lines = ReadTextLines(regPath);
    } catch (const std::exception& e) {
        std::error_code ec;
        search.lookedAt.push_back(fs::is_directory(prefix, ec) ? std::string(e.what())
                                                               : prefix + ": no Wine prefix there");
        return false;
    }
    auto read = [&](const std::string& key, const std::string& value, bool wow32) {
        return ReadWineValue(lines, key, value, wow32);
    };
    auto toFolder = [&](const std::string& path, std::string& why) -> std::optional<std::string> {
        std::optional<std::string> folder = WindowsPathInPrefix(prefix, path, why);
        std::error_code ec;
        if (folder && !fs::is_directory(*folder, ec)) {
            why = *folder + " (for " + path + ") is not a folder";
            return std::nullopt;
        }
        return folder;
    };
    SearchRegistry(read, toFolder, regPath, search);
    return search.Found();
}

} // namespace

WinePlaces WinePlaces::FromEnvironment()
{
    WinePlaces places;
    if (const char* prefix = std::getenv("WINEPREFIX"))
        places.winePrefix = prefix;
    if (const char* home = std::getenv("HOME"))
        places.home = home;
    return places;
}

GameSearch FindGameInWine(const WinePlaces& places)
{
    GameSearch search;
    if (!places.winePrefix.empty()) {
        SearchPrefix(places.winePrefix, search);
        return search;
    }
    if (places.home.empty()) {
        search.lookedAt.push_back("neither WINEPREFIX nor HOME is set, so no Wine prefix is known");
        return search;
    }
    if (SearchPrefix(places.home + "/.wine", search))
        return search;
    std::vector<std::string> libraries = SteamLibraryFolders(places.home);
    if (libraries.empty()) {
        std::string roots;
        for (const std::string& root : SteamRoots(places.home))
            roots += (roots.empty() ? "" : ", ") + root;
        search.lookedAt.push_back("no Steam installation at " + roots);
    }
    for (const std::string& library : libraries)
        if (SearchPrefix(library + "/steamapps/compatdata/" + std::string(kSteamApp) + "/pfx", search))
            return search;
    return search;
}

} // namespace quenbrook
