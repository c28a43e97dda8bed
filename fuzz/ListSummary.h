#pragma once

#include "lists/LeveledListArray.h"

#include <string>

// Everything a list holds, as text, so that two arrays can be compared.
inline std::string Summary(const CLeveledList& list)
{
    std::string s = std::to_string(list.m_bCreature) + std::to_string(list.m_bEachItem) +
                    std::to_string(list.m_bAllLevels) + " " + std::to_string(list.m_nChanceNone) + " " +
                    std::to_string(list.m_strName.size()) + ":" + list.m_strName;
    for (const auto& e : list.m_entries)
        s += " " + std::to_string(e.m_nLevel) + "/" + std::to_string(e.m_strId.size()) + ":" + std::string(e.m_strId);
    return s;
}

inline std::string Summary(const CLeveledListArray& lists)
{
    std::string s;
    for (std::int32_t i = 0; i < lists.GetCount(); ++i)
        s += Summary(*lists.GetAt(i)) + "\n";
    return s;
}
