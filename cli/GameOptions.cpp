#include "GameOptions.h"

#include "GameSearch.h"

GameFiles GameFromOptions(const Arguments& args, Arguments& rest)
{
    const std::string* ini = nullptr;
    const std::string* game = nullptr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--ini" && arg != "--game") {
            if (arg.starts_with("--"))
                throw UsageError("unknown option " + arg);
            rest.push_back(arg);
            continue;
        }
        if (ini || game)
            throw UsageError("give either --ini or --game, once");
        if (i + 1 == args.size())
            throw UsageError(arg + " needs a value");
        (arg == "--ini" ? ini : game) = &args[++i];
    }
    if (ini)
        return GameFilesBesideIni(*ini);
    if (game)
        return GameFilesInFolder(*game);
    GameSearch search = FindGame();
    if (!search.Found())
        throw CommandError(search.Describe());
    return GameFilesInFolder(search.folder);
}
