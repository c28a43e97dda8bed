#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quenbrook {

// Finding the game's install folder where its installers leave it in the
// registry: the real one on Windows, a Wine prefix's system.reg elsewhere.

struct GameSearch
{
    std::string folder;                 // the game's folder on this system; empty when not found
    std::string source;                 // where the path was read
    std::vector<std::string> lookedAt;  // each place looked at, with what it held

    bool Found() const { return !folder.empty(); }
    // For the user when nothing was found: what was looked for, and where.
    std::string Describe() const;
};

// This system's game: FindGameInRegistry on Windows, FindGameInWine elsewhere.
GameSearch FindGame();

struct WinePlaces
{
    std::string winePrefix;  // $WINEPREFIX, empty when not set
    std::string home;        // $HOME

    static WinePlaces FromEnvironment();
};

// `winePrefix` alone when it is set; else ~/.wine, then the Proton prefix of the
// game's Steam app (steamapps/compatdata/22320/pfx) in each Steam library. The
// first prefix that leads to an existing game folder wins.
GameSearch FindGameInWine(const WinePlaces& places);

#ifdef _WIN32
GameSearch FindGameInRegistry();
#endif

// One value that may hold the install path, a key under HKEY_LOCAL_MACHINE.
struct RegistryPlace
{
    std::string key;
    std::string value;
};

// "Installed Path" of the game's own key, then the Steam uninstall entry, then the GOG entries.
const std::vector<RegistryPlace>& GameRegistryPlaces();

struct RegistryRead
{
    enum class Result { NoKey, NoValue, NotText, Text };  // from least to most found
    Result result = Result::NoKey;
    std::string text;
};

// Asks every place, in both registry views (the 32-bit one first, where the game's
// 32-bit installers write), until a text value that `toFolder` maps to an existing
// folder; records each place that did not lead to one in `search.lookedAt`, each
// line beginning with `where`.
void SearchRegistry(const std::function<RegistryRead(const std::string& key, const std::string& value, bool wow32)>& read,
                    const std::function<std::optional<std::string>(const std::string& path, std::string& why)>& toFolder,
                    const std::string& where, GameSearch& search);

// The key as the 32-bit view of a 64-bit registry holds it: below Software\Wow6432Node.
std::string Wow6432Key(const std::string& key);

} // namespace quenbrook
