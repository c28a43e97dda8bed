#include "LeveledList.h"

#include <algorithm>


void CLeveledList::AppendEntry(std::int32_t level, std::string id)
{
    m_entries.push_back(LeveledEntry{level, std::move(id), 0});
}

std::vector<LeveledEntry>::iterator CLeveledList::FirstAbove(std::int32_t level)
{
    // In front of the first strictly greater level, so equal levels keep arrival order.
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const LeveledEntry& e) { return e.m_nLevel > level; });
}

void CLeveledList::InsertByLevel(LeveledEntry& entry)
{
    entry.m_bAdded = 1;
    m_entries.insert(FirstAbove(entry.m_nLevel), entry);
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
    // Only entries that were here before this run count as present (the ones it
    // inserts carry the mark 1), so every test can be made before the first
    // insertion. Repeats within the source are therefore all taken when the
    // destination had none of them.
    //
    // The levels stand side by side, so that the search runs over them in
    // blocks and compares ids only where the level matches.
    const std::size_t n = m_entries.size();
    std::vector<std::int32_t> levels(n);
    for (std::size_t i = 0; i < n; ++i)
        levels[i] = m_entries[i].m_nLevel;
    auto present = [&](const LeveledEntry& candidate) {
        for (std::size_t i = 0; i < n; ++i)
            if (levels[i] == candidate.m_nLevel && m_entries[i].m_strId == candidate.m_strId)
                return true;
        return false;
    };
    std::vector<const LeveledEntry*> missing;
    for (const LeveledEntry& candidate : source.m_entries)
        if (!present(candidate))
            missing.push_back(&candidate);
    if (missing.empty())
        return;

    // Inserting one by one in front of the first greater level puts each new
    // entry in the gap before the first old entry of a greater level; within
    // a gap the new entries end up ordered by level, ties in source order.
    // That first greater old entry is found by a binary search over the
    // running maximum of the old levels, which never decreases.
    std::vector<std::int32_t> runningMax(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        runningMax[i] = i ? std::max(runningMax[i - 1], m_entries[i].m_nLevel) : m_entries[i].m_nLevel;
    struct Placed
    {
        std::size_t gap;
        const LeveledEntry* entry;
    };
    std::vector<Placed> placed;
    placed.reserve(missing.size());
    for (const LeveledEntry* e : missing) {
        auto gap = std::upper_bound(runningMax.begin(), runningMax.end(), e->m_nLevel) - runningMax.begin();
        placed.push_back({static_cast<std::size_t>(gap), e});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.gap != b.gap ? a.gap < b.gap : a.entry->m_nLevel < b.entry->m_nLevel;
    });

    std::vector<LeveledEntry> merged;
    merged.reserve(m_entries.size() + placed.size());
    auto next = placed.begin();
    for (std::size_t i = 0; i <= m_entries.size(); ++i) {
        for (; next != placed.end() && next->gap == i; ++next)
            merged.push_back(LeveledEntry{next->entry->m_nLevel, next->entry->m_strId, 1});
        if (i < m_entries.size())
            merged.push_back(std::move(m_entries[i]));
    }
    m_entries = std::move(merged);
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
