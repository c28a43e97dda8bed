#pragma once

#include <span>
#include <string>
#include <vector>

namespace quenbrook {

// The plugins (".esp") the game loads, from the lines of its INI file: the names
// of the "GameFile" lines that follow each "[Game Files]" line, in file order,
// duplicates kept. A name is everything after the line's first "=" (the whole
// line when it has none), untrimmed. All tests are case-sensitive; a run ends at
// the first line without "GameFile", and that line is not tested further.
std::vector<std::string> ScanGameFiles(std::span<const std::string> lines);

// The plugins that the INI file names, in its order. Raises FileError when it cannot be read.
std::vector<std::string> ReadLoadedPlugins(const std::string& iniPath);

} // namespace quenbrook
