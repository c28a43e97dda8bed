#include "LeveledList.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace {

struct EntryKey
{
    std::int32_t level;
    std::string_view id;
    bool operator==(const EntryKey&) const = default;
};

struct EntryKeyHash
{
    std::size_t operator()(const EntryKey& k) const
    {
        return std::hash<std::string_view>{}(k.id) ^ (static_cast<std::size_t>(k.level) * 0x9E3779B97F4A7C15ull);
    }
};

// Below this many comparisons a scan beats building a hash set.
constexpr std::size_t kScanLimit = 4096;

} // namespace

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
    std::vector<const LeveledEntry*> missing;
    if (m_entries.size() * source.m_entries.size() <= kScanLimit) {
        for (const LeveledEntry& candidate : source.m_entries) {
            bool present = std::any_of(m_entries.begin(), m_entries.end(), [&](const LeveledEntry& f) {
                return f.m_nLevel == candidate.m_nLevel && f.m_strId == candidate.m_strId;
            });
            if (!present)
                missing.push_back(&candidate);
        }
    } else {
        std::unordered_set<EntryKey, EntryKeyHash> present;
        present.reserve(m_entries.size());
        for (const LeveledEntry& f : m_entries)
            present.insert({f.m_nLevel, f.m_strId});
        for (const LeveledEntry& candidate : source.m_entries)
            if (!present.contains({candidate.m_nLevel, candidate.m_strId}))
                missing.push_back(&candidate);
    }
    m_entries.reserve(m_entries.size() + missing.size());
    for (const LeveledEntry* e : missing)
        m_entries.insert(FirstAbove(e->m_nLevel), LeveledEntry{e->m_nLevel, e->m_strId, 1});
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
