#include "gamesearch/FindGame.h"

#ifdef _WIN32
#include "gamesearch/GameRegistry.h"
#else
#include "gamesearch/WineGameSearch.h"
#endif

namespace quenbrook {

GameSearch FindGame()
{
#ifdef _WIN32
    return FindGameInRegistry();
#else
    return FindGameInWine(WinePlaces::FromEnvironment());
#endif
}

} // namespace quenbrook
