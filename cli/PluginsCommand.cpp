#include "automerge/IniScan.h"
#include "cli/Command.h"
#include "cli/GameOptions.h"

#include <iostream>

namespace quenbrook {

namespace {

void PrintLine(std::ostream& out, const std::string& text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out << '\n';
}

} // namespace

void RunPlugins(CommandLine& line, std::ostream& out)
{
    GameChoice choice = GameOptions(line, 0);
    if (!line.operands().empty())
        throw UsageError("plugins takes no other arguments");
    if (!choice.openMw) {
        for (const std::string& name : ReadLoadedPlugins(ChosenGame(choice).iniPath))
            PrintLine(out, name);
        return;
    }
    // A plugin no data folder has is an error at its turn, as in a merge.
    for (const LoadOrderPlugin& plugin : ChosenOpenMwLoadOrder(choice, std::cerr).Plugins()) {
        if (plugin.error)
            std::rethrow_exception(plugin.error);
        PrintLine(out, plugin.path);
    }
}

} // namespace quenbrook
