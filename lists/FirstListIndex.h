#pragma once

#include "lists/LeveledList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quenbrook {

// The first list of each name and kind among those added, found by both. One
// flat table of hashes beside the lists they lead to, so that a lookup costs a
// probe or two and a look at the list itself. The lists must outlive the index
// and keep their names and kinds.
class FirstListIndex
{
public:
    void Reserve(std::size_t lists);
    // Ignored when a list of the same name and kind is indexed already.
    // `hash` is Hash of the list's name and kind.
    void AddIfFirst(CLeveledList* list, std::size_t hash);
    CLeveledList* Find(std::string_view name, std::int32_t creature) const;

    // What every lookup of that name and kind starts from; computed once, it
    // can be handed to the calls below. Never 0.
    static std::size_t Hash(std::string_view name, std::int32_t creature);
    // Asks for the memory that a search for this hash reads first, so that it
    // is there by the time the search comes.
    void Prefetch(std::size_t hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    }
    // The list that a search for this hash most likely finds, or null: a
    // guess to fetch ahead, never an answer (names are not compared).
    CLeveledList* Likely(std::size_t hash) const
    {
        if (m_slots.empty())
            return nullptr;
        const Slot& slot = m_slots[hash & (m_slots.size() - 1)];
        return slot.hash == hash ? slot.list : nullptr;
    }
    // Find the list of `key`'s name and kind, and where there is none, the
    // list that `make` gives (which must have that name and kind, and leave
    // the index alone) becomes the first: one search for both. `hash` is
    // Hash of key's name and kind; the key itself is looked at only where a
    // list of that hash is found.
    template <typename Make>
    CLeveledList* FindOrAdd(std::size_t hash, const CLeveledList& key, Make&& make)
    {
        Reserve(m_count + 1);
        Slot& slot = m_slots[Probe(hash, [&](const CLeveledList& list) {
            return list.m_bCreature == key.m_bCreature && list.m_strName == key.m_strName;
        })];
        if (slot.list)
            return slot.list;
        slot = {hash, make()};
        ++m_count;
        return nullptr;
    }

private:
    struct Slot
    {
        std::size_t hash = 0;
        CLeveledList* list = nullptr;  // null: free
    };

    // The slot holding the list of that hash that `same` takes, or the free
    // one where it would go.
    template <typename Same>
    std::size_t Probe(std::size_t hash, Same&& same) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.list || (slot.hash == hash && same(*slot.list)))
                return i;
        }
    }
    std::size_t Probe(std::size_t hash, std::string_view name, std::int32_t creature) const;
    void Rehash(std::size_t slots);

    std::vector<Slot> m_slots;  // a power of two in size, never more than half full
    std::size_t m_count = 0;
};

} // namespace quenbrook
