#include "LeveledList.h"

#include <algorithm>

void CLeveledList::AppendEntry(std::int32_t level, std::string id)
{
    m_entries.push_back(LeveledEntry{level, std::move(id), 0});
}

void CLeveledList::InsertByLevel(LeveledEntry& entry)
{
    entry.m_bAdded = 1;
    // In front of the first strictly greater level, so equal levels keep arrival order.
    auto at = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const LeveledEntry& e) { return e.m_nLevel > entry.m_nLevel; });
    m_entries.insert(at, entry);
}

void CLeveledList::CopyFrom(const CLeveledList& source)
{
    m_bAllLevels = source.m_bAllLevels;
    m_bEachItem = source.m_bEachItem;
    m_nChanceNone = source.m_nChanceNone;
    m_bCreature = source.m_bCreature;
    m_strName = source.m_strName;
    m_entries.insert(m_entries.end(), source.m_entries.begin(), source.m_entries.end());
}

void CLeveledList::MergeFrom(const CLeveledList& source)
{
    for (LeveledEntry& e : m_entries)
        e.m_bAdded = 0;
    for (const LeveledEntry& candidate : source.m_entries) {
        // Only entries that were here before this run count as present, so repeats
        // within the source are all taken when the destination had none of them.
        bool present = std::any_of(m_entries.begin(), m_entries.end(), [&](const LeveledEntry& f) {
            return f.m_bAdded == 0 && f.m_nLevel == candidate.m_nLevel && f.m_strId == candidate.m_strId;
        });
        if (!present) {
            LeveledEntry copy{candidate.m_nLevel, candidate.m_strId, 0};
            InsertByLevel(copy);
        }
    }
}

std::int32_t CLeveledList::GetCount() const
{
    return static_cast<std::int32_t>(m_entries.size());
}

std::int32_t CLeveledList::GetLevel(std::int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return -1;
    return m_entries[static_cast<std::size_t>(index)].m_nLevel;
}

std::string CLeveledList::GetId(std::int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return m_entries[static_cast<std::size_t>(index)].m_strId;
}
