#pragma once

#include "lists/LeveledListArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quenbrook {

// What of a list a walk through many of them reads.
enum class ListParts { ListsAlone, Levels, LevelsAndIds };

// Every cache line of the bytes, up to 1 KiB: by then the processor's own
// prefetching has caught on.
inline void PrefetchBytes(const char* at, std::ptrdiff_t size)
{
    constexpr std::ptrdiff_t kLine = 64;
    constexpr std::ptrdiff_t kMost = 16 * kLine;
    for (std::ptrdiff_t offset = 0; offset < std::min(size, kMost); offset += kLine)
        __builtin_prefetch(at + offset);
}

// The lists of a large master lie scattered in memory, each in a few pieces,
// so that a walk through them mostly waits for memory: one that calls this
// for each list `i` of [i, end) asks early for the lists it comes to next.
inline void PrefetchAhead(const CLeveledListArray& lists, std::size_t i, std::size_t end, ListParts parts)
{
    constexpr std::size_t kListsAhead = 32;
    constexpr std::size_t kEntriesAhead = 16;
    if (i + kListsAhead < end)
        PrefetchBytes(reinterpret_cast<const char*>(lists.GetAt(static_cast<std::int32_t>(i + kListsAhead))),
                      sizeof(CLeveledList));
    if (parts == ListParts::ListsAlone || i + kEntriesAhead >= end)
        return;
    const CLeveledList& list = *lists.GetAt(static_cast<std::int32_t>(i + kEntriesAhead));
    // A name too long to be held within the list lies apart from it.
    if (parts == ListParts::LevelsAndIds)
        __builtin_prefetch(list.m_strName.data());
    const LeveledEntries& entries = list.m_entries;
    if (entries.empty())
        return;
    const auto* levels = reinterpret_cast<const char*>(&entries[0].m_nLevel);
    PrefetchBytes(levels, reinterpret_cast<const char*>(&entries[entries.size() - 1].m_nLevel) + 1 - levels);
    if (parts == ListParts::LevelsAndIds)
        PrefetchBytes(entries.Text().data(), entries.Text().size());
}

} // namespace quenbrook
