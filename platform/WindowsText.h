#pragma once

#ifdef _WIN32

#include <string>
#include <string_view>

namespace quenbrook {

// The system speaks UTF-16; the program's texts are UTF-8. Text that is not
// valid in its encoding gets U+FFFD where it breaks.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// Text in the system's ANSI code page (what Morrowind.ini and the game's
// installers write), as UTF-8.
std::string Utf8FromAnsi(std::string_view ansi);
// And back; a character the code page lacks becomes its default one ("?").
std::string AnsiFromUtf8(std::string_view utf8);

} // namespace quenbrook

#endif
