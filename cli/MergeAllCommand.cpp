#include "automerge/AutoMerge.h"
#include "automerge/IniScan.h"
#include "automerge/PluginPath.h"
#include "cli/Command.h"
#include "cli/GameOptions.h"
#include "cli/LeftToExit.h"
#include "platform/FileError.h"
#include "platform/InputFile.h"
#include "plugin/MasterSession.h"
#include "plugin/WorkerThreads.h"

#include <array>
#include <cstring>
#include <iostream>
#include <optional>

namespace quenbrook {

namespace {

// With --openmw, a CFG given without a MASTER after it would be taken for the
// master and replaced: a master must begin as a plugin does, or be empty.
void RefuseNonPlugin(const std::string& masterPath)
{
    InputFile file(masterPath);
    std::array<std::uint8_t, 4> start{};
    std::size_t got = 0;
    while (got < start.size())
        if (const std::size_t n = file.Read(std::span(start).subspan(got)); n > 0)
            got += n;
        else
            break;
    if (got > 0 && (got < start.size() || std::memcmp(start.data(), "TES3", start.size()) != 0))
        throw FileError(FileError::Cause::Other, file.path(),
                        "it does not begin as a plugin file does, so it is not taken for the master");
}

std::string ErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace

void RunMergeAll(CommandLine& line, std::ostream& out)
{
    GameChoice choice = GameOptions(line, 1);
    if (line.operands().size() != 1)
        throw UsageError("merge-all takes one MASTER");
    const std::string& masterPath = FileOperand(line.operands().front(), "MASTER");
    if (choice.openMw)
        RefuseNonPlugin(masterPath);
    LoadOrderPlugins plugins;
    std::optional<GameFiles> game;
    if (choice.openMw)
        plugins = ChosenOpenMwLoadOrder(choice, std::cerr).Plugins();
    else
        game = ChosenGame(choice);

    // As in the window, the master is chosen (or created empty) before the run.
    // The lock keeps other merges out from this read to the write.
    MasterSession session(masterPath, MasterSession::Locking::Throughout);
    std::unique_ptr<CLeveledListArray> master;
    const auto readMaster = [&] { master = std::make_unique<CLeveledListArray>(session.Read()); };
    // Listing a folder of a thousand plugins takes as long as reading the
    // master, and the plugins' readers wait for both.
    if (game)
        SideBySide(readMaster, [&] { plugins = PluginsInFolder(game->dataFolder, ReadLoadedPlugins(game->iniPath)); });
    else
        readMaster();
    std::unique_ptr<CLeveledListArray> lastPlugin;
    AutoMergeOptions options;
    std::string skipped;
    if (line.Has("keep-going"))
        options.hooks.skipFailed = [&](int, const std::string& name, const std::exception_ptr& error) {
            skipped += "\nskipped " + name + ": " + ErrorText(error);
            return true;
        };
    AutoMergeCounts counts = MergeAllPlugins(session, master, plugins, lastPlugin, options);
    out << counts.pluginsChecked << " plugins checked, " << counts.listsAdded << " lists added\n"
        << masterPath << ": " << master->GetCount() << " leveled lists\n";
    LeaveToExit(std::move(master));
    LeaveToExit(std::move(lastPlugin));
    // Written, and yet not all merged: a script must not take it for a whole merge.
    if (!counts.skipped.empty())
        throw CommandError(std::to_string(counts.skipped.size()) + " of " + std::to_string(counts.pluginsChecked) +
                           " plugins could not be read and were skipped:" + skipped);
}

} // namespace quenbrook
