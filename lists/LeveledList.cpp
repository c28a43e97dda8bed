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
// Old entries looked at in order before a search.
constexpr std::size_t kLookAhead = 4;
// Entries of a source not found where the ones before it lead, beyond twice
// those found there, before the source is searched entry by entry alone.
constexpr std::size_t kStrays = 4;

// The place of the first of `count` levels above `level`, where `at` gives
// levels that never decrease: by halves whose number depends only on the
// count, so that the steps are no branches to guess.
template <typename At>
std::size_t FirstAboveIn(std::size_t count, std::int32_t level, At&& at)
{
    std::size_t low = 0;
    while (count > 1) {
        const std::size_t half = count / 2;
        low = at(low + half - 1) <= level ? low + half : low;
        count -= half;
    }
    return low + (count == 1 && at(low) <= level);
}

} // namespace

void CLeveledList::MergeFrom(const CLeveledList& source)
{
    // A merge runs for every list of every plugin: its scratch space is kept.
    thread_local std::vector<std::int32_t> runningMax;
    struct Placed
    {
        std::size_t gap;
        std::int32_t level;
        std::size_t entry;  // in the source
    };
    thread_local std::vector<Placed> placed;
    thread_local std::vector<std::pair<std::int32_t, std::size_t>> byLevel;  // level, index

    quenbrook::LeveledEntries::Slot* slots = m_entries.Slots();
    const std::size_t n = m_entries.size();
    bool unsorted = false;
    for (std::size_t i = 0; i < n; ++i) {
        slots[i].added = 0;
        unsorted |= i > 0 && slots[i - 1].level > slots[i].level;
    }
    auto levelAt = [&](std::size_t i) { return slots[i].level; };

    // Inserting one by one in front of the first greater level puts each new
    // entry in the gap before the first old entry of a greater level; within
    // a gap the new entries end up ordered by level, ties in source order.
    // That first greater old entry is found by a binary search over the
    // running maximum of the old levels, which never decreases; in a list
    // ordered by level, as lists mostly are, that is the levels themselves.
    if (unsorted) {
        runningMax.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            runningMax[i] = i ? std::max(runningMax[i - 1], levelAt(i)) : levelAt(i);
    }
    // While the levels searched for rise (as in a source ordered by level),
    // the gap is looked for on from what is known to lie before it: the last
    // gap, and in a list ordered by level the old entries up to the last one
    // found, where that one's level is no higher. So a source ordered by
    // level takes no more steps than a walk through the list, and an entry
    // of a mod's version of the list few at all; a lower level is found by
    // halves.
    std::size_t lastGap = 0;
    std::int32_t lastLevel = std::numeric_limits<std::int32_t>::min();
    auto gapOf = [&](std::int32_t level, std::size_t next) {
        auto ascending = [&](std::size_t i) { return unsorted ? runningMax[i] : levelAt(i); };
        if (level < lastLevel) {
            lastGap = FirstAboveIn(n, level, ascending);
        } else {
            if (!unsorted && next > lastGap && levelAt(next - 1) <= level)
                lastGap = next;
            while (lastGap < n && ascending(lastGap) <= level)
                ++lastGap;
        }
        lastLevel = level;
        return lastGap;
    };
    // A long list out of order is searched through its entries sorted by level.
    const bool indexed = unsorted && n > kShortList;
    if (indexed) {
        byLevel.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            byLevel[i] = {levelAt(i), i};
        std::sort(byLevel.begin(), byLevel.end());
    }

    // Only entries that were here before this run count as present (the ones it
    // inserts carry the mark 1), so every test can be made before the first
    // insertion. Repeats within the source are therefore all taken when the
    // destination had none of them.
    //
    // A source mostly runs through the old entries in their order, a few
    // left out or put in between (a mod's version of the list): the old
    // entries right after the last one found are looked at first, tests that
    // mostly come out one way, and only an entry not among them is searched.
    placed.clear();
    const std::size_t m = source.m_entries.size();
    // The length of the stretch from source entry `s` and old entry `i` on
    // in which both hold the same entries one after another: taken in one
    // loop, whose end is the one test in it that goes the other way.
    auto sameStretch = [&](std::size_t s, std::size_t i) {
        const std::size_t most = std::min(m - s, n - std::min(n, i));
        std::size_t run = 0;
        while (run < most && source.m_entries.Level(s + run) == levelAt(i + run) &&
               quenbrook::SameText(source.m_entries.Id(s + run), m_entries.Id(i + run)))
            ++run;
        return run;
    };
    // A source that does not follow the old entries (lists of their own that
    // share a name) soon stops being looked at that way, and is searched
    // entry by entry alone.
    std::size_t next = 0, followed = 0, strayed = 0;
    for (std::size_t s = 0; s < m; ++s) {
        const bool follow = strayed <= 2 * followed + kStrays;
        if (const std::size_t run = follow ? sameStretch(s, next) : 0) {
            s += run - 1;
            next += run;
            ++followed;
            continue;
        }
        const std::int32_t level = source.m_entries.Level(s);
        const std::string_view id = source.m_entries.Id(s);
        auto matches = [&](std::size_t i) { return levelAt(i) == level && quenbrook::SameText(m_entries.Id(i), id); };
        std::size_t found = n;
        // The old entry at `next` was just looked at, as the start of a stretch.
        for (std::size_t i = next + 1; follow && i < std::min(n, next + kLookAhead) && found == n; ++i)
            if (matches(i))
                found = i;
        if (follow)
            ++(found == n ? strayed : followed);
        if (found == n) {
            const std::size_t gap = gapOf(level, next);
            if (!unsorted) {
                for (std::size_t i = gap; i > 0 && levelAt(i - 1) == level && found == n; --i)
                    if (matches(i - 1))
                        found = i - 1;
            } else if (indexed) {
                auto at = std::lower_bound(byLevel.begin(), byLevel.end(), std::pair<std::int32_t, std::size_t>{level, 0});
                for (; at != byLevel.end() && at->first == level && found == n; ++at)
                    if (matches(at->second))
                        found = at->second;
            } else {
                for (std::size_t i = 0; i < n && found == n; ++i)
                    if (matches(i))
                        found = i;
            }
            if (found == n) {
                placed.push_back({gap, level, s});
                continue;
            }
        }
        next = found + 1;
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
