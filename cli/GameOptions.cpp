#include "GameOptions.h"

#include "GameSearch.h"

#include <optional>

using namespace quenbrook;

GameChoice ParseGameOptions(const Arguments& args, Arguments& rest, std::size_t operands)
{
    GameChoice choice;
    bool given = false;
    std::optional<std::size_t> configAt;  // where an argument right after --openmw went in `rest`
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool openMw = arg == "--openmw" || arg.starts_with("--openmw=");
        if (arg != "--ini" && arg != "--game" && !openMw) {
            if (arg.starts_with("--"))
                throw UsageError("unknown option " + arg);
            rest.push_back(arg);
            continue;
        }
        if (given)
            throw UsageError("give one of --ini, --game and --openmw, once");
        given = true;
        if (openMw) {
            choice.openMw = true;
            if (arg != "--openmw") {
                choice.openMwConfig = arg.substr(std::string("--openmw=").size());
                if (choice.openMwConfig.empty())
                    throw UsageError("--openmw= needs a value");
            } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                configAt = rest.size();
            }
            continue;
        }
        if (i + 1 == args.size())
            throw UsageError(arg + " needs a value");
        (arg == "--ini" ? choice.iniPath : choice.gameFolder) = args[++i];
    }
    if (configAt && rest.size() > operands) {
        choice.openMwConfig = rest[*configAt];
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(*configAt));
        if (choice.openMwConfig.empty())
            throw UsageError("--openmw needs a CFG that is not empty");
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

OpenMwLoadOrder ChosenOpenMwLoadOrder(const GameChoice& choice, std::ostream& warnings)
{
    const std::vector<OpenMwPlaces> installations = UsualOpenMwInstallations();
    OpenMwLoadOrder order;
    if (!choice.openMwConfig.empty()) {
        order = ReadChosenOpenMwLoadOrder(installations, choice.openMwConfig);
    } else {
        OpenMwSearch search = FindOpenMwLoadOrder(installations);
        if (!search.Found())
            throw CommandError(search.Describe());
        order = std::move(*search.loadOrder);
    }
    for (const std::string& warning : order.warnings)
        warnings << "quenbrook-cli: warning: " << warning << '\n';
    return order;
}
