#include "lists/LeveledEntries.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace quenbrook {

namespace {

// A list's ids are counted in 32 bits; a record, the most a list is written
// as, holds less than 4 GiB.
constexpr std::size_t kMostText = std::numeric_limits<std::uint32_t>::max();

// Counted in 32 bits, as a record counts them.
constexpr std::size_t kMostEntries = std::numeric_limits<std::uint32_t>::max();

void CheckRoom(std::size_t have, std::size_t more)
{
    if (more > kMostText - have)
        throw std::length_error("the ids of one leveled list take more than 4 GiB");
}

void CheckEntries(std::size_t have, std::size_t more)
{
    if (more > kMostEntries - have)
        throw std::length_error("one leveled list holds more than 4294967295 entries");
}

// The next step of room, never past what can be counted.
std::size_t Step(std::size_t wanted, std::size_t most) { return std::min(wanted, most); }

} // namespace

LeveledEntries::LeveledEntries(const LeveledEntries& other)
{
    if (other.m_count == 0 && other.m_textSize == 0)
        return;
    Reallocate(other.m_count, other.m_textSize);
    CopyIn(other);
}

void LeveledEntries::CopyIn(const LeveledEntries& other)
{
    if (other.m_count)
        std::memcpy(Slots(), other.Slots(), other.m_count * sizeof(Slot));
    if (other.m_textSize)
        std::memcpy(TextData(), other.TextData(), other.m_textSize);
    m_count = other.m_count;
    m_textSize = other.m_textSize;
}

LeveledEntries& LeveledEntries::operator=(const LeveledEntries& other)
{
    if (this == &other)
        return *this;
    if (other.m_count > m_room || other.m_textSize > m_textRoom)
        return *this = LeveledEntries(other);
    CopyIn(other);  // into the room this has, as a vector's copy goes
    return *this;
}

LeveledEntries::LeveledEntries(LeveledEntries&& other) noexcept
    : m_store(std::move(other.m_store)),
      m_count(std::exchange(other.m_count, 0)),
      m_room(std::exchange(other.m_room, 0)),
      m_textSize(std::exchange(other.m_textSize, 0)),
      m_textRoom(std::exchange(other.m_textRoom, 0))
{
}

LeveledEntries& LeveledEntries::operator=(LeveledEntries&& other) noexcept
{
    if (this != &other) {
        m_store = std::move(other.m_store);
        m_count = std::exchange(other.m_count, 0);
        m_room = std::exchange(other.m_room, 0);
        m_textSize = std::exchange(other.m_textSize, 0);
        m_textRoom = std::exchange(other.m_textRoom, 0);
    }
    return *this;
}

void LeveledEntries::Reallocate(std::size_t room, std::size_t textRoom)
{
    auto store = std::make_unique_for_overwrite<std::byte[]>(room * sizeof(Slot) + textRoom);
    if (m_count)
        std::memcpy(store.get(), Slots(), m_count * sizeof(Slot));
    if (m_textSize)
        std::memcpy(store.get() + room * sizeof(Slot), TextData(), m_textSize);
    m_store = std::move(store);
    m_room = static_cast<std::uint32_t>(room);
    m_textRoom = static_cast<std::uint32_t>(textRoom);
}

void LeveledEntries::reserve(std::size_t entries, std::size_t textBytes)
{
    CheckRoom(m_textSize, textBytes);
    CheckEntries(m_count, entries);
    if (m_count + entries > m_room || m_textSize + textBytes > m_textRoom)
        Reallocate(std::max<std::size_t>(m_room, m_count + entries), std::max<std::size_t>(m_textRoom, m_textSize + textBytes));
}

void LeveledEntries::Refill(std::size_t entries, std::size_t textBytes)
{
    CheckRoom(0, textBytes);
    clear();
    reserve(entries, textBytes);
}

void LeveledEntries::Grow(std::size_t entries, std::size_t textBytes)
{
    CheckRoom(m_textSize, textBytes);
    CheckEntries(m_count, entries);
    const std::size_t room =
        m_count + entries > m_room ? Step(std::max(m_count + entries, std::size_t{m_count} + m_count / 2), kMostEntries)
                                   : m_room;
    const std::size_t textRoom = TextRoomFor(textBytes);
    if (room != m_room || textRoom != m_textRoom)
        Reallocate(room, textRoom);
}

std::size_t LeveledEntries::TextRoomFor(std::size_t textBytes) const
{
    // In steps, as a string grows.
    return m_textSize + textBytes > m_textRoom
               ? Step(std::max<std::size_t>(m_textSize + textBytes, 2 * std::size_t{m_textRoom}), kMostText)
               : m_textRoom;
}

std::uint32_t LeveledEntries::Store(std::string_view id)
{
    const auto offset = static_cast<std::uint32_t>(m_textSize);
    if (!id.empty())
        std::memcpy(TextData() + m_textSize, id.data(), id.size());
    m_textSize += static_cast<std::uint32_t>(id.size());
    return offset;
}

void LeveledEntries::RoomForOneMore(std::size_t textBytes)
{
    CheckRoom(m_textSize, textBytes);
    CheckEntries(m_count, 1);
    const std::size_t room = m_count == m_room ? Step(2 * std::size_t{m_room} + 1, kMostEntries) : m_room;
    const std::size_t textRoom = TextRoomFor(textBytes);
    if (room != m_room || textRoom != m_textRoom)
        Reallocate(room, textRoom);
}

void LeveledEntries::push_back(std::int32_t level, std::string_view id, std::int32_t added)
{
    RoomForOneMore(id.size());
    const std::uint32_t offset = Store(id);
    Slots()[m_count++] = Slot::Of(offset, id.size(), level, added);
}

void LeveledEntries::insert(std::size_t at, std::int32_t level, std::string_view id, std::int32_t added)
{
    RoomForOneMore(id.size());
    const std::uint32_t offset = Store(id);
    Slot* slots = Slots();
    std::memmove(slots + at + 1, slots + at, (m_count - at) * sizeof(Slot));
    slots[at] = Slot::Of(offset, id.size(), level, added);
    ++m_count;
}

void LeveledEntries::append(const LeveledEntries& other)
{
    const std::size_t count = other.m_count, textSize = other.m_textSize;  // `other` may be this
    reserve(count, textSize);
    const auto base = static_cast<std::uint32_t>(m_textSize);
    if (textSize)
        std::memcpy(TextData() + m_textSize, other.TextData(), textSize);
    m_textSize += static_cast<std::uint32_t>(textSize);
    Slot* slots = Slots();
    for (std::size_t i = 0; i < count; ++i) {
        Slot slot = other.Slots()[i];
        slot.offset += base;
        slots[m_count++] = slot;
    }
}

} // namespace quenbrook
