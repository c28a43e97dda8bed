#pragma once

#include "gamesearch/LoadOrder.h"

#include <string>
#include <vector>

namespace quenbrook {

// The file of a plugin that the INI file names, in the plugin folder: found
// whatever its case or code page on disk, else the folder and the name as they
// stand, so that reading it reports that path as not found. Names come from a
// file anyone may edit, so one that would lead outside the folder (a path
// separator, a drive, "..", or a NUL that would cut the path short) is refused
// with a FileError naming it.
std::string PluginPath(const std::string& dataFolder, const std::string& name);

class FolderListing;
// The same with the folder's entries listed beforehand (see FolderListing).
std::string PluginPath(const std::string& dataFolder, const std::string& name, const FolderListing& listing);

// The plugins the INI file names, each with its file in the plugin folder; a
// name refused carries its error, to be raised at its turn. Many names are
// looked up in one listing of the folder.
LoadOrderPlugins PluginsInFolder(const std::string& dataFolder, const std::vector<std::string>& names);

} // namespace quenbrook
