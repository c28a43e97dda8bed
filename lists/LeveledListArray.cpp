#include "lists/LeveledListArray.h"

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

CLeveledList* CLeveledListArray::FindList(const std::string& name, std::int32_t creature) const
{
    // Built on the first lookup: most arrays (a plugin's lists) are only read through.
    if (!m_indexed) {
        m_first.Reserve(m_lists.size());
        for (const auto& list : m_lists)
            m_first.AddIfFirst(list.get());
        m_indexed = true;
    }
    return m_first.Find(name, creature);
}

CLeveledList* CLeveledListArray::FindListByName(const std::string& name) const
{
    for (const auto& list : m_lists)
        if (list->m_strName == name)
            return list.get();
    return nullptr;
}

void CLeveledListArray::MergeFrom(const CLeveledListArray& source, int& merged, int& added)
{
    merged = 0;
    added = 0;
    for (const auto& list : source.m_lists) {
        // A copy appended for an earlier source list is found too.
        if (CLeveledList* match = FindList(list->m_strName, list->m_bCreature)) {
            match->MergeFrom(*list);
            ++merged;
        } else {
            auto copy = std::make_unique<CLeveledList>();
            copy->CopyFrom(*list);
            Add(std::move(copy));
            ++added;
        }
    }
}
