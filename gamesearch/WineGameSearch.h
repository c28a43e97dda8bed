#pragma once

#include "gamesearch/GameSearch.h"

#include <string>

namespace quenbrook {

// Where Wine keeps the registries a game installed under it may be recorded in.
struct WinePlaces
{
    std::string winePrefix;  // $WINEPREFIX, empty when not set
    std::string home;        // $HOME

    static WinePlaces FromEnvironment();
};

// The game in a Wine prefix's registry (system.reg): `winePrefix` alone when it
// is set; else ~/.wine, then the Proton prefix of the game's Steam app
// (steamapps/compatdata/22320/pfx) in each Steam library. The first prefix that
// leads to an existing game folder wins.
GameSearch FindGameInWine(const WinePlaces& places);

} // namespace quenbrook
