#pragma once

#include <cstdint>
#include <string>

// One entry of a leveled list. Ids are 8-bit text compared byte for byte.
struct LeveledEntry
{
    std::int32_t m_nLevel = 0;
    std::string m_strId;
    // 1 while the running merge inserted this entry; only that merge reads it.
    std::int32_t m_bAdded = 0;
};
