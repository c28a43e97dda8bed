#include "automerge/AutoMerge.h"

#include "automerge/PluginPath.h"
#include "plugin/MasterSession.h"

#include <exception>

namespace quenbrook {

AutoMergeCounts MergeAllPlugins(MasterSession& session, std::unique_ptr<CLeveledListArray>& master,
                                const std::string& dataFolder, const std::vector<std::string>& names,
                                std::unique_ptr<CLeveledListArray>& pluginLists, const AutoMergeOptions& options)
{
    const AutoMergeHooks& hooks = options.hooks;
    const MasterSession::Holding held = session.Hold();
    if (!master)
        master = std::make_unique<CLeveledListArray>();
    AutoMergeCounts counts;
    counts.pluginsChecked = static_cast<int>(names.size());
    {
        // A name that may not be opened ends the plugins to read, and the run at its turn.
        std::vector<std::string> paths;
        std::exception_ptr badName;
        for (const auto& name : names) {
            try {
                paths.push_back(PluginPath(dataFolder, name));
            } catch (...) {
                badName = std::current_exception();
                break;
            }
        }
        PluginSequenceReader reader(paths, options.reading, session.lock());
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (hooks.beforePlugin)
                hooks.beforePlugin(static_cast<int>(i), names[i]);
            if (i == paths.size())
                std::rethrow_exception(badName);
            pluginLists = std::make_unique<CLeveledListArray>();
            *pluginLists = reader.ReadNext();
            int merged = 0;
            int added = 0;
            master->MergeFrom(*pluginLists, merged, added);
            counts.listsAdded += added;
        }
    }

    master = std::make_unique<CLeveledListArray>(session.Write(*master, hooks.afterWrite));
    return counts;
}

} // namespace quenbrook
