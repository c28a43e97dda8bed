#pragma once

#include "lists/LeveledList.h"
#include "lists/Words.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quenbrook {

// The first list of each name and kind among those added, found by both. One
// flat table of hashes beside the places of the lists they lead to, so that a
// lookup costs a probe or two and a look at the list itself; eight slots fit
// in a line of the cache. A place is the list's index in the `lists` that
// every call is given (the owner's, in which lists are only appended); the
// lists there must keep their names and kinds.
class FirstListIndex
{
public:
    void Reserve(std::size_t lists);
    // Ignored when a list of the same name and kind is indexed already.
    // `hash` is Hash of the list's name and kind.
    template <typename Lists>
    void AddIfFirst(const Lists& lists, std::size_t place, std::uint32_t hash)
    {
        Reserve(m_count + 1);
        Slot& slot = m_slots[Probe(hash, [&](std::uint32_t other) { return SameList(*lists[other], *lists[place]); })];
        if (slot.place)
            return;
        slot = {hash, static_cast<std::uint32_t>(place + 1)};
        ++m_count;
    }
    template <typename Lists>
    CLeveledList* Find(const Lists& lists, std::string_view name, std::int32_t creature) const
    {
        if (m_slots.empty())
            return nullptr;
        const Slot& slot = m_slots[Probe(Hash(name, creature), [&](std::uint32_t place) {
            return lists[place]->m_bCreature == creature && SameText(lists[place]->m_strName, name);
        })];
        return slot.place ? &*lists[slot.place - 1] : nullptr;
    }

    // What every lookup of that name and kind starts from; computed once, it
    // can be handed to the calls below. Never 0.
    static std::uint32_t Hash(std::string_view name, std::int32_t creature);
    // Asks for the memory that a search for this hash reads first, so that it
    // is there by the time the search comes.
    void Prefetch(std::uint32_t hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    }
    // The place of the list that a search for this hash most likely finds,
    // or -1: a guess to fetch ahead, never an answer (names are not compared).
    std::ptrdiff_t Likely(std::uint32_t hash) const
    {
        if (m_slots.empty())
            return -1;
        const Slot& slot = m_slots[hash & (m_slots.size() - 1)];
        return slot.hash == hash ? static_cast<std::ptrdiff_t>(slot.place) - 1 : -1;
    }
    // Find the list of `key`'s name and kind, and where there is none, the
    // list at the place that `make` gives (which must have that name and
    // kind, and leave the index alone) becomes the first: one search for
    // both. `hash` is Hash of key's name and kind; the key itself is looked at
    // only where a list of that hash is found.
    template <typename Lists, typename Make>
    CLeveledList* FindOrAdd(const Lists& lists, std::uint32_t hash, const CLeveledList& key, Make&& make)
    {
        Reserve(m_count + 1);
        Slot& slot = m_slots[Probe(hash, [&](std::uint32_t place) { return SameList(*lists[place], key); })];
        if (slot.place)
            return &*lists[slot.place - 1];
        slot = {hash, static_cast<std::uint32_t>(make() + 1)};
        ++m_count;
        return nullptr;
    }

private:
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t place = 0;  // one past the list's place; 0: free
    };

    static bool SameList(const CLeveledList& a, const CLeveledList& b)
    {
        return a.m_bCreature == b.m_bCreature && SameText(a.m_strName, b.m_strName);
    }
    // The slot holding the list of that hash that `same` takes (given its
    // place), or the free one where it would go.
    template <typename Match>
    std::size_t Probe(std::uint32_t hash, Match&& same) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.place || (slot.hash == hash && same(slot.place - 1)))
                return i;
        }
    }
    void Rehash(std::size_t slots);

    // A power of two in size, never more than three quarters full: with eight
    // slots to a line a search mostly ends in the line it starts in, and a
    // fuller table is less memory to fault in and to rehash.
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

} // namespace quenbrook
