/*
 * Condenses an array's list names and kinds into a bitmap: the constructor sets one bit per list,
 * chosen by the low bits of its hash, and MayHold tests the bit that the same hash picks.
 */
#include "lists/ListNameFilter.h"

#include "lists/FirstListIndex.h"
#include "lists/LeveledListArray.h"

#include <algorithm>
#include <bit>

namespace quenbrook {

namespace {

// Slots for each list: one in 32 of the others' names is taken for one of them.
constexpr std::size_t kSlotsPerList = 32;
constexpr std::size_t kWordBits = 64;

} // namespace

ListNameFilter::ListNameFilter(const CLeveledListArray& lists)
{
    // A power of two, so that the mask can pick a slot: 3 lists ask for 96 and get 128, in two
    // words. An empty array still gets one word, so MayHold has one to read.
    const std::size_t slots =
        std::bit_ceil(std::max<std::size_t>(kWordBits, static_cast<std::size_t>(lists.GetCount()) * kSlotsPerList));
    m_mask = static_cast<std::uint32_t>(slots - 1);
    m_bits.assign(slots / kWordBits, 0);
    for (std::int32_t i = 0; i < lists.GetCount(); ++i) {
        const CLeveledList& list = *lists.GetAt(i);
        const std::uint32_t place = FirstListIndex::Hash(list.m_strName, list.m_bCreature) & m_mask;
        m_bits[place / kWordBits] |= std::uint64_t{1} << (place % kWordBits);
    }
}

bool ListNameFilter::MayHold(std::string_view name, std::int32_t creature) const
{
    const std::uint32_t place = FirstListIndex::Hash(name, creature) & m_mask;
    return (m_bits[place / kWordBits] >> (place % kWordBits)) & 1;
}

} // namespace quenbrook
