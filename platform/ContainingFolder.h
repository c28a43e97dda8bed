#pragma once

#include <string>

namespace quenbrook {

// The folder that holds `path`: its parent, or "." for a bare name.
std::string FolderOf(const std::string& path);

// Flushes the folder that holds `path` to disk, so that a name made, renamed or
// removed in it survives a crash. Best effort.
void SyncFolderOf(const std::string& path);

} // namespace quenbrook
