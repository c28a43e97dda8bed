#pragma once

#include "lists/LeveledListArray.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace quenbrook {

struct RecordBlocking
{
    // Worker threads, a few at most; by default as many as the bytes make
    // worthwhile (see WorkerCount); with 0 the calling thread builds each
    // block at its turn.
    std::optional<unsigned> threads;
    // A block ends with the first record that brings it to this many bytes.
    std::uint64_t blockBytes = std::uint64_t{1} << 20;
};

// The records of every list, in array order, in blocks of whole records,
// which `take` gets one after another on the calling thread, while worker
// threads build the blocks ahead. When `take` raises, the workers are stopped
// and the error goes on.
void BuildRecordBlocks(const CLeveledListArray& lists, const RecordBlocking& how,
                       const std::function<void(std::span<const std::uint8_t> block)>& take);

} // namespace quenbrook
