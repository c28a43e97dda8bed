#include "lists/FirstListIndex.h"

#include "lists/Words.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace quenbrook {

namespace {

std::uint64_t Load64(const char* at) { return LoadWord<std::uint64_t>(at); }
std::uint64_t Load32(const char* at) { return LoadWord<std::uint32_t>(at); }

// The high and low halves of the full product folded together: every bit of
// both words reaches every bit of the result, low bits included (a probe
// starts from them).
std::uint64_t Fold(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

constexpr std::uint64_t kMix0 = 0xa0761d6478bd642full, kMix1 = 0xe7037ed1a0b428dbull,
                        kMix2 = 0x8ebc6af09c88c6e3ull;

} // namespace

std::uint32_t FirstListIndex::Hash(std::string_view name, std::int32_t creature)
{
    // Every list read is hashed once, and names are short: 16 bytes a step,
    // words that overlap for the last ones rather than a byte at a time.
    const char* p = name.data();
    std::size_t n = name.size();
    std::uint64_t seed = kMix0 ^ static_cast<std::uint32_t>(creature);
    std::uint64_t a = 0, b = 0;
    if (n <= 16) {
        if (n >= 8) {
            a = Load64(p);
            b = Load64(p + n - 8);
        } else if (n >= 4) {
            a = Load32(p);
            b = Load32(p + n - 4);
        } else if (n > 0) {
            a = (std::uint64_t{static_cast<unsigned char>(p[0])} << 16) |
                (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) | static_cast<unsigned char>(p[n - 1]);
        }
    } else {
        for (; n > 16; n -= 16, p += 16)
            seed = Fold(Load64(p) ^ kMix1, Load64(p + 8) ^ seed);
        a = Load64(p + n - 16);
        b = Load64(p + n - 8);
    }
    const std::uint64_t folded = Fold(kMix1 ^ name.size(), Fold(a ^ kMix1, b ^ seed) ^ kMix2);
    const auto hash = static_cast<std::uint32_t>(folded ^ (folded >> 32));
    return hash ? hash : 1;  // so that 0 can stand for none
}

void FirstListIndex::Reserve(std::size_t lists)
{
    if (lists * 4 > m_slots.size() * 3)
        Rehash(std::bit_ceil(std::max<std::size_t>(lists * 4 / 3 + 1, 16)));
}

void FirstListIndex::Rehash(std::size_t slots)
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(slots));
    const std::size_t mask = slots - 1;
    // A slot's new home is its old one plus a multiple of the old size, so a
    // walk in slot order writes the new table in a few ascending runs, with
    // nothing to fetch ahead. The lists differ, so the first free slot is the
    // place.
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (!old[i].place)
            continue;
        std::size_t at = old[i].hash & mask;
        while (m_slots[at].place)
            at = (at + 1) & mask;
        m_slots[at] = old[i];
    }
}

} // namespace quenbrook
