#pragma once

#include "lists/LeveledListArray.h"
#include "plugin/Format.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace quenbrook {

// The most bytes a record of less than 64 KiB of data takes. A window carries
// at most this over to the next, unless it stops before a larger list record.
constexpr std::size_t kLargestSmallRecord = Format::kRecordHeaderSize + Format::kLargestSmallData;

// Appends to `out`, in order, every c in [begin, end) where b[c, c + 4) is
// "LEVC" or "LEVI", the only bytes that can start a list record. Reads b up to
// end + 2. Searches with the fastest way this processor has.
void FindCandidates(const std::uint8_t* b, std::size_t begin, std::size_t end, std::vector<std::size_t>& out);

// The ways of that search, each finding the same places: byte by byte (16 at
// a time where the build has SSE2), and with the processor's AVX2 or AVX-512
// vectors.
enum class CandidateSearch { Portable, Avx2, Avx512 };
// Whether this processor, and this build, can search that way.
bool CanRun(CandidateSearch search);
CandidateSearch FastestCandidateSearch();
// As FindCandidates, that way; raises std::logic_error where it cannot run.
void FindCandidates(const std::uint8_t* b, std::size_t begin, std::size_t end, std::vector<std::size_t>& out,
                    CandidateSearch search);

// What a scan does with each list record it finds, in file order: the
// record's data and whether it is a creature list.
using ListFound = std::function<void(std::span<const std::uint8_t> data, bool creature)>;

// Adds to `lists` the list of each record found that holds one (see ParseListRecord).
ListFound AddTo(CLeveledListArray& lists);

// Where a window's scan stopped: the next window starts with the bytes from
// `resume` and needs `need` of them to get past the record there (0: any
// number will do), at most kLargestSmallRecord for a record of less than
// 64 KiB of data, at most the rest of the file for a larger list record. With
// fewer, the scan stops there again or finds that the bytes are no record.
struct WindowEnd
{
    std::size_t resume;
    std::uint64_t need;
};

// Scans b[0, n) for list records, telling `found` of each; `candidates` holds,
// in order, every c with c + 4 <= n that FindCandidates gives; `beyond` is how
// many bytes of the file follow b[n - 1]. When there are any, it stops before
// a record that does not lie wholly in b and says where to go on. Reads
// nothing outside b.
//
// The scan decides for each candidate whether stepping letter by letter would
// come to it; what it finds is exactly what that stepping finds, however the
// file is split into windows.
WindowEnd ScanWindow(const std::uint8_t* b, std::size_t n, std::uint64_t beyond,
                     std::span<const std::size_t> candidates, const ListFound& found);

// The scan of a file's bytes for list records, appending what it finds.
// Reads nothing outside `bytes`.
void ScanLists(std::span<const std::uint8_t> bytes, CLeveledListArray& lists);

} // namespace quenbrook
