#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class CLeveledListArray;

namespace quenbrook {

// The names and kinds of an array's lists as it was when made, answering
// only whether a list may be among them: a no is sure, a yes is likely. Made
// of one bit per slot, a few slots per list, it is read by many threads at
// once while the array itself changes.
class ListNameFilter
{
public:
    explicit ListNameFilter(const CLeveledListArray& lists);

    bool MayHold(std::string_view name, std::int32_t creature) const;

private:
    std::vector<std::uint64_t> m_bits;
    std::uint32_t m_mask = 0;  // of the slots' places, their count less one
};

} // namespace quenbrook
