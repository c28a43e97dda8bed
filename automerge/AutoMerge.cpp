#include "AutoMerge.h"

#include "PluginPath.h"
#include "Reader.h"
#include "Writer.h"

AutoMergeCounts MergeAllPlugins(std::unique_ptr<CLeveledListArray>& master, const std::string& masterPath,
                                const std::string& dataFolder, const std::vector<std::string>& names,
                                std::unique_ptr<CLeveledListArray>& pluginLists, const AutoMergeHooks& hooks,
                                const std::optional<FileIdentity>& masterAsRead)
{
    FileLock lock(masterPath, FileLock::Mode::Exclusive, FileLock::Missing::Allow);
    if (masterAsRead)
        lock.Expect(*masterAsRead);
    if (!master)
        master = std::make_unique<CLeveledListArray>();
    AutoMergeCounts counts;
    counts.pluginsChecked = static_cast<int>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (hooks.beforePlugin)
            hooks.beforePlugin(static_cast<int>(i), names[i]);
        const std::string path = PluginPath(dataFolder, names[i]);
        pluginLists = std::make_unique<CLeveledListArray>();
        ReadPlugin(*pluginLists, path);
        int merged = 0;
        int added = 0;
        master->MergeFrom(*pluginLists, merged, added);
        counts.listsAdded += added;
    }

    WritePluginFile(masterPath, *master);
    if (hooks.afterWrite)
        hooks.afterWrite();
    auto readBack = std::make_unique<CLeveledListArray>();
    ReadPlugin(*readBack, masterPath);
    master = std::move(readBack);
    return counts;
}
