#pragma once

#include <string>

namespace quenbrook {

// The file of a plugin that the INI file names, in the plugin folder: found
// whatever its case or code page on disk, else the folder and the name as they
// stand, so that reading it reports that path as not found. Names come from a
// file anyone may edit, so one that would lead outside the folder (a path
// separator, a drive, "..", or a NUL that would cut the path short) is refused
// with a FileError naming it.
std::string PluginPath(const std::string& dataFolder, const std::string& name);

} // namespace quenbrook
