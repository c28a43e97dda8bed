#include "AutoMerge.h"

#include "PluginPath.h"
#include "Reader.h"
#include "Writer.h"

AutoMergeCounts MergeAllPlugins(std::unique_ptr<CLeveledListArray>& master, const std::string& masterPath,
                                const quenbrook::LoadOrderPlugins& plugins,
                                std::unique_ptr<CLeveledListArray>& pluginLists, const AutoMergeOptions& options)
{
    const AutoMergeHooks& hooks = options.hooks;
    FileLock lock(masterPath, FileLock::Mode::Exclusive, FileLock::Missing::Allow);
    if (options.masterAsRead)
        lock.Expect(*options.masterAsRead);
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
        PluginSequenceReader reader(paths, options.reading);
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

    WritePluginFile(masterPath, *master);
    if (hooks.afterWrite)
        hooks.afterWrite();
    auto readBack = std::make_unique<CLeveledListArray>();
    ReadPlugin(*readBack, masterPath);
    master = std::move(readBack);
    return counts;
}

AutoMergeCounts MergeAllPlugins(std::unique_ptr<CLeveledListArray>& master, const std::string& masterPath,
                                const std::string& dataFolder, const std::vector<std::string>& names,
                                std::unique_ptr<CLeveledListArray>& pluginLists, const AutoMergeOptions& options)
{
    return MergeAllPlugins(master, masterPath, PluginsInFolder(dataFolder, names), pluginLists, options);
}
