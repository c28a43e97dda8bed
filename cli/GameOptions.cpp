/*
 * Turns the game options into a choice, and the choice into the game's files or OpenMW's load
 * order. GameOptions comes first, and its openMw flag tells the command which of the other two to
 * call. A path the user gave is used directly; without one, the system is searched.
 */
#include "cli/GameOptions.h"

#include "gamesearch/FindGame.h"


namespace quenbrook {

GameChoice GameOptions(CommandLine& line, std::size_t operands)
{
    // The bools add up as integers, so two different options make 2. The same option twice has
    // already been refused by CommandLine.
    if (line.Has("ini") + line.Has("game") + line.Has("openmw") > 1)
        throw UsageError("give one of --ini, --game and --openmw, once");
    GameChoice choice;
    choice.iniPath = line.Value("ini");
    choice.gameFolder = line.Value("game");
    choice.openMw = line.Has("openmw");
    if (choice.openMw)
        choice.openMwConfig = line.OptionalValue("openmw", operands);
    return choice;
}

GameFiles ChosenGame(const GameChoice& choice)
{
    // Empty can only mean not given, since CommandLine refuses empty values.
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

} // namespace quenbrook
