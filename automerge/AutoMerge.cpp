#include "automerge/AutoMerge.h"

#include "automerge/PluginPath.h"
#include "plugin/MasterSession.h"

#include <exception>

namespace quenbrook {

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
    {
        // A plugin that may not be opened ends the plugins to read, and the run at its turn.
        std::vector<std::string> paths;
        for (const auto& plugin : plugins) {
            if (plugin.error)
                break;
            paths.push_back(plugin.path);
        }
        PluginSequenceReader reader(paths, options.reading, session.lock());
        for (std::size_t i = 0; i < plugins.size(); ++i) {
            if (hooks.beforePlugin)
                hooks.beforePlugin(static_cast<int>(i), plugins[i].name);
            if (i == paths.size())
                std::rethrow_exception(plugins[i].error);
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

AutoMergeCounts MergeAllPlugins(MasterSession& session, std::unique_ptr<CLeveledListArray>& master,
                                const std::string& dataFolder, const std::vector<std::string>& names,
                                std::unique_ptr<CLeveledListArray>& pluginLists, const AutoMergeOptions& options)
{
    return MergeAllPlugins(session, master, PluginsInFolder(dataFolder, names), pluginLists, options);
}

} // namespace quenbrook
