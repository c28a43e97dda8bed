#pragma once

#include "lists/LeveledListArray.h"

#include <cstddef>
#include <cstdint>

namespace quenbrook {

// What of a list a walk through many of them reads.
enum class ListParts { Levels, LevelsAndIds };

// The lists of a large master lie scattered in memory, each in a few pieces,
// so that a walk through them mostly waits for memory: one that calls this
// for each list `i` of [i, end) asks early for the lists it comes to next.
inline void PrefetchAhead(const CLeveledListArray& lists, std::size_t i, std::size_t end, ListParts parts)
{
    constexpr std::size_t kListsAhead = 32;
    constexpr std::size_t kEntriesAhead = 16;
    if (i + kListsAhead < end)
        __builtin_prefetch(lists.GetAt(static_cast<std::int32_t>(i + kListsAhead)));
    if (i + kEntriesAhead >= end)
        return;
    const LeveledEntries& entries = lists.GetAt(static_cast<std::int32_t>(i + kEntriesAhead))->m_entries;
    if (entries.empty())
        return;
    __builtin_prefetch(&entries[0].m_nLevel);
    __builtin_prefetch(&entries[entries.size() - 1].m_nLevel);
    if (parts == ListParts::LevelsAndIds)
        __builtin_prefetch(entries.Text().data());
}

} // namespace quenbrook
