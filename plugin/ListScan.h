#pragma once

#include "lists/LeveledListArray.h"
#include "plugin/Format.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quenbrook {

// The most bytes a record may need: its header and the largest data. A window
// never has to carry more than this over to the next.
constexpr std::size_t kLargestRecord = Format::kRecordHeaderSize + 0xFFFF;

// Appends to `out`, in order, every c in [begin, end) where b[c, c + 4) is
// "LEVC" or "LEVI", the only bytes that can start a list record. Reads b up to
// end + 2.
void FindCandidates(const std::uint8_t* b, std::size_t begin, std::size_t end, std::vector<std::size_t>& out);

// Scans b[0, n) for list records, appending what it finds; `candidates` holds,
// in order, every c with c + 4 <= n that FindCandidates gives. When the bytes
// beyond n are still to come (`atEnd` false) it stops before a record that does
// not lie wholly in b and returns where to go on: the bytes from there, shorter
// than kLargestRecord, start the next window. Reads nothing outside b.
//
// The scan decides for each candidate whether stepping letter by letter would
// come to it; what it finds is exactly what that stepping finds, however the
// file is split into windows.
std::size_t ScanWindow(const std::uint8_t* b, std::size_t n, bool atEnd, std::span<const std::size_t> candidates,
                       CLeveledListArray& lists);

// The scan of a file's bytes for list records, appending what it finds.
// Reads nothing outside `bytes`.
void ScanLists(std::span<const std::uint8_t> bytes, CLeveledListArray& lists);

} // namespace quenbrook
