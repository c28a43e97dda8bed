#pragma once

#include "lists/LeveledListArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quenbrook {

class InputFile;
struct RecordPlaces;

// The lists of a file just written from `written`, read from the file as
// ReadPlugin reads it. Where the file holds, at the same place, the record
// exactly as writing a list of `written` makes it, and reading that record
// gives the list back, the list handed back is `written`'s own with its marks
// cleared, so that a large master is neither parsed nor held twice; any other
// list is the one read. Raises FileError when the file cannot
// be read.
CLeveledListArray ReadBack(CLeveledListArray written, InputFile file);

// The same in two steps: the file read while `written` stays as it is (and
// may be read on another thread meanwhile), then the lists handed back.
class WrittenFileLists
{
public:
    WrittenFileLists(const CLeveledListArray& written, InputFile file);
    // The same, with the places where the write put the records and what it
    // found reading them would give.
    WrittenFileLists(const CLeveledListArray& written, InputFile file, const RecordPlaces& places);
    // `written` must be the array read against, unchanged since.
    CLeveledListArray Take(CLeveledListArray written) &&;

private:
    // The file's lists in order; null where it is `written`'s own of that place.
    std::vector<std::unique_ptr<CLeveledList>> m_read;
    // Every list the file holds is `written`'s own, at its place: then m_read
    // is left empty rather than filled with a null for each.
    bool m_allWritten = false;
    // Whether each list of `written` has marks.
    std::vector<std::uint8_t> m_marked;
};

} // namespace quenbrook
