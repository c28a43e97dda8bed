#pragma once

#include "lists/LeveledListArray.h"

namespace quenbrook {

class InputFile;

// The lists of a file just written from `written`, read from the file as
// ReadPlugin reads it. Where the file holds, at the same place, the record
// exactly as writing a list of `written` makes it, and reading that record
// gives the list back, the list handed back is `written`'s own with its marks
// cleared, so that a large master is neither parsed nor held twice; any other
// list is the one read. Raises FileError when the file cannot
// be read.
CLeveledListArray ReadBack(CLeveledListArray written, InputFile file);

} // namespace quenbrook
