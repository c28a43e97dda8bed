#include "plugin/ListRecord.h"

#include "plugin/Format.h"
#include "plugin/LittleEndian.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUENBROOK_SSE2 1
#endif

namespace {

#ifdef QUENBROOK_SSE2
// The 32 bytes from `at`, one bit for each NUL.
unsigned Nuls32(const std::uint8_t* at)
{
    const __m128i zero = _mm_setzero_si128();
    const auto low = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), zero)));
    const auto high = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)), zero)));
    return low | high << 16;
}
#endif

// The first NUL in [from, end), or end; `begin` <= from starts the bytes that
// may be read. Ids are short and there is one for every entry read: they are
// searched here, not by a call each.
const std::uint8_t* FirstNul(const std::uint8_t* begin, const std::uint8_t* from, const std::uint8_t* end)
{
#ifdef QUENBROOK_SSE2
    // Ids are of every length up to 32 or so: both halves are compared at
    // once, so that one branch decides, however long the id.
    if (end - from >= 32) {
        if (const unsigned nuls = Nuls32(from))
            return from + std::countr_zero(nuls);
        from += 32;
    } else if (from < end && end - begin >= 32) {
        // The last 32 bytes, those before `from` left out.
        const std::uint8_t* at = end - 32;
        const unsigned nuls = Nuls32(at) >> (from - at);
        return nuls ? from + std::countr_zero(nuls) : end;
    }
#else
    (void)begin;
    if constexpr (std::endian::native == std::endian::little) {
        // The lowest byte flagged is the first 0 (a flag above it may be false).
        constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
        for (int words = 0; words < 4 && end - from >= 8; ++words, from += 8) {
            std::uint64_t word;
            std::memcpy(&word, from, sizeof word);
            if (const std::uint64_t zeros = (word - kOnes) & ~word & kHighs)
                return from + std::countr_zero(zeros) / 8;
        }
    }
#endif
    const void* nul = std::memchr(from, 0, static_cast<std::size_t>(end - from));
    return nul ? static_cast<const std::uint8_t*>(nul) : end;
}

// The NUL that ends the id of an entry, at `id` just after its subrecord
// header; else as FirstNul. The header says the id's size, which is the truth
// in a file laid out as written: the NUL is then taken from it once the
// search agrees, so that the next entry's place need not wait for the search.
const std::uint8_t* IdNul(const std::uint8_t* begin, const std::uint8_t* id, const std::uint8_t* end)
{
#ifdef QUENBROOK_SSE2
    if (end - id >= 32) {
        const unsigned nuls = Nuls32(id);
        const std::uint32_t said = quenbrook::LittleEndian::Read<std::uint32_t>(
            id - quenbrook::Format::kSubrecordHeaderSize + quenbrook::Format::kSubrecordSizeOffset);
        const std::uint32_t at = said - 1;
        if (at < 32 && (nuls & ((2u << at) - 1)) == 1u << at) [[likely]]
            return id + at;
        if (nuls)
            return id + std::countr_zero(nuls);
        return FirstNul(begin, id + 32, end);
    }
#endif
    return FirstNul(begin, id, end);
}

// As ReadZString, for the one name of every list read: the offset past the
// NUL, 0 for none, with no optional to make and take apart.
std::size_t ReadText(std::span<const std::uint8_t> data, std::size_t offset, std::string& out)
{
    out.clear();
    if (offset >= data.size())
        return 0;
    const auto* begin = data.data() + offset;
    const auto* nul = FirstNul(data.data(), begin, data.data() + data.size());
    if (nul == data.data() + data.size())
        return 0;
    const auto size = static_cast<std::size_t>(nul - begin);
    // Made at its size: an assignment past the room held takes twice the
    // room, and a list's name is most often read into a string with none.
    if (size > out.capacity()) {
        std::string made(reinterpret_cast<const char*>(begin), size);
        out.swap(made);
    } else {
        out.assign(reinterpret_cast<const char*>(begin), size);
    }
    return static_cast<std::size_t>(nul - data.data()) + 1;
}

} // namespace

std::optional<std::size_t> ReadZString(std::span<const std::uint8_t> data, std::size_t offset,
                                       std::string& out)
{
    if (const std::size_t after = ReadText(data, offset, out))
        return after;
    return std::nullopt;
}

std::unique_ptr<CLeveledList> ParseListRecord(std::span<const std::uint8_t> data, bool isCreature)
{
    auto list = std::make_unique<CLeveledList>();
    if (!quenbrook::ParseListRecordInto(data, isCreature, *list))
        return nullptr;
    return list;
}

bool quenbrook::ParseListRecordInto(std::span<const std::uint8_t> data, bool isCreature, CLeveledList& list)
{
    using namespace quenbrook::Format;
    list.m_entries.clear();
    list.m_bCreature = isCreature ? 1 : 0;
    list.m_bEachItem = 0;
    list.m_bAllLevels = 0;

    const std::size_t afterName = ReadText(data, kNameText, list.m_strName);
    if (afterName == 0 || data.size() - afterName < kEntriesAfterName)
        return false;
    const std::uint8_t* fixed = data.data() + afterName;

    const std::uint8_t flags = fixed[kFlagsAfterName];
    if (flags == kFlagEachItem || flags == kFlagAllLevels || flags == kFlagBoth) {
        // A creature list knows no "each item": any of its flags means all levels.
        list.m_bEachItem = !isCreature && (flags & kFlagEachItem) ? 1 : 0;
        list.m_bAllLevels = isCreature || (flags & kFlagAllLevels) ? 1 : 0;
    }
    list.m_nChanceNone = fixed[kChanceNoneAfterName];
    std::uint32_t count = quenbrook::LittleEndian::Read<std::uint32_t>(fixed + kCountAfterName);

    std::size_t entry = afterName + kEntriesAfterName;
    // A count that cannot fit the record is refused before anything is reserved.
    const std::size_t smallestEntry = kEntryIdText + 1 + kEntryAfterId;
    if (count > (data.size() - entry) / smallestEntry)
        return false;
    // Each entry takes its id and a fixed number of bytes more: what is left
    // bounds the ids' text, and is exactly it in a record laid out as written.
    // An id within what is left of it leaves room for the fixed bytes of its
    // entry and of every entry after it, so that nothing else needs a check.
    quenbrook::LeveledEntries::Filler entries(list.m_entries, count, data.size() - entry - count * smallestEntry);
    const std::uint8_t* const begin = data.data();
    const std::uint8_t* const end = begin + data.size();
    const std::uint8_t* at = begin + entry;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* const id = at + kEntryIdText;
        const std::uint8_t* const nul = IdNul(begin, id, end);
        const auto size = static_cast<std::size_t>(nul - id);
        if (nul == end || size > entries.TextLeft())
            return false;
        const std::uint8_t* const afterId = nul + 1;
        const auto level = quenbrook::LittleEndian::Read<std::int32_t>(afterId + kLevelAfterId, kLevelSize);
        entries.Add(level, reinterpret_cast<const char*>(id), size, static_cast<std::size_t>(end - id));
        at = afterId + kEntryAfterId;
    }
    return true;
}
