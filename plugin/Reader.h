#pragma once

#include "lists/LeveledListArray.h"

#include <string>

// Appends every leveled list found in the file, in file order. Raises FileError
// when the file cannot be read.
void ReadPlugin(CLeveledListArray& lists, const std::string& path);
