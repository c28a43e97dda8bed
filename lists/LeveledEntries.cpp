#include "lists/LeveledEntries.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quenbrook {

namespace {

// A list's ids are counted in 32 bits; a record, the most a list is written
// as, holds less than 4 GiB.
constexpr std::size_t kMostText = std::numeric_limits<std::uint32_t>::max();

void CheckRoom(std::size_t have, std::size_t more)
{
    if (more > kMostText - have)
        throw std::length_error("the ids of one leveled list take more than 4 GiB");
}

} // namespace

void LeveledEntries::reserve(std::size_t entries, std::size_t textBytes)
{
    CheckRoom(m_text.size(), textBytes);
    m_slots.reserve(m_slots.size() + entries);
    m_text.reserve(m_text.size() + textBytes);
}

LeveledEntries::Filler::Filler(LeveledEntries& entries, std::size_t most, std::size_t textBytes) : m_entries(entries)
{
    CheckRoom(0, textBytes);
    m_entries.clear();
    try {
        m_entries.m_slots.resize(most);
        m_entries.m_text.resize(textBytes);
    } catch (...) {
        m_entries.clear();  // no entries left without their ids
        throw;
    }
}

LeveledEntries::Filler::~Filler()
{
    m_entries.m_slots.resize(m_count);
    m_entries.m_text.resize(m_textUsed);
}

void LeveledEntries::Grow(std::size_t entries, std::size_t textBytes)
{
    CheckRoom(m_text.size(), textBytes);
    const std::size_t size = m_slots.size();
    if (size + entries > m_slots.capacity())
        m_slots.reserve(std::max(size + entries, size + size / 2));
    m_text.reserve(m_text.size() + textBytes);  // grows in steps of its own
}

std::uint32_t LeveledEntries::Store(std::string_view id)
{
    CheckRoom(m_text.size(), id.size());
    const auto offset = static_cast<std::uint32_t>(m_text.size());
    m_text.append(id);
    return offset;
}

void LeveledEntries::RoomForOneMore()
{
    if (m_slots.size() == m_slots.capacity())
        m_slots.reserve(2 * m_slots.size() + 1);
}

void LeveledEntries::push_back(std::int32_t level, std::string_view id, std::int32_t added)
{
    RoomForOneMore();
    const std::uint32_t offset = Store(id);
    m_slots.push_back({offset, static_cast<std::uint32_t>(id.size()), level, added});
}

void LeveledEntries::insert(std::size_t at, std::int32_t level, std::string_view id, std::int32_t added)
{
    RoomForOneMore();
    const std::uint32_t offset = Store(id);
    m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(at),
                   Slot{offset, static_cast<std::uint32_t>(id.size()), level, added});
}

void LeveledEntries::append(const LeveledEntries& other)
{
    CheckRoom(m_text.size(), other.m_text.size());
    m_slots.reserve(m_slots.size() + other.m_slots.size());
    const auto base = static_cast<std::uint32_t>(m_text.size());
    m_text.append(other.m_text);
    for (Slot slot : other.m_slots) {
        slot.offset += base;
        m_slots.push_back(slot);
    }
}

} // namespace quenbrook
