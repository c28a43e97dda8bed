/*
 * Decides whether a list record's data has the one layout that is accepted, even when only its
 * first bytes are at hand. CheckListLayout leads a Walk through the subrecords in their fixed
 * order; each step either moves past one subrecord or returns a verdict that ends the check at
 * once. Limits set by the record's size are tested before those set by the bytes present, so a
 * subrecord that cannot fit is refused without asking for more.
 */
#include "plugin/ListLayout.h"

#include "plugin/Format.h"
#include "plugin/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace quenbrook {

namespace {

// Walks the subrecords one after another. Each step gives no verdict while
// all is well, so that a walk reads as the layout.
class Walk
{
public:
    Walk(const std::uint8_t* data, std::size_t have, std::uint64_t size) : m_data(data), m_have(have), m_size(size) {}

    // A subrecord with exactly `size` bytes of data.
    std::optional<ListLayout> Fixed(Format::Tag tag, std::size_t size)
    {
        if (auto verdict = Header(tag, {}))
            return verdict;
        if (m_subrecordSize != size)
            return ListLayout::Mismatch;
        return Enter();
    }

    // A subrecord of either tag holding a text that ends in its only NUL.
    std::optional<ListLayout> Text(Format::Tag tag, Format::Tag other = {})
    {
        if (auto verdict = Header(tag, other))
            return verdict;
        if (m_subrecordSize == 0)
            return ListLayout::Mismatch;
        const std::uint64_t end = m_at + Format::kSubrecordHeaderSize + m_subrecordSize;
        if (end > m_size)
            return ListLayout::Mismatch;
        const std::uint64_t text = m_at + Format::kSubrecordHeaderSize;
        const std::uint64_t present = std::min<std::uint64_t>(end, m_have);
        const void* nul =
            present > text ? std::memchr(m_data + text, 0, static_cast<std::size_t>(present - text)) : nullptr;
        // A NUL before the last byte settles the matter early: with 5 bytes of text and a NUL at
        // the third, the answer is Mismatch even while the last two are absent.
        if (nul && static_cast<const std::uint8_t*>(nul) != m_data + end - 1)
            return ListLayout::Mismatch;
        // This must come before the test for no NUL at all, since the NUL may still lie among the
        // absent bytes.
        if (end > m_have)
            return ListLayout::NeedsMore;
        if (!nul)
            return ListLayout::Mismatch;
        m_at = end;
        return std::nullopt;
    }

    // The 32-bit number that the last fixed subrecord held.
    std::uint32_t Number() const { return LittleEndian::Read<std::uint32_t>(m_data + m_at - sizeof(std::uint32_t)); }

    std::uint64_t left() const { return m_size - m_at; }
    bool AtEnd() const { return m_at == m_size; }

private:
    std::optional<ListLayout> Header(Format::Tag tag, Format::Tag other)
    {
        // Subtracting cannot wrap, because m_at never passes m_size.
        if (Format::kSubrecordHeaderSize > m_size - m_at)
            return ListLayout::Mismatch;
        if (m_at + Format::kSubrecordHeaderSize > m_have)
            return ListLayout::NeedsMore;
        const Format::Tag found(reinterpret_cast<const char*>(m_data + m_at), tag.size());
        if (found != tag && found != other)
            return ListLayout::Mismatch;
        // Sets the size that Text, Fixed and Enter go by, but leaves m_at at the header until the
        // whole subrecord has passed.
        m_subrecordSize = LittleEndian::Read<std::uint32_t>(m_data + m_at + Format::kSubrecordSizeOffset);
        return std::nullopt;
    }

    // Into a fixed subrecord, whose bytes must be present to be read.
    std::optional<ListLayout> Enter()
    {
        const std::uint64_t end = m_at + Format::kSubrecordHeaderSize + m_subrecordSize;
        if (end > m_size)
            return ListLayout::Mismatch;
        if (end > m_have)
            return ListLayout::NeedsMore;
        m_at = end;
        return std::nullopt;
    }

    const std::uint8_t* m_data;
    std::uint64_t m_have;
    std::uint64_t m_size;
    // Start of the next subrecord. It moves only once that subrecord's end is within both m_size
    // and m_have, so bytes before it may always be read.
    std::uint64_t m_at = 0;
    std::uint64_t m_subrecordSize = 0;
};

} // namespace

ListLayout CheckListLayout(const std::uint8_t* data, std::size_t have, std::uint64_t size)
{
    using namespace Format;
    Walk walk(data, have, size);
    if (auto verdict = walk.Text(kName))
        return *verdict;
    if (auto verdict = walk.Fixed(kListFlags, kFlagsSize))
        return *verdict;
    if (auto verdict = walk.Fixed(kChanceNone, kChanceNoneSize))
        return *verdict;
    if (auto verdict = walk.Fixed(kCount, kCountSize))
        return *verdict;
    // Must directly follow the step over the count, as Number reads the four bytes just before the
    // walk's position.
    const std::uint32_t count = walk.Number();
    // Two headers, an id that is only its NUL, and the level. A count too large for what is left
    // is refused here, before the loop could answer NeedsMore for it.
    const std::uint64_t smallestEntry = 2 * kSubrecordHeaderSize + 1 + kLevelSize;
    if (count > walk.left() / smallestEntry)
        return ListLayout::Mismatch;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (auto verdict = walk.Text(kItemId, kCreatureId))
            return *verdict;
        if (auto verdict = walk.Fixed(kLevel, kLevelSize))
            return *verdict;
    }
    // Bytes left after the last entry are a mismatch too, also when the count is 0.
    return walk.AtEnd() ? ListLayout::Matches : ListLayout::Mismatch;
}

} // namespace quenbrook
