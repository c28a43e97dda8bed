#pragma once

#include "gamesearch/LoadOrder.h"
#include "lists/LeveledListArray.h"
#include "plugin/PluginSequence.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quenbrook {

class MasterSession;

struct AutoMergeCounts
{
    int pluginsChecked = 0;  // every name, duplicates included
    int listsAdded = 0;      // lists the master lacked, summed over the plugins
    // The plugins that could not be read and were skipped, in load order, by
    // the names the load order gives them.
    std::vector<std::string> skipped;
};

struct AutoMergeHooks
{
    // Before the lists of plugin `index` (in the order given) are taken; `name`
    // as the load order gives it. Its bytes may have been read ahead already.
    std::function<void(int index, const std::string& name)> beforePlugin;
    // After the master file is written, before it is read back.
    std::function<void()> afterWrite;
    // At the turn of plugin `index`, which cannot be read for `error` (a
    // FileError): true skips it and the run goes on with the next plugin. Without
    // it, or when it returns false, the error ends the run.
    std::function<bool(int index, const std::string& name, const std::exception_ptr& error)> skipFailed;
};

struct AutoMergeOptions
{
    AutoMergeHooks hooks;
    // How the plugins are read ahead (see PluginSequenceReader); with no
    // threads each is opened only at its turn.
    PluginSequenceReader::Settings reading;
};

// Merges the lists of every plugin into `master`, in order, a plugin named twice
// merged twice; then writes the master file of `session` once and reads it back,
// so that `master` becomes a new array of what the file holds. `pluginLists` is
// replaced by a new array for every plugin read: at the end it holds the last
// plugin's lists, and with no plugins it is untouched.
//
// A plugin that cannot be read raises its FileError at its turn (a plugin that
// carries an error raises that) and ends the run there, unless the hook
// `skipFailed` skips it: the later plugins are not merged, nor read past those
// already begun, and the master file is not written. `master` then holds the
// merges done so far, `pluginLists` the array made for the failing plugin. A
// skipped plugin merges nothing and leaves `pluginLists` as it was. Once the
// master file is written, the merged lists pass to its read-back (see
// MasterSession::Write): should that fail, `master` is left empty.
//
// The master file is locked exclusively for the whole run (see MasterSession::Hold):
// one changed since the session read it is refused before any plugin is read,
// and one replaced or removed during the run is not written. Among the plugins
// the master itself is read as the file holds it before the run.
AutoMergeCounts MergeAllPlugins(MasterSession& session, std::unique_ptr<CLeveledListArray>& master,
                                const LoadOrderPlugins& plugins, std::unique_ptr<CLeveledListArray>& pluginLists,
                                const AutoMergeOptions& options = {});

// The same for the plugins of `dataFolder` that the INI file names (see PluginsInFolder).
AutoMergeCounts MergeAllPlugins(MasterSession& session, std::unique_ptr<CLeveledListArray>& master,
                                const std::string& dataFolder, const std::vector<std::string>& names,
                                std::unique_ptr<CLeveledListArray>& pluginLists, const AutoMergeOptions& options = {});

} // namespace quenbrook
