#pragma once

#include "cli/Command.h"
#include "gamesearch/GameFiles.h"
#include "gamesearch/OpenMwLoadOrder.h"

namespace quenbrook {

// "--ini FILE", "--game DIR" and "--openmw [CFG]", for the commands that work
// on the game's plugins.
inline constexpr OptionSpec kGameOptions[] = {{"ini", "FILE"}, {"game", "DIR"}, {"openmw", "CFG", true}};

// What "--ini FILE", "--game DIR" or "--openmw [CFG]" named; all empty when none was given.
struct GameChoice
{
    std::string iniPath;
    std::string gameFolder;
    bool openMw = false;
    std::string openMwConfig;  // CFG; empty for the usual places
};

// The game options of the command line; giving more than one is wrong usage.
// The command takes `operands` operands: an argument right after --openmw is
// its CFG when there is one more than that.
GameChoice GameOptions(CommandLine& line, std::size_t operands);

// The game chosen, or else the one found on this system. Raises CommandError,
// describing what was looked at, when no game is found.
GameFiles ChosenGame(const GameChoice& choice);

// OpenMW's load order from CFG, read as the user's openmw.cfg, or else from
// where this system's installations keep it; its warnings go to `warnings`.
// Raises CommandError, describing what was looked at, when none is found.
OpenMwLoadOrder ChosenOpenMwLoadOrder(const GameChoice& choice, std::ostream& warnings);

} // namespace quenbrook
