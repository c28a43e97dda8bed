#pragma once

#include <cstdint>
#include <string>
#include <utility>

// One entry of a leveled list. Ids are 8-bit text compared byte for byte.
struct LeveledEntry
{
    LeveledEntry() = default;
    LeveledEntry(std::int32_t level, std::string id, std::int32_t added = 0)
        : m_strId(std::move(id)), m_nLevel(level), m_bAdded(added)
    {
    }

    // The id first, so that both numbers share its last 8 bytes' neighbourhood:
    // 40 bytes an entry instead of 48, less memory for every merge to walk.
    std::string m_strId;
    std::int32_t m_nLevel = 0;
    // 1 while the running merge inserted this entry; only that merge reads it.
    std::int32_t m_bAdded = 0;
};
