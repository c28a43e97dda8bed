#include "lists/FirstListIndex.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace quenbrook {

std::size_t FirstListIndex::Hash(std::string_view name, std::int32_t creature)
{
    const std::size_t hash = std::hash<std::string_view>{}(name) ^ static_cast<std::size_t>(creature);
    return hash ? hash : 1;  // so that 0 can stand for none
}

void FirstListIndex::Reserve(std::size_t lists)
{
    if (lists * 2 > m_slots.size())
        Rehash(std::bit_ceil(std::max<std::size_t>(lists * 2, 16)));
}

std::size_t FirstListIndex::Probe(std::size_t hash, std::string_view name, std::int32_t creature) const
{
    return Probe(hash, [&](const CLeveledList& list) { return list.m_bCreature == creature && list.m_strName == name; });
}

void FirstListIndex::Rehash(std::size_t slots)
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(slots));
    const std::size_t mask = slots - 1;
    // Every list is placed at a random spot of a table larger than the cache:
    // the spots a few lists ahead are fetched while this one is placed. The
    // lists differ, so the first free slot is the place.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (i + kAhead < old.size())
            __builtin_prefetch(&m_slots[old[i + kAhead].hash & mask], 1);
        if (!old[i].list)
            continue;
        std::size_t at = old[i].hash & mask;
        while (m_slots[at].list)
            at = (at + 1) & mask;
        m_slots[at] = old[i];
    }
}

void FirstListIndex::AddIfFirst(CLeveledList* list, std::size_t hash)
{
    Reserve(m_count + 1);
    Slot& slot = m_slots[Probe(hash, [&](const CLeveledList& other) {
        return other.m_bCreature == list->m_bCreature && other.m_strName == list->m_strName;
    })];
    if (slot.list)
        return;
    slot = {hash, list};
    ++m_count;
}

CLeveledList* FirstListIndex::Find(std::string_view name, std::int32_t creature) const
{
    if (m_slots.empty())
        return nullptr;
    return m_slots[Probe(Hash(name, creature), name, creature)].list;
}

} // namespace quenbrook
