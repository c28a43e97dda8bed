#pragma once

// A load order whose plugins each add entries of their own to the same two
// lists, so that merged the lists outgrow 64 KiB many times over; the first
// plugin's versions are larger than 64 KiB already.

#include "tests/ListHelpers.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

constexpr int kGrowingPlugins = 10;

inline int GrowingEntries(int plugin) { return plugin == 0 ? 2000 : 400; }

inline std::vector<CLeveledList> GrowingLists(int plugin)
{
    std::vector<CLeveledList> lists;
    for (bool creature : {false, true}) {
        CLeveledList list = MakeList(creature ? "shared_creatures" : "shared_items", creature);
        for (int e = 0; e < GrowingEntries(plugin); ++e)
            list.AppendEntry(1 + e % 50, "plugin" + std::to_string(plugin) + "_object_with_a_long_id_" + std::to_string(e));
        lists.push_back(std::move(list));
    }
    return lists;
}

inline std::string GrowingPluginName(int plugin) { return "Growing " + std::to_string(plugin) + ".esp"; }

// What a merge of all the plugins lacks or holds besides their entries, as
// text; empty when the merged list holds every plugin's entries once.
inline std::string GrowingMergeFaults(const CLeveledList& merged)
{
    std::multiset<std::pair<int, std::string>> expected, found;
    for (int plugin = 0; plugin < kGrowingPlugins; ++plugin)
        for (const CLeveledList& list : GrowingLists(plugin))
            if (list.m_bCreature == merged.m_bCreature)
                for (const auto& e : list.m_entries)
                    expected.emplace(e.m_nLevel, e.m_strId);
    for (const auto& e : merged.m_entries)
        found.emplace(e.m_nLevel, e.m_strId);
    std::string faults;
    for (const auto& [level, id] : expected)
        if (!found.contains({level, id}))
            faults += " lacks " + std::to_string(level) + " " + id;
    if (found.size() != expected.size())
        faults += " holds " + std::to_string(found.size()) + " entries, not " + std::to_string(expected.size());
    return faults;
}
