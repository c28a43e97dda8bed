#include "Command.h"
#include "GameOptions.h"

void RunPlugins(const CommandLine& line, std::ostream& out)
{
    GameChoice choice = GameOptions(line);
    if (!line.operands().empty())
        throw UsageError("plugins takes no other arguments");
    for (const std::string& name : ReadLoadedPlugins(ChosenGame(choice).iniPath)) {
        out.write(name.data(), static_cast<std::streamsize>(name.size()));
        out << '\n';
    }
}
