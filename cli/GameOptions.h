#pragma once

#include "Command.h"
#include "GameFiles.h"

// "--ini FILE" and "--game DIR", for the commands that work on the game's plugins.
inline constexpr OptionSpec kGameOptions[] = {{"ini", "FILE"}, {"game", "DIR"}};

// What "--ini FILE" or "--game DIR" named; both empty when neither was given.
struct GameChoice
{
    std::string iniPath;
    std::string gameFolder;
};

// The game options of the command line; giving both is wrong usage.
GameChoice GameOptions(const CommandLine& line);

// The game chosen, or else the one found on this system. Raises CommandError,
// describing what was looked at, when no game is found.
GameFiles ChosenGame(const GameChoice& choice);
