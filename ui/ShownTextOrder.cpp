#include "ui/ShownTextOrder.h"

namespace quenbrook {

namespace {

// In a run of pairs, the capital is at the even (or odd) place and its small
// letter right after it.
bool IsPairCapital(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last && (c - first) % 2 == 0;
}

// The next code point of `text` at `i`, which it moves past; an unpaired
// surrogate stands for itself.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i)
{
    const char32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    return c;
}

// Characters compare in the order of their UTF-16 units, as Qt compares them:
// those past U+FFFF (surrogate pairs) between U+D7FF and U+E000.
char32_t SortKey(char32_t c)
{
    if (c < 0xD800)
        return c;
    if (c >= 0x10000)
        return c - 0x10000 + 0xD800;
    return c + 0x100000;
}

} // namespace

// The folding of Latin (up to U+017F), Greek, Cyrillic and the fullwidth
// Latin letters: every letter of the game's code pages and then some. Other
// scripts compare unfolded.
char32_t FoldCase(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    if (c < 0x100) {
        if (c == 0xB5)
            return 0x3BC;  // the micro sign folds to the Greek mu
        return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 0x20 : c;
    }
    if (c < 0x180) {
        if (c == 0x178)
            return 0xFF;
        if (c == 0x17F)
            return 's';
        if (IsPairCapital(c, 0x100, 0x12E) || IsPairCapital(c, 0x132, 0x136) || IsPairCapital(c, 0x139, 0x147) ||
            IsPairCapital(c, 0x14A, 0x176) || IsPairCapital(c, 0x179, 0x17D))
            return c + 1;
        return c;
    }
    if (c >= 0x370 && c < 0x400) {
        if (c == 0x386)
            return 0x3AC;
        if (c >= 0x388 && c <= 0x38A)
            return c + 0x25;
        if (c == 0x38C)
            return 0x3CC;
        if (c == 0x38E || c == 0x38F)
            return c + 0x3F;
        if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB))
            return c + 0x20;
        if (c == 0x3C2)
            return 0x3C3;
        return c;
    }
    if (c >= 0x400 && c < 0x530) {
        if (c < 0x410)
            return c + 0x50;
        if (c < 0x430)
            return c + 0x20;
        if (c == 0x4C0)
            return 0x4CF;
        if (IsPairCapital(c, 0x460, 0x480) || IsPairCapital(c, 0x48A, 0x4BE) || IsPairCapital(c, 0x4C1, 0x4CD) ||
            IsPairCapital(c, 0x4D0, 0x52E))
            return c + 1;
        return c;
    }
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c + 0x20;
    return c;
}

int CompareShownText(std::u16string_view a, std::u16string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = SortKey(FoldCase(NextCodePoint(a, i)));
        const char32_t y = SortKey(FoldCase(NextCodePoint(b, j)));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace quenbrook
