#pragma once

#include "lists/FirstListIndex.h"
#include "lists/LeveledList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The lists of one plugin file, in file order; lists are only ever appended.
// A list's name and kind must not change once it is added: they key the lookup.
class CLeveledListArray
{
public:
    CLeveledListArray() = default;
    // A copy of every list, entries and marks included, that the copy owns.
    CLeveledListArray(const CLeveledListArray& other);
    CLeveledListArray& operator=(const CLeveledListArray& other);
    CLeveledListArray(CLeveledListArray&&) = default;
    CLeveledListArray& operator=(CLeveledListArray&&) = default;

    void Add(std::unique_ptr<CLeveledList> list);
    // The same for a list just made, its name still at hand: what a merge
    // looks the list up by is worked out now, so that the merge (on another
    // thread, the list long out of its cache) need not look at a list it
    // only takes.
    void AddJustMade(std::unique_ptr<CLeveledList> list);
    // Room for `lists` lists in all, in the index too, made at once rather
    // than in steps as they come.
    void Reserve(std::size_t lists);
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_lists.size()); }
    // Every walk through the lists calls this for each list: kept inline.
    CLeveledList* GetAt(std::int32_t index) const { return m_lists.at(static_cast<std::size_t>(index)).get(); }

    void MergeFrom(const CLeveledListArray& source, int& merged, int& added);
    // The same for a source that is used up: the lists it adds are moved here
    // instead of copied. The source keeps only the lists merged into lists
    // here, in order, so that the caller chooses where they are freed.
    void MergeFrom(CLeveledListArray&& source, int& merged, int& added);

    // Every list, in order, handed over; the array is left empty.
    std::vector<std::unique_ptr<CLeveledList>> TakeLists() &&;

    // First list with this exact name and kind, or null.
    CLeveledList* FindList(const std::string& name, std::int32_t creature) const;
    // First list with this exact name, of either kind, or null.
    CLeveledList* FindListByName(const std::string& name) const;

private:
    template <typename Source>
    void MergeLists(Source& source, int& merged, int& added);
    // Builds the index on the first lookup; with room for `more` lists to come.
    void Index(std::size_t more) const;
    // Room for `more` lists, made before any is taken.
    void RoomFor(std::size_t more);
    void Append(std::unique_ptr<CLeveledList> list, std::uint32_t hash);
    // Hashes the lists not hashed yet.
    void HashAll() const;
    // After a moving merge that failed: the lists moved out are dropped.
    void DropMoved();
    // After a moving merge: only the first `kept` lists are left.
    void KeepFirst(std::size_t kept);

    std::vector<std::unique_ptr<CLeveledList>> m_lists;
    // The index hash of each list's name and kind, beside it; 0 where it is
    // not worked out yet.
    mutable std::vector<std::uint32_t> m_hashes;
    // No 0 among them: a merge's source mostly comes so from its reader.
    mutable bool m_allHashed = true;
    // The first list of each name and kind, by its place in m_lists. Lists
    // are only appended, so the first match never changes once it exists.
    mutable quenbrook::FirstListIndex m_first;
    mutable bool m_indexed = false;
};
