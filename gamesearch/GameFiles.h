#pragma once

#include <string>

namespace quenbrook {

// Where the game keeps what the automatic merge reads: its INI file and its
// plugin folder. Both are found whatever their case on disk; one that is missing
// keeps its usual name, so that reading it names the file that was looked for.
struct GameFiles
{
    std::string iniPath;     // Morrowind.ini
    std::string dataFolder;  // Data Files, beside the INI file
};

// The INI file and "Data Files" inside the game folder.
GameFiles GameFilesInFolder(const std::string& gameFolder);

// That INI file, with "Data Files" beside it.
GameFiles GameFilesBesideIni(const std::string& iniPath);

} // namespace quenbrook
