#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class CLeveledList;

namespace quenbrook {

// The entries of one list, in list order, held compactly: a small record per
// entry (its level, its mark, where its id lies) and the bytes of every id one
// after another in one text that the list owns, both in one allocation.
// However many entries it has, they take one allocation, a copy one copy and
// no free per entry, and a walk through them reads memory in order; a master
// of a million entries is walked many times per merge. An entry read gives its three fields, the id as
// a view into that text, good until the entries change.
class LeveledEntries
{
public:
    template <bool Const>
    struct Ref
    {
        std::conditional_t<Const, const std::int32_t&, std::int32_t&> m_nLevel;
        std::string_view m_strId;
        std::conditional_t<Const, const std::int32_t&, std::int32_t&> m_bAdded;
    };

    template <bool Const>
    class Iterator
    {
    public:
        using Owner = std::conditional_t<Const, const LeveledEntries, LeveledEntries>;
        using value_type = Ref<Const>;
        using reference = Ref<Const>;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;

        Iterator() = default;
        Iterator(Owner* owner, std::size_t at) : m_owner(owner), m_at(at) {}
        Ref<Const> operator*() const { return (*m_owner)[m_at]; }
        Iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }

    private:
        Owner* m_owner = nullptr;
        std::size_t m_at = 0;
    };

    LeveledEntries() = default;
    LeveledEntries(const LeveledEntries& other);
    LeveledEntries& operator=(const LeveledEntries& other);
    LeveledEntries(LeveledEntries&& other) noexcept;
    LeveledEntries& operator=(LeveledEntries&& other) noexcept;
    ~LeveledEntries() = default;

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    void clear()
    {
        m_count = 0;
        m_textSize = 0;
    }
    // Room for `entries` more entries whose ids take `textBytes` in all.
    void reserve(std::size_t entries, std::size_t textBytes);

    Ref<false> operator[](std::size_t i) { return {Slots()[i].level, Id(i), Slots()[i].added}; }
    Ref<true> operator[](std::size_t i) const { return {Slots()[i].level, Id(i), Slots()[i].added}; }
    Iterator<false> begin() { return {this, 0}; }
    Iterator<false> end() { return {this, size()}; }
    Iterator<true> begin() const { return {this, 0}; }
    Iterator<true> end() const { return {this, size()}; }

    std::string_view Id(std::size_t i) const { return {TextData() + Slots()[i].offset, Slots()[i].size}; }
    std::int32_t Level(std::size_t i) const { return Slots()[i].level; }
    // The bytes of every id, each id once, in no set order (a merge adds its
    // ids behind the others): its size is what the ids take in all.
    std::string_view Text() const { return m_textSize ? std::string_view(TextData(), m_textSize) : std::string_view(""); }

    // Asks for the entries and ids (of a short list; the first of a long one)
    // ahead of a walk through them.
    void Prefetch() const
    {
        constexpr std::size_t kLine = 64, kMost = 8 * kLine;
        const char* records = reinterpret_cast<const char*>(Slots());
        for (std::size_t at = 0; at < std::min(std::size_t{m_count} * sizeof(Slot), kMost); at += kLine)
            __builtin_prefetch(records + at);
        for (std::size_t at = 0; at < std::min<std::size_t>(m_textSize, kMost); at += kLine)
            __builtin_prefetch(TextData() + at);
    }

private:
    struct Slot;

public:
    // Fills the entries, whatever they held, for a reader that knows how many
    // can come at most and what their ids can take in all: the room for all
    // of them is made at once and each is written into it without a check for
    // room of its own. When it ends the entries hold what was added.
    class Filler
    {
    public:
        Filler(LeveledEntries& entries, std::size_t most, std::size_t textBytes)
            : m_entries(entries), m_most(most), m_textBytes(textBytes)
        {
            m_entries.Refill(most, textBytes);
            m_slots = m_entries.Slots();
            m_text = m_entries.TextData();
        }
        ~Filler()
        {
            m_entries.m_count = static_cast<std::uint32_t>(m_count);
            m_entries.m_textSize = static_cast<std::uint32_t>(m_textUsed);
        }
        Filler(const Filler&) = delete;
        Filler& operator=(const Filler&) = delete;

