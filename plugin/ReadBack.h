#pragma once

#include "lists/LeveledListArray.h"

namespace quenbrook {

class InputFile;

// The lists of a file just written from `written`, read from the file as
// ReadPlugin reads it. Where the file holds a list exactly as `written` has it
// at the same place, the list handed back is `written`'s own with its marks
// cleared, which is what reading it makes, so that a large master is not held
// twice; any other list is the one read. Raises FileError when the file cannot
// be read.
CLeveledListArray ReadBack(CLeveledListArray written, InputFile file);

} // namespace quenbrook
