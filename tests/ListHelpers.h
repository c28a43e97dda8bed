/*
 * Builds leveled lists for the tests and turns them into short strings, so that a failed
 * comparison shows the whole list.
 */
#pragma once

#include "lists/LeveledListArray.h"

#include <string>
#include <utility>
#include <vector>

using Entries = std::vector<std::pair<int, std::string>>;

// Appends in the order given without sorting, so tests can build lists that are out of level
// order.
inline CLeveledList MakeList(std::string name, bool creature, Entries entries = {})
{
    CLeveledList list;
    list.m_strName = std::move(name);
    list.m_bCreature = creature;
    for (auto& [level, id] : entries)
        list.AppendEntry(level, id);
    return list;
}

// "level id" pairs joined with ", ", e.g. "1 a, 5 b".
inline std::string Render(const CLeveledList& list)
{
    std::string out;
    for (const auto& e : list.m_entries)
        out += (out.empty() ? "" : ", ") + std::to_string(e.m_nLevel) + " " + std::string(e.m_strId);
    return out;
}

// One digit per entry in list order: "011" means the second and third are marked.
inline std::string Marks(const CLeveledList& list)
{
    std::string out;
    for (const auto& e : list.m_entries)
        out += std::to_string(e.m_bAdded);
    return out;
}

// Takes the list by value: callers may move one in or keep their own.
inline void AddList(CLeveledListArray& array, CLeveledList list)
{
    array.Add(std::make_unique<CLeveledList>(std::move(list)));
}
