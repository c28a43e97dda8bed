#include "automerge/IniScan.h"
#include "cli/Command.h"
#include "cli/GameOptions.h"

namespace quenbrook {

void RunPlugins(const Arguments& args, std::ostream& out)
{
    Arguments rest;
    GameChoice choice = ParseGameOptions(args, rest);
    if (!rest.empty())
        throw UsageError("plugins takes no other arguments");
    for (const std::string& name : ReadLoadedPlugins(ChosenGame(choice).iniPath)) {
        out.write(name.data(), static_cast<std::streamsize>(name.size()));
        out << '\n';
    }
}

} // namespace quenbrook
