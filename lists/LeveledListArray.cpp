#include "lists/LeveledListArray.h"

#include <type_traits>

CLeveledListArray::CLeveledListArray(const CLeveledListArray& other)
{
    // The index leads to the other's lists; this one builds its own when asked.
    m_lists.reserve(other.m_lists.size());
    for (const auto& list : other.m_lists)
        m_lists.push_back(std::make_unique<CLeveledList>(*list));
}

CLeveledListArray& CLeveledListArray::operator=(const CLeveledListArray& other)
{
    if (this != &other)
        *this = CLeveledListArray(other);
    return *this;
}

void CLeveledListArray::Add(std::unique_ptr<CLeveledList> list)
{
    if (m_indexed)
        m_first.AddIfFirst(list.get(), quenbrook::FirstListIndex::Hash(list->m_strName, list->m_bCreature));
    m_lists.push_back(std::move(list));
}

std::int32_t CLeveledListArray::GetCount() const
{
    return static_cast<std::int32_t>(m_lists.size());
}

CLeveledList* CLeveledListArray::GetAt(std::int32_t index) const
{
    return m_lists.at(static_cast<std::size_t>(index)).get();
}

namespace {

constexpr std::size_t kSlotsAhead = 4;

// The index hash of every list, in order. The lists lie all over the heap:
// each is fetched some lists ahead, its name a few lists later.
void HashAll(const std::vector<std::unique_ptr<CLeveledList>>& lists, std::vector<std::size_t>& hashes)
{
    constexpr std::size_t kListsAhead = 32, kNamesAhead = 16;
    const std::size_t count = lists.size();
    hashes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kListsAhead < count)
            __builtin_prefetch(lists[i + kListsAhead].get());
        if (i + kNamesAhead < count)
            __builtin_prefetch(lists[i + kNamesAhead]->m_strName.data());
        hashes[i] = quenbrook::FirstListIndex::Hash(lists[i]->m_strName, lists[i]->m_bCreature);
    }
}

} // namespace

void CLeveledListArray::Index(std::size_t more) const
{
    // Built on the first lookup: most arrays (a plugin's lists) are only read through.
    m_first.Reserve(m_lists.size() + more);
    if (m_indexed)
        return;
    thread_local std::vector<std::size_t> hashes;
    HashAll(m_lists, hashes);
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        if (i + kSlotsAhead < m_lists.size())
            m_first.Prefetch(hashes[i + kSlotsAhead]);
        m_first.AddIfFirst(m_lists[i].get(), hashes[i]);
    }
    m_indexed = true;
}

CLeveledList* CLeveledListArray::FindList(const std::string& name, std::int32_t creature) const
{
    Index(0);
    return m_first.Find(name, creature);
}

std::vector<std::unique_ptr<CLeveledList>> CLeveledListArray::TakeLists() &&
{
    std::vector<std::unique_ptr<CLeveledList>> lists = std::move(m_lists);
    *this = CLeveledListArray();
    return lists;
}

CLeveledList* CLeveledListArray::FindListByName(const std::string& name) const
{
    for (const auto& list : m_lists)
        if (list->m_strName == name)
            return list.get();
    return nullptr;
}

template <typename Source>
void CLeveledListArray::MergeLists(Source& source, int& merged, int& added)
{
    merged = 0;
    added = 0;
    // Room for every source list, should all be new: no rehash halfway.
    Index(source.m_lists.size());
    auto& lists = source.m_lists;
    const std::size_t count = lists.size();

    // Both arrays' lists lie all over the heap, the index is larger than the
    // cache, and a merge is short: everything a merge reads is fetched a few
    // lists ahead, each step once the step before it has arrived: the index
    // slot, the list it likely leads to, and both lists' entries.
    thread_local std::vector<std::size_t> hashes;
    HashAll(lists, hashes);
    constexpr std::size_t kMatchesAhead = 2, kEntriesAhead = 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kSlotsAhead < count)
            m_first.Prefetch(hashes[i + kSlotsAhead]);
        if (i + kMatchesAhead < count)
            __builtin_prefetch(m_first.Likely(hashes[i + kMatchesAhead]));
        if (i + kEntriesAhead < count) {
            lists[i + kEntriesAhead]->m_entries.Prefetch();
            if (const CLeveledList* likely = m_first.Likely(hashes[i + kEntriesAhead]))
                likely->m_entries.Prefetch();
        }
        auto& list = lists[i];
        // A list appended for an earlier source list is found too.
        CLeveledList* match = m_first.FindOrAdd(hashes[i], list->m_strName, list->m_bCreature, [&] {
            if constexpr (std::is_const_v<Source>) {
                auto copy = std::make_unique<CLeveledList>();
                copy->CopyFrom(*list);
                m_lists.push_back(std::move(copy));
            } else {
                // What CopyFrom into a new list would make, without the copy.
                m_lists.push_back(std::move(list));
            }
            return m_lists.back().get();
        });
        if (match) {
            match->MergeFrom(*list);
            ++merged;
        } else {
            ++added;
        }
    }
}

void CLeveledListArray::MergeFrom(const CLeveledListArray& source, int& merged, int& added)
{
    MergeLists(source, merged, added);
}

void CLeveledListArray::MergeFrom(CLeveledListArray&& source, int& merged, int& added)
{
    try {
        MergeLists(source, merged, added);
    } catch (...) {
        // The lists not moved yet stay the source's, and nothing else.
        std::erase(source.m_lists, nullptr);
        source.m_first = quenbrook::FirstListIndex();
        source.m_indexed = false;
        throw;
    }
    source = CLeveledListArray();
}
