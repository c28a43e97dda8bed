#pragma once

#include "Command.h"
#include "GameFiles.h"

// The game that "--ini FILE" or "--game DIR" names, or else the one found on this
// system; `rest` receives the other arguments. Raises CommandError, describing what
// was looked at, when no game is found.
GameFiles GameFromOptions(const Arguments& args, Arguments& rest);
