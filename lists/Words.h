#pragma once

#include <cstring>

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

} // namespace quenbrook
