#include "AutoMerge.h"
#include "Command.h"
#include "FileLock.h"
#include "GameOptions.h"
#include "Reader.h"

void RunMergeAll(const CommandLine& line, std::ostream& out)
{
    GameChoice choice = GameOptions(line);
    if (line.operands().size() != 1)
        throw UsageError("merge-all takes one MASTER");
    const std::string& masterPath = FileOperand(line.operands().front(), "MASTER");
    const GameFiles game = ChosenGame(choice);

    // As in the window, the master is chosen (or created empty) before the run.
    // The lock keeps other merges out from this read to the write.
    FileLock lock(masterPath, FileLock::Mode::Exclusive);
    auto master = std::make_unique<CLeveledListArray>();
    ReadPlugin(*master, masterPath);
    std::unique_ptr<CLeveledListArray> lastPlugin;
    AutoMergeCounts counts =
        MergeAllPlugins(master, masterPath, game.dataFolder, ReadLoadedPlugins(game.iniPath), lastPlugin);
    out << counts.pluginsChecked << " plugins checked, " << counts.listsAdded << " lists added\n"
        << masterPath << ": " << master->GetCount() << " leveled lists\n";
}
