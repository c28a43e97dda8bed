#pragma once

#include "platform/CodePage.h"

#include <string>
#include <string_view>

namespace quenbrook::win32 {

// The wide functions' UTF-16 and the program's UTF-8; invalid UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// 8-bit text of the game's files, decoded in its code page.
std::wstring DecodeAnsi(std::string_view bytes, CodePage codePage);

std::u16string_view AsUtf16(std::wstring_view text);

} // namespace quenbrook::win32
