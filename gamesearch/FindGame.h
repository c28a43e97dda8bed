#pragma once

#include "gamesearch/GameSearch.h"

namespace quenbrook {

// This system's game: in the registry on Windows, in the Wine prefixes elsewhere.
GameSearch FindGame();

} // namespace quenbrook
