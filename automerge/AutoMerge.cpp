#include "automerge/AutoMerge.h"

#include "automerge/PluginPath.h"
#include "platform/FileError.h"
#include "plugin/MasterSession.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

namespace quenbrook {

namespace {

// A master merged into by many plugins grows in steps, each a rehash of its
// index and a move of its lists into fresh memory (a master of 1,500 lists
// that 1,000 plugins take to 132,000 spent 2.5 ms of the merge's 16 in them).
// Once this share of the plugins is merged, room is made for what the rest
// will likely add at the rate so far; before, the rate says too little.
constexpr std::size_t kShareForRate = 16;
constexpr std::size_t kFewestForRate = 16;

// After `merged` of `plugins` plugins, which added `added` lists.
void MakeRoomAtTheRateSoFar(CLeveledListArray& master, std::size_t added, std::size_t merged, std::size_t plugins)
{
    if (merged != std::max(kFewestForRate, plugins / kShareForRate) || merged >= plugins)
        return;
    // With an eighth to spare: a merge makes room for all of a plugin's lists
    // before it takes any, and a step past the room moves every list again.
    const std::size_t likely = static_cast<std::size_t>(master.GetCount()) + added * (plugins - merged) / merged;
    try {
        master.Reserve(likely + likely / 8);
    } catch (const std::bad_alloc&) {
        // Only a guess: without the room the lists grow as they come.
    }
}

} // namespace

AutoMergeCounts MergeAllPlugins(MasterSession& session, std::unique_ptr<CLeveledListArray>& master,
                                const LoadOrderPlugins& plugins,
                                std::unique_ptr<CLeveledListArray>& pluginLists, const AutoMergeOptions& options)
{
    const AutoMergeHooks& hooks = options.hooks;
    const MasterSession::Holding held = session.Hold();
    if (!master)
        master = std::make_unique<CLeveledListArray>();
    AutoMergeCounts counts;
    counts.pluginsChecked = static_cast<int>(plugins.size());
    auto skipped = [&](std::size_t i, const std::exception_ptr& error) {
        if (!hooks.skipFailed || !hooks.skipFailed(static_cast<int>(i), plugins[i].name, error))
            return false;
        counts.skipped.push_back(plugins[i].name);
        return true;
    };
    std::size_t i = 0;
    while (i < plugins.size()) {
        // A plugin that may not be opened ends the plugins to read ahead, and
        // the run at its turn unless it is skipped; the reading then begins anew after it.
        std::vector<std::string> paths;
        for (std::size_t j = i; j < plugins.size() && !plugins[j].error; ++j)
            paths.push_back(plugins[j].path);
        PluginSequenceReader reader(paths, options.reading, session.lock());
        for (const std::size_t end = i + paths.size(); i < end; ++i) {
            if (hooks.beforePlugin)
                hooks.beforePlugin(static_cast<int>(i), plugins[i].name);
            auto lists = std::make_unique<CLeveledListArray>();
            try {
                *lists = reader.ReadNext();
            } catch (const FileError&) {
                if (!skipped(i, std::current_exception())) {
                    pluginLists = std::move(lists);
                    throw;
                }
                reader.SkipFailed();
                continue;
            }
            pluginLists = std::move(lists);
            int merged = 0;
            int added = 0;
            // Only the last plugin's lists are kept: the lists of the others
            // that the master lacks move over instead of being copied. Where
            // later plugins may be skipped, one is known not to be the last
            // read once the next is read well.
            if (i + 1 < plugins.size() && (!hooks.skipFailed || reader.NextReadWell())) {
                master->MergeFrom(std::move(*pluginLists), merged, added);
                reader.GiveBack(std::exchange(*pluginLists, CLeveledListArray()));
            } else {
                master->MergeFrom(*pluginLists, merged, added);
            }
            counts.listsAdded += added;
            MakeRoomAtTheRateSoFar(*master, static_cast<std::size_t>(counts.listsAdded), i + 1, plugins.size());
        }
        if (i == plugins.size())
            break;
        if (hooks.beforePlugin)
            hooks.beforePlugin(static_cast<int>(i), plugins[i].name);
        if (!skipped(i, plugins[i].error))
            std::rethrow_exception(plugins[i].error);
        ++i;
    }

    master = std::make_unique<CLeveledListArray>(session.Write(std::move(*master), [&](const std::string&) {
        if (hooks.afterWrite)
            hooks.afterWrite();
    }));
    return counts;
}

AutoMergeCounts MergeAllPlugins(MasterSession& session, std::unique_ptr<CLeveledListArray>& master,
                                const std::string& dataFolder, const std::vector<std::string>& names,
                                std::unique_ptr<CLeveledListArray>& pluginLists, const AutoMergeOptions& options)
{
    return MergeAllPlugins(session, master, PluginsInFolder(dataFolder, names), pluginLists, options);
}

} // namespace quenbrook
