#pragma once

#include <string>
#include <span>
#include <vector>

namespace quenbrook {

// The library folders that Steam's libraryfolders.vdf lists ("path" entries, or
// numbered entries in older files), from its lines, in file order, with the
// file's escapes decoded.
std::vector<std::string> LibraryFoldersFromVdf(std::span<const std::string> lines);

// Steam's library folders for the user whose home is `home`: the usual places of a
// Steam installation (native, Flatpak, Snap) and the libraries each lists, every
// existing folder once, in that order.
std::vector<std::string> SteamLibraryFolders(const std::string& home);

// The places SteamLibraryFolders looks for Steam, for messages.
std::vector<std::string> SteamRoots(const std::string& home);

} // namespace quenbrook
