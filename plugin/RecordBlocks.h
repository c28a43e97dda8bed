#pragma once

#include "lists/LeveledListArray.h"
#include "plugin/BytesDigest.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace quenbrook {

struct RecordBlocking
{
    // Worker threads building beside the calling thread, a few at most; by
    // default as many as the bytes make worthwhile (see HelperCount); with 0
    // the calling thread builds each block itself. Blocks taken in order are
    // built on the calling thread alone.
    std::optional<unsigned> threads;
    // A block ends with the first record that brings it to this many bytes.
    // Each block costs its builder a write and a turn at the file: a master of
    // 66 MB in blocks of 2 MB was built, written and flushed about 2 ms sooner
    // than in blocks of 1 MB, in blocks of 256 KB 6 ms later; in blocks of
    // 4 MB or more its last blocks came late to the disk.
    std::uint64_t blockBytes = std::uint64_t{2} << 20;
    // Whether a list that its record cannot hold (see WhyNotStorable) stops
    // the build, raising UnstorableList, before its block is taken: its
    // levels, for records placed beforehand (the rest is for the one who
    // placed them to see to), everything, for records placed as they are built.
    bool refuseUnstorable = false;
    // Whether the records' places get the digest of each block (see RecordPlaces).
    bool digests = false;
};

// A list cannot be stored; which one is not told.
struct UnstorableList : std::exception
{
    const char* what() const noexcept override { return "a list cannot be stored"; }
};

// Where a block of records lies, counted as RecordPlaces counts, and the
// digest of its bytes.
struct BlockDigest
{
    std::uint64_t at = 0;
    std::uint64_t size = 0;
    BytesDigest digest;
};

// Where the records of an array's lists lie one after another, and what
// reading them back gives; found once, before they are built.
struct RecordPlaces
{
    // Where each list's record begins, counted from the first record's start,
    // and last where they end: one more than there are lists.
    std::vector<std::uint64_t> starts{0};
    // For each list, set as its record is built: whether reading the record
    // gives the list back, marks aside (see ReadGivesBack).
    std::vector<std::uint8_t> readBack;
    // For each list, set alike: whether any of its entries carries a mark.
    std::vector<std::uint8_t> marked;
    // For each block built, when the build is asked for them, in no set
    // order: the digest of its bytes, taken while they were at hand, against
    // which a read-back checks the file's bytes without building them again.
    std::vector<BlockDigest> digests;
};

// Whether any entry of the list carries a mark.
bool HasMarks(const CLeveledList& list);

// The places of the lists' records; what reading them gives is not yet known.
RecordPlaces PlaceRecords(const CLeveledListArray& lists);

// The records of every list, in array order, in blocks of whole records,
// which `take` gets one after another, built on the calling thread. When
// `take` raises, nothing more is built and the error goes on.
void BuildRecordBlocks(const CLeveledListArray& lists, const RecordBlocking& how,
                       const std::function<void(std::span<const std::uint8_t> block)>& take);
// The same for records placed beforehand (by PlaceRecords, or a check that
// places them alike, of these very lists), for which it notes what reading
// each gives and which have marks.
void BuildRecordBlocks(const CLeveledListArray& lists, RecordPlaces& places, const RecordBlocking& how,
                       const std::function<void(std::span<const std::uint8_t> block)>& take);

// The same, for a `take` that puts each block at its place: it gets them one
// at a time, each from the thread that built it as soon as it is built, in
// no set order, with where it begins (counted as `places` counts). The
// calling thread builds too, beside the worker threads that `how` asks for
// (by default as many as the bytes make worthwhile, a few at most). When
// `take` raises, it is called no more, and the error goes on.
void BuildRecordBlocksUnordered(const CLeveledListArray& lists, RecordPlaces& places, const RecordBlocking& how,
                                const std::function<void(std::uint64_t at, std::span<const std::uint8_t> block)>& take);
// The same for records not placed beforehand: `places` gets their places, and
// what reading each gives, as the blocks are built, each thread finding the
// places of the next block's records as it takes it, which brings those lists
// into its cache for the building. The blocks are those of the records placed
// beforehand.
void BuildRecordBlocksPlacing(const CLeveledListArray& lists, RecordPlaces& places, const RecordBlocking& how,
                              const std::function<void(std::uint64_t at, std::span<const std::uint8_t> block)>& take);

} // namespace quenbrook
