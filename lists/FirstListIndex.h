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
    void AddIfFirst(CLeveledList* list);
    CLeveledList* Find(std::string_view name, std::int32_t creature) const;

private:
    struct Slot
    {
        std::size_t hash = 0;
        CLeveledList* list = nullptr;  // null: free
    };

    static std::size_t Hash(std::string_view name, std::int32_t creature);
    // The slot holding the list of that name and kind, or the free one where it would go.
    std::size_t Probe(std::size_t hash, std::string_view name, std::int32_t creature) const;
    void Rehash(std::size_t slots);

    std::vector<Slot> m_slots;  // a power of two in size, never more than half full
    std::size_t m_count = 0;
};

} // namespace quenbrook
