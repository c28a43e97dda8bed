#include "lists/LeveledListArray.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace {

// A reader appends a plugin's lists one at a time: room for this many at
// first spares a plugin of a few hundred lists most of its steps, each a move
// of both vectors into a new allocation.
constexpr std::size_t kFirstRoom = 64;

} // namespace

CLeveledListArray::CLeveledListArray(const CLeveledListArray& other)
    : m_hashes(other.m_hashes), m_allHashed(other.m_allHashed)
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
    Append(std::move(list), 0);
}

void CLeveledListArray::AddJustMade(std::unique_ptr<CLeveledList> list)
{
    const std::uint32_t hash = quenbrook::FirstListIndex::Hash(list->m_strName, list->m_bCreature);
    Append(std::move(list), hash);
}

void CLeveledListArray::Append(std::unique_ptr<CLeveledList> list, std::uint32_t hash)
{
    // Every allocation first, so that a failure leaves the array as it was.
    // A reader appends every list it reads: the call only when room runs out.
    if (m_lists.size() == m_lists.capacity() || m_hashes.size() == m_hashes.capacity())
        RoomFor(1);
    if (m_indexed) {
        if (!hash)
            hash = quenbrook::FirstListIndex::Hash(list->m_strName, list->m_bCreature);
        m_first.Reserve(m_lists.size() + 1);
    }
    m_lists.push_back(std::move(list));
    m_hashes.push_back(hash);
    m_allHashed &= hash != 0;
    if (m_indexed)
        m_first.AddIfFirst(m_lists, m_lists.size() - 1, hash);
}

void CLeveledListArray::Reserve(std::size_t lists)
{
    m_lists.reserve(lists);
    m_hashes.reserve(lists);
    // Built or not, the index's room is kept: Index fills it.
    m_first.Reserve(lists);
}

void CLeveledListArray::RoomFor(std::size_t more)
{
    // In steps, as push_back grows: a master takes a plugin's lists after another.
    const std::size_t size = m_lists.size();
    const std::size_t room = std::max({size + more, 2 * size, kFirstRoom});
    if (size + more > m_lists.capacity())
        m_lists.reserve(room);
    if (size + more > m_hashes.capacity())
        m_hashes.reserve(room);
}

namespace {

constexpr std::size_t kSlotsAhead = 16;

} // namespace

void CLeveledListArray::HashAll() const
{
    if (m_allHashed)
        return;
    // The lists lie all over the heap: each is fetched some lists ahead, its
    // name a few lists later.
    constexpr std::size_t kListsAhead = 32, kNamesAhead = 16;
    const std::size_t count = m_lists.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kListsAhead < count && !m_hashes[i + kListsAhead])
            __builtin_prefetch(m_lists[i + kListsAhead].get());
        if (i + kNamesAhead < count && !m_hashes[i + kNamesAhead])
            __builtin_prefetch(m_lists[i + kNamesAhead]->m_strName.data());
        if (!m_hashes[i])
            m_hashes[i] = quenbrook::FirstListIndex::Hash(m_lists[i]->m_strName, m_lists[i]->m_bCreature);
    }
    m_allHashed = true;
}

void CLeveledListArray::Index(std::size_t more) const
{
    // Built on the first lookup: most arrays (a plugin's lists) are only read through.
    m_first.Reserve(m_lists.size() + more);
    if (m_indexed)
        return;
    HashAll();
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        if (i + kSlotsAhead < m_lists.size())
            m_first.Prefetch(m_hashes[i + kSlotsAhead]);
        m_first.AddIfFirst(m_lists, i, m_hashes[i]);
    }
    m_indexed = true;
}

CLeveledList* CLeveledListArray::FindList(const std::string& name, std::int32_t creature) const
{
    Index(0);
    return m_first.Find(m_lists, name, creature);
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

    // No push_back below can fail.
    RoomFor(count);

    // Both arrays' lists lie all over the heap, the index is larger than the
    // cache, and a merge is short: everything a merge reads is fetched a few
    // lists ahead, each step once the step before it has arrived: the index
    // slot, the list it likely leads to (its place read from the slot), and
    // where there is one, the entries of both. A list that is new is not
    // looked at at all.
    source.HashAll();
    auto& hashes = source.m_hashes;
    constexpr std::size_t kMatchesAhead = 8, kEntriesAhead = 4;
    // The list each slot likely leads to, read once: kept for the step that
    // fetches its entries.
    std::array<const CLeveledList*, kMatchesAhead - kEntriesAhead> likelyLists{};
    // What a source used up keeps, the lists merged into lists here, goes to
    // its front as the merge passes them, rather than in a walk of its own after.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kSlotsAhead < count)
            m_first.Prefetch(hashes[i + kSlotsAhead]);
        const CLeveledList*& likelyList = likelyLists[i % likelyLists.size()];
        if (i + kEntriesAhead < count && likelyList) {
            likelyList->m_entries.Prefetch();
            lists[i + kEntriesAhead]->m_entries.Prefetch();
        }
        likelyList = nullptr;
        if (i + kMatchesAhead < count) {
            if (const std::ptrdiff_t likely = m_first.Likely(hashes[i + kMatchesAhead]); likely >= 0) {
                likelyList = m_lists[static_cast<std::size_t>(likely)].get();
                __builtin_prefetch(likelyList);
                __builtin_prefetch(lists[i + kMatchesAhead].get());
            }
        }
        auto& list = lists[i];
        // A list appended for an earlier source list is found too.
        CLeveledList* match = m_first.FindOrAdd(m_lists, hashes[i], *list, [&] {
            if constexpr (std::is_const_v<Source>) {
                auto copy = std::make_unique<CLeveledList>();
                copy->CopyFrom(*list);
                m_lists.push_back(std::move(copy));
            } else {
                // What CopyFrom into a new list would make, without the copy.
                m_lists.push_back(std::move(list));
            }
            m_hashes.push_back(hashes[i]);
            return m_lists.size() - 1;
        });
        if (match) {
            match->MergeFrom(*list);
            ++merged;
            if constexpr (!std::is_const_v<Source>) {
                if (kept != i) {
                    lists[kept] = std::move(list);
                    hashes[kept] = hashes[i];
                }
                ++kept;
            }
        } else {
            ++added;
        }
    }
    if constexpr (!std::is_const_v<Source>)
        source.KeepFirst(kept);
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
}

void CLeveledListArray::DropMoved()
{
    // The lists not moved stay, in order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        if (!m_lists[i])
            continue;
        m_lists[kept] = std::move(m_lists[i]);
        m_hashes[kept++] = m_hashes[i];
    }
    KeepFirst(kept);
}

void CLeveledListArray::KeepFirst(std::size_t kept)
{
    // The index led to the lists moved out too.
    m_lists.resize(kept);
    m_hashes.resize(kept);
    m_first = quenbrook::FirstListIndex();
    m_indexed = false;
}
