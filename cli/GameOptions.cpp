#include "cli/GameOptions.h"

#include "gamesearch/FindGame.h"

namespace quenbrook {

GameChoice ParseGameOptions(const Arguments& args, Arguments& rest)
{
    GameChoice choice;
    bool given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--ini" && arg != "--game") {
            if (arg.starts_with("--"))
                throw UsageError("unknown option " + arg);
            rest.push_back(arg);
            continue;
        }
        if (given)
            throw UsageError("give either --ini or --game, once");
        if (i + 1 == args.size())
            throw UsageError(arg + " needs a value");
        (arg == "--ini" ? choice.iniPath : choice.gameFolder) = args[++i];
        given = true;
    }
    return choice;
}

GameFiles ChosenGame(const GameChoice& choice)
{
    if (!choice.iniPath.empty())
        return GameFilesBesideIni(choice.iniPath);
    if (!choice.gameFolder.empty())
        return GameFilesInFolder(choice.gameFolder);
    GameSearch search = FindGame();
    if (!search.Found())
        throw CommandError(search.Describe());
    return GameFilesInFolder(search.folder);
}

} // namespace quenbrook
