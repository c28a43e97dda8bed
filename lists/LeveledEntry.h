#pragma once

#include <cstdint>
#include <string>
#include <utility>

// One entry of a leveled list, as a value of its own (a list keeps its entries
// compactly, see LeveledEntries). Ids are 8-bit text compared byte for byte.
struct LeveledEntry
{
    LeveledEntry() = default;
    LeveledEntry(std::int32_t level, std::string id, std::int32_t added = 0)
        : m_nLevel(level), m_strId(std::move(id)), m_bAdded(added)
    {
    }

    std::int32_t m_nLevel = 0;
    std::string m_strId;
    // 1 while the running merge inserted this entry; only that merge reads it.
    std::int32_t m_bAdded = 0;
};
