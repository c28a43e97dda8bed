#pragma once

#include <string>

// Flushes the folder that holds `path` to disk, so that a name made, renamed or
// removed in it survives a crash. Best effort.
void SyncFolderOf(const std::string& path);
