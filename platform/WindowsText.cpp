#ifdef _WIN32

#include "platform/WindowsText.h"

#include "platform/WindowsFile.h"

namespace quenbrook {

namespace {

std::wstring Widen(UINT codePage, std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(UINT codePage, std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace

std::wstring WideFromUtf8(std::string_view utf8)
{
    return Widen(CP_UTF8, utf8);
}

std::string Utf8FromWide(std::wstring_view wide)
{
    return Narrow(CP_UTF8, wide);
}

std::string Utf8FromAnsi(std::string_view ansi)
{
    return Utf8FromWide(Widen(CP_ACP, ansi));
}

std::string AnsiFromUtf8(std::string_view utf8)
{
    return Narrow(CP_ACP, WideFromUtf8(utf8));
}

} // namespace quenbrook

#endif
