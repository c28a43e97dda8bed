#include "automerge/AutoMerge.h"
#include "automerge/IniScan.h"
#include "cli/Command.h"
#include "cli/GameOptions.h"
#include "plugin/MasterSession.h"

namespace quenbrook {

void RunMergeAll(const Arguments& args, std::ostream& out)
{
    Arguments rest;
    GameChoice choice = ParseGameOptions(args, rest);
    if (rest.size() != 1)
        throw UsageError("merge-all takes one MASTER");
    const std::string& masterPath = rest.front();
    const GameFiles game = ChosenGame(choice);

    // As in the window, the master is chosen (or created empty) before the run.
    // The lock keeps other merges out from this read to the write.
    MasterSession session(masterPath, MasterSession::Locking::Throughout);
    auto master = std::make_unique<CLeveledListArray>(session.Read());
    std::unique_ptr<CLeveledListArray> lastPlugin;
    AutoMergeCounts counts =
        MergeAllPlugins(session, master, game.dataFolder, ReadLoadedPlugins(game.iniPath), lastPlugin);
    out << counts.pluginsChecked << " plugins checked, " << counts.listsAdded << " lists added\n"
        << masterPath << ": " << master->GetCount() << " leveled lists\n";
}

} // namespace quenbrook