        // The bytes of ids that may still be added.
        std::size_t TextLeft() const { return m_textBytes - m_textUsed; }

        // False, and nothing added, where the entry would go past that room.
        // `readable`: how many bytes from `id` may be read, the id's at least.
        bool Add(std::int32_t level, const char* id, std::size_t size, std::size_t readable = 0)
        {
            if (m_count == m_most || size > m_textBytes - m_textUsed)
                return false;
            char* const to = m_text + m_textUsed;
            // An id is short, and there is one for every entry read: a copy
            // of a fixed block takes a few instructions, a call to copy its
            // size many more. What the block puts past the id lies in room
            // that the ids after it fill, or past the text.
            const std::size_t room = std::min(readable, m_textBytes - m_textUsed);
            if (size <= kBlock && room >= kBlock)
                std::memcpy(to, id, kBlock);
            else if (size <= 2 * kBlock && room >= 2 * kBlock)
                std::memcpy(to, id, 2 * kBlock);
            else if (size > 0)
                std::memcpy(to, id, size);
            m_slots[m_count++] = Slot::Of(m_textUsed, size, level, 0);
            m_textUsed += size;
            return true;
        }

    private:
        static constexpr std::size_t kBlock = 32;

        LeveledEntries& m_entries;
        const std::size_t m_most;
        const std::size_t m_textBytes;
        // Kept here, not looked up in the entries for each one added.
        Slot* m_slots = nullptr;
        char* m_text = nullptr;
        std::size_t m_count = 0;
        std::size_t m_textUsed = 0;
    };

    void push_back(std::int32_t level, std::string_view id, std::int32_t added = 0);
    // Before the entry at `at` (size(): at the end).
    void insert(std::size_t at, std::int32_t level, std::string_view id, std::int32_t added);
    // Copies of all of `other`'s entries, marks included, at the end.
    void append(const LeveledEntries& other);

private:
    friend class ::CLeveledList;

    // Offset and size in 32 bits each: a list's ids may take up to the 4 GiB
    // a record can hold. An entry added with a mark is marked 1.
    struct Slot
    {
        std::uint32_t offset;  // of the id in the text
        std::uint32_t size;
        std::int32_t level;
        std::int32_t added;

        static Slot Of(std::size_t offset, std::size_t size, std::int32_t level, std::int32_t added)
        {
            return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size), level, added ? 1 : 0};
        }
    };
    static_assert(sizeof(Slot) == 16);

    // Room for that many more entries, in steps: a master's list is merged
    // into again and again, and each move of its entries is an allocation and
    // a free, the free often on another thread's heap.
    void Grow(std::size_t entries, std::size_t textBytes);
    // Appends the id's bytes into the room made for them and gives their offset.
    std::uint32_t Store(std::string_view id);
    // Made before an id of that size is stored, so that a failure leaves the
    // entries as they were.
    void RoomForOneMore(std::size_t textBytes);

    Slot* Slots() { return reinterpret_cast<Slot*>(m_store.get()); }
    const Slot* Slots() const { return reinterpret_cast<const Slot*>(m_store.get()); }
    char* TextData() { return reinterpret_cast<char*>(m_store.get()) + m_room * sizeof(Slot); }
    const char* TextData() const { return reinterpret_cast<const char*>(m_store.get()) + m_room * sizeof(Slot); }
    // Moves what is held into a store of room for `room` entries and
    // `textRoom` bytes of ids (no less than is held).
    void Reallocate(std::size_t room, std::size_t textRoom);
    // Emptied, with room for that many entries and bytes of ids (see Filler).
    void Refill(std::size_t entries, std::size_t textBytes);
    // What `other` holds, into room made for it.
    void CopyIn(const LeveledEntries& other);
    // The text room wanted for that many more bytes of ids.
    std::size_t TextRoomFor(std::size_t textBytes) const;

    // Room for m_room entries, then for m_textRoom bytes of ids.
    std::unique_ptr<std::byte[]> m_store;
    // In 32 bits, as a record counts them: a master holds a hundred thousand
    // lists and more.
    std::uint32_t m_count = 0;
    std::uint32_t m_room = 0;
    std::uint32_t m_textSize = 0;
    std::uint32_t m_textRoom = 0;
};

} // namespace quenbrook
