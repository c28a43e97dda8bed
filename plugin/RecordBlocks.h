#pragma once

#include "lists/LeveledListArray.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace quenbrook {

// The records of every list, in array order, in blocks of whole records of
// about 1 MiB each, which `take` gets one after another on the calling thread.
// Worker threads build the blocks ahead, a few at most; by default as many as
// the bytes make worthwhile (see WorkerCount), with 0 the calling thread
// builds each at its turn.
void BuildRecordBlocks(const CLeveledListArray& lists, std::optional<unsigned> threads,
                       const std::function<void(std::span<const std::uint8_t> block)>& take);

} // namespace quenbrook
