#include "lists/LeveledList.h"

#include "lists/Words.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>


void CLeveledList::AppendEntry(std::int32_t level, std::string_view id)
{
    m_entries.push_back(level, id, 0);
}

std::size_t CLeveledList::FirstAbove(std::int32_t level) const
{
    // In front of the first strictly greater level, so equal levels keep arrival order.
    std::size_t i = 0;
    while (i < m_entries.size() && m_entries.Level(i) <= level)
        ++i;
    return i;
}

void CLeveledList::InsertByLevel(LeveledEntry& entry)
{
    entry.m_bAdded = 1;
    m_entries.insert(FirstAbove(entry.m_nLevel), entry.m_nLevel, entry.m_strId, 1);
}

void CLeveledList::CopyFrom(const CLeveledList& source)
{
    m_bAllLevels = source.m_bAllLevels;
    m_bEachItem = source.m_bEachItem;
    m_nChanceNone = source.m_nChanceNone;
    m_bCreature = source.m_bCreature;
    m_strName = source.m_strName;
    m_entries.append(source.m_entries);
}

namespace {

// Up to this many, a plain pass beats building anything to search.
constexpr std::size_t kShortList = 32;

std::uint64_t Word(const char* at) { return quenbrook::LoadWord<std::uint64_t>(at); }

// Ids are compared for every entry of every merge, and most are short: those
// of 8 to 16 bytes by two words that overlap, without a call. Ids of a game
// mostly share their beginnings, so the end is looked at first.
bool SameId(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    if (n < 8)
        return std::memcmp(a.data(), b.data(), n) == 0;
    if (Word(a.data() + n - 8) != Word(b.data() + n - 8))
        return false;
    return n <= 16 ? Word(a.data()) == Word(b.data()) : std::memcmp(a.data(), b.data(), n - 8) == 0;
}

} // namespace

void CLeveledList::MergeFrom(const CLeveledList& source)
{
    // A merge runs for every list of every plugin: its scratch space is kept.
    thread_local std::vector<std::int32_t> levels;
    thread_local std::vector<std::int32_t> runningMax;
    struct Placed
    {
        std::size_t gap;
        std::int32_t level;
        std::size_t entry;  // in the source
    };
    thread_local std::vector<Placed> placed;
    thread_local std::vector<std::pair<std::int32_t, std::size_t>> byLevel;  // level, index

    // The levels stand side by side, so that the searches run over them and
    // compare ids only where the level matches.
    quenbrook::LeveledEntries::Slot* slots = m_entries.Slots();
    const std::size_t n = m_entries.size();
    levels.resize(n);
    bool sorted = true;
    for (std::size_t i = 0; i < n; ++i) {
        slots[i].added = 0;
        levels[i] = slots[i].level;
        sorted = sorted && (i == 0 || levels[i - 1] <= levels[i]);
    }

    // Inserting one by one in front of the first greater level puts each new
    // entry in the gap before the first old entry of a greater level; within
    // a gap the new entries end up ordered by level, ties in source order.
    // That first greater old entry is found by a binary search over the
    // running maximum of the old levels, which never decreases; in a list
    // ordered by level, as lists mostly are, that is the levels themselves.
    const std::vector<std::int32_t>* ascending = &levels;
    if (!sorted) {
        runningMax.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            runningMax[i] = i ? std::max(runningMax[i - 1], levels[i]) : levels[i];
        ascending = &runningMax;
    }
    // A long list out of order is searched through its entries sorted by level.
    const bool indexed = !sorted && n > kShortList;
    if (indexed) {
        byLevel.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            byLevel[i] = {levels[i], i};
        std::sort(byLevel.begin(), byLevel.end());
    }

    // Only entries that were here before this run count as present (the ones it
    // inserts carry the mark 1), so every test can be made before the first
    // insertion. Repeats within the source are therefore all taken when the
    // destination had none of them.
    placed.clear();
    std::size_t gap = 0;
    std::int32_t previous = std::numeric_limits<std::int32_t>::min();
    for (std::size_t s = 0; s < source.m_entries.size(); ++s) {
        const std::int32_t level = source.m_entries.Level(s);
        const std::string_view id = source.m_entries.Id(s);
        auto matches = [&](std::size_t i) { return levels[i] == level && SameId(m_entries.Id(i), id); };
        // The source is mostly ordered by level too: then the gap only moves on.
        if (level >= previous) {
            while (gap < n && (*ascending)[gap] <= level)
                ++gap;
        } else {
            gap = static_cast<std::size_t>(std::upper_bound(ascending->begin(), ascending->end(), level) -
                                           ascending->begin());
        }
        previous = level;
        bool present = false;
        if (sorted) {
            for (std::size_t i = gap; i > 0 && levels[i - 1] == level && !present; --i)
                present = matches(i - 1);
        } else if (indexed) {
            auto at = std::lower_bound(byLevel.begin(), byLevel.end(), std::pair<std::int32_t, std::size_t>{level, 0});
            for (; at != byLevel.end() && at->first == level && !present; ++at)
                present = matches(at->second);
        } else {
            for (std::size_t i = 0; i < n && !present; ++i)
                present = matches(i);
        }
        if (!present)
            placed.push_back({gap, level, s});
    }
    if (placed.empty())
        return;

    auto before = [](const Placed& a, const Placed& b) {
        return a.gap != b.gap ? a.gap < b.gap : a.level < b.level;
    };
    // Usually a handful: sorted by insertion, which keeps ties in order and
    // needs no buffer.
    if (placed.size() <= kShortList) {
        for (std::size_t i = 1; i < placed.size(); ++i)
            for (std::size_t j = i; j > 0 && before(placed[j], placed[j - 1]); --j)
                std::swap(placed[j], placed[j - 1]);
    } else {
        std::stable_sort(placed.begin(), placed.end(), before);
    }

    // The new ids go behind the old ones; then the gaps open from the back,
    // moving each old entry once.
    std::size_t text = 0;
    for (const Placed& p : placed)
        text += source.m_entries.Id(p.entry).size();
    m_entries.Grow(placed.size(), text);
    slots = m_entries.Slots();
    std::size_t out = n + placed.size();
    std::size_t old = n;
    for (auto next = placed.rbegin(); next != placed.rend(); ++next) {
        while (old > next->gap)
            slots[--out] = slots[--old];
        const std::string_view id = source.m_entries.Id(next->entry);
        slots[--out] = quenbrook::LeveledEntries::Slot::Of(m_entries.Store(id), id.size(), next->level, 1);
    }
    m_entries.m_count = static_cast<std::uint32_t>(n + placed.size());
}

std::int32_t CLeveledList::GetCount() const
{
    return static_cast<std::int32_t>(m_entries.size());
}

std::int32_t CLeveledList::GetLevel(std::int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return -1;
    return m_entries.Level(static_cast<std::size_t>(index));
}

std::string CLeveledList::GetId(std::int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return std::string(m_entries.Id(static_cast<std::size_t>(index)));
}
