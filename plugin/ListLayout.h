#pragma once

#include <cstddef>
#include <cstdint>

namespace quenbrook {

// Whether a list record's data is laid out exactly as the writer lays it out:
// "NAME" (the name, ending in its only NUL), "DATA" of 4, "NNAM" of 1, "INDX"
// of 4, then as many pairs of an id ("INAM" or "CNAM", ending in its only NUL)
// and "INTV" of 2 as the count says, each subrecord within the data and the
// last ending at its end. Data laid out so reads the same by its subrecords'
// sizes as by the fixed places the reader takes the fields from.
enum class ListLayout
{
    Mismatch,   // not so laid out
    Matches,
    NeedsMore,  // the bytes given are so far, the rest are needed to decide
};

// Checks the first `have` bytes of record data that is `size` bytes long
// (`have` <= `size`). Reads nothing at or beyond data + have.
ListLayout CheckListLayout(const std::uint8_t* data, std::size_t have, std::uint64_t size);

} // namespace quenbrook
