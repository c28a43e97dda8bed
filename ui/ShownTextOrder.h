#pragma once

#include <string_view>

namespace quenbrook {

// The order of a sorted list box: case-insensitive, character by character,
// each character compared by its simple case folding, in the order of UTF-16. Both window systems sort
// by this one rule, so a list reads the same on Linux and on Windows.
// Negative, zero or positive as `a` sorts before, with or after `b`.
int CompareShownText(std::u16string_view a, std::u16string_view b);

// The simple case folding of one character; itself where it has none.
char32_t FoldCase(char32_t c);

} // namespace quenbrook
