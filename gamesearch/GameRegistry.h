#pragma once

#include "gamesearch/GameSearch.h"
#include "platform/Registry.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrook {

// Where the game's installers record its folder in the registry.

// The game's app on Steam.
constexpr std::string_view kSteamApp = "22320";

// One value that may hold the install path, a key under HKEY_LOCAL_MACHINE.
struct RegistryPlace
{
    std::string key;
    std::string value;
};

// "Installed Path" of the game's own key, then the Steam uninstall entry, then the GOG entries.
const std::vector<RegistryPlace>& GameRegistryPlaces();

// Asks every place, in both registry views (the 32-bit one first, where the game's
// 32-bit installers write), until a text value that `toFolder` maps to an existing
// folder; records each place that did not lead to one in `search.lookedAt`, each
// line beginning with `where`.
void SearchRegistry(const std::function<RegistryRead(const std::string& key, const std::string& value, bool wow32)>& read,
                    const std::function<std::optional<std::string>(const std::string& path, std::string& why)>& toFolder,
                    const std::string& where, GameSearch& search);

#ifdef _WIN32
// The game where its installers recorded it in this system's registry.
GameSearch FindGameInRegistry();
#endif

} // namespace quenbrook
