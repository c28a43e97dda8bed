#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace quenbrook {

// The bytes at `at`, wherever they lie, as one word of the machine's order:
// names and ids are compared and hashed a word at a time.
template <typename T>
T LoadWord(const char* at)
{
    T word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Names and ids are compared for every list and entry of every merge, and
// most are short: those of 8 to 32 bytes by words that overlap, without a
// call. Those of a game mostly share their beginnings, so the end is looked
// at first.
inline bool SameText(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    if (n < 8)
        return std::memcmp(a.data(), b.data(), n) == 0;
    const char* x = a.data();
    const char* y = b.data();
    auto word = [](const char* at) { return LoadWord<std::uint64_t>(at); };
    if (word(x + n - 8) != word(y + n - 8))
        return false;
    if (n <= 16)
        return word(x) == word(y);
    if (n <= 32)
        return ((word(x) ^ word(y)) | (word(x + 8) ^ word(y + 8)) | (word(x + n - 16) ^ word(y + n - 16))) == 0;
    return std::memcmp(x, y, n - 8) == 0;
}

} // namespace quenbrook
