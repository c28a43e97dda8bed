#pragma once

#include "lists/LeveledEntries.h"
#include "lists/LeveledEntry.h"

#include <cstdint>
#include <string>
#include <string_view>

class CLeveledList
{
public:
    quenbrook::LeveledEntries m_entries;
    std::string m_strName;
    std::int32_t m_bCreature = 0;
    std::int32_t m_bEachItem = 0;
    std::int32_t m_bAllLevels = 0;
    std::int32_t m_nChanceNone = 0;

    void AppendEntry(std::int32_t level, std::string_view id);
    void InsertByLevel(LeveledEntry& entry);
    void CopyFrom(const CLeveledList& source);
    void MergeFrom(const CLeveledList& source);

    std::int32_t GetCount() const;
    // -1 and empty text past the last entry; negative indexes are treated alike.
    std::int32_t GetLevel(std::int32_t index) const;
    std::string GetId(std::int32_t index) const;

private:
    std::size_t FirstAbove(std::int32_t level) const;
};
