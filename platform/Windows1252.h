#pragma once

#include <string>
#include <string_view>

namespace quenbrook {

// Texts of the game's files are 8-bit Windows-1252; file names on Linux are UTF-8.

// The UTF-8 spelling of Windows-1252 text. The five bytes the code page leaves
// undefined become the control characters of the same number, as Windows maps them.
std::string Windows1252ToUtf8(std::string_view text);

// The Unicode character of one byte.
char16_t Windows1252ToUnicode(unsigned char byte);

bool IsValidUtf8(std::string_view text);

// Appends one code point as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace quenbrook
