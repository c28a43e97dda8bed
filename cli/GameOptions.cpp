#include "GameOptions.h"

#include "GameSearch.h"

GameChoice GameOptions(const CommandLine& line)
{
    if (line.Has("ini") && line.Has("game"))
        throw UsageError("give either --ini or --game, once");
    return {line.Value("ini"), line.Value("game")};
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
