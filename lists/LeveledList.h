#pragma once

#include "lists/LeveledEntry.h"

#include <cstdint>
#include <string>
#include <vector>

class CLeveledList
{
public:
    std::vector<LeveledEntry> m_entries;
    std::string m_strName;
    std::int32_t m_bCreature = 0;
    std::int32_t m_bEachItem = 0;
    std::int32_t m_bAllLevels = 0;
    std::int32_t m_nChanceNone = 0;

    void AppendEntry(std::int32_t level, std::string id);
    void InsertByLevel(LeveledEntry& entry);
    void CopyFrom(const CLeveledList& source);
    void MergeFrom(const CLeveledList& source);

    std::int32_t GetCount() const;
    // -1 and empty text past the last entry; negative indexes are treated alike.
    std::int32_t GetLevel(std::int32_t index) const;
    std::string GetId(std::int32_t index) const;

private:
    std::vector<LeveledEntry>::iterator FirstAbove(std::int32_t level);
};
