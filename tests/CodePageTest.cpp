// The code page tables against the system's own converters: every byte of
// the upper half, each as iconv maps it, or on Windows MultiByteToWideChar.

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <optional>
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

using namespace quenbrook;

namespace {

#ifdef _WIN32
// The byte's character as Windows gives it, or nothing for a byte it leaves undefined.
std::optional<char32_t> SystemCharacter(const char* codePage, unsigned char byte)
{
    const UINT page = static_cast<UINT>(std::atoi(codePage + 2));
    const char in[1] = {static_cast<char>(byte)};
    wchar_t out[2] = {};
    if (MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in, 1, out, 2) != 1)
        return std::nullopt;
    return static_cast<char32_t>(out[0]);
}
#else
// The byte's character as iconv gives it, or nothing for a byte it leaves undefined.
std::optional<char32_t> SystemCharacter(const char* codePage, unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-32LE", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = 4;
    const std::size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        return std::nullopt;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}
#endif

TEST(CodePageTest, EveryByteAsTheSystemConvertsIt)
{
    const std::pair<CodePage, const char*> pages[] = {
        {CodePage::Windows1250, "CP1250"}, {CodePage::Windows1251, "CP1251"}, {CodePage::Windows1252, "CP1252"}};
    for (const auto& [page, name] : pages) {
        ASSERT_TRUE(SystemCharacter(name, 'A')) << "the system has no converter for " << name;
        int undefined = 0;
        for (int b = 0; b < 256; ++b) {
            const std::optional<char32_t> expected = SystemCharacter(name, static_cast<unsigned char>(b));
            // Undefined bytes keep their number, as Windows maps them.
            undefined += !expected;
            EXPECT_EQ(static_cast<char32_t>(ToUnicode(page, static_cast<unsigned char>(b))),
                      expected.value_or(static_cast<char32_t>(b)))
                << name << " byte 0x" << std::hex << b;
        }
        EXPECT_LE(undefined, 5) << name;
    }
}

// Whole texts in UTF-8, as the window shows them: one to three bytes a
// character, ASCII as it is, the same byte another letter in each page.
TEST(CodePageTest, TextInUtf8)
{
    const struct
    {
        CodePage page;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {CodePage::Windows1252, "ex_loot 1\n", "ex_loot 1\n"},
        {CodePage::Windows1252, "\xC4rger \x80", "\xC3\x84rger \xE2\x82\xAC"},
        {CodePage::Windows1250, "\x8A", "\xC5\xA0"},
        {CodePage::Windows1251, "\xC0\xFF", "\xD0\x90\xD1\x8F"},
        {CodePage::Windows1252, "\x81", "\xC2\x81"},
        {CodePage::Windows1252, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8FromCodePage(c.page, c.bytes), c.utf8) << c.bytes;
}

} // namespace
