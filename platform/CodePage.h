#pragma once

#include <string>
#include <string_view>

namespace quenbrook {

// The 8-bit code pages in which the game's texts come: Windows-1252 for the
// Western releases, Windows-1250 for the Central European ones, Windows-1251
// for the Cyrillic ones. Bytes below 0x80 are ASCII in all three.
enum class CodePage { Windows1250, Windows1251, Windows1252 };

// The Unicode character of one byte. A byte the code page leaves undefined
// becomes the control character of the same number, as Windows maps it.
char16_t ToUnicode(CodePage codePage, unsigned char byte);

// 8-bit text in `codePage`, spelled in UTF-8.
std::string Utf8FromCodePage(CodePage codePage, std::string_view bytes);

} // namespace quenbrook
