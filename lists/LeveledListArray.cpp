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
        m_first.AddIfFirst(list.get());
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

void CLeveledListArray::Index(std::size_t more) const
{
    // Built on the first lookup: most arrays (a plugin's lists) are only read through.
    m_first.Reserve(m_lists.size() + more);
    if (m_indexed)
        return;
    for (const auto& list : m_lists)
        m_first.AddIfFirst(list.get());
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
    // The index is larger than the cache: its slots for the lists a few ahead
    // are fetched while this one is merged.
    constexpr std::size_t kAhead = 4;
    auto& lists = source.m_lists;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (i + kAhead < lists.size())
            m_first.Prefetch(lists[i + kAhead]->m_strName, lists[i + kAhead]->m_bCreature);
        auto& list = lists[i];
        // A list appended for an earlier source list is found too.
        CLeveledList* match = m_first.FindOrAdd(list->m_strName, list->m_bCreature, [&] {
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
        source.DropMoved();
        throw;
    }
    source.DropMoved();
}

void CLeveledListArray::DropMoved()
{
    // The lists not moved stay, and nothing else: the index led to moved ones too.
    std::erase(m_lists, nullptr);
    m_first = quenbrook::FirstListIndex();
    m_indexed = false;
}
