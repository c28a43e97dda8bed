#pragma once

#include "lists/LeveledListArray.h"

#include <string>

namespace quenbrook {
class InputFile;
}

// Appends every leveled list found in the file, in file order. Raises FileError
// when the file cannot be read.
void ReadPlugin(CLeveledListArray& lists, const std::string& path);

namespace quenbrook {

// As ReadPlugin, from a file opened already.
void ReadPluginFile(CLeveledListArray& lists, InputFile file);

} // namespace quenbrook
