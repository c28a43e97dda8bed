#pragma once

#include "cli/Command.h"
#include "gamesearch/GameFiles.h"

namespace quenbrook {

// What "--ini FILE" or "--game DIR" named; both empty when neither was given.
struct GameChoice
{
    std::string iniPath;
    std::string gameFolder;
};

// Takes the game options out of `args`; `rest` receives the other arguments.
GameChoice ParseGameOptions(const Arguments& args, Arguments& rest);

// The game chosen, or else the one found on this system. Raises CommandError,
// describing what was looked at, when no game is found.
GameFiles ChosenGame(const GameChoice& choice);

} // namespace quenbrook
