#include "gamesearch/FolderLookup.h"

#include "platform/Windows1252.h"
#include "platform/WindowsText.h"
#include "platform/Utf8Path.h"

#include <filesystem>

#ifndef _WIN32
#include "platform/FolderNames.h"
#endif

namespace quenbrook {

namespace fs = std::filesystem;

namespace {

char32_t Fold(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    switch (c) {
    case 0x0152:  // OE
    case 0x0160:  // S caron
    case 0x017D:  // Z caron
        return c + 1;
    case 0x0178:  // Y diaeresis
        return 0xFF;
    default:
        return c;
    }
}

// `utf8` is valid UTF-8 here.
std::string FoldUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        AppendUtf8(out, Fold(c));
        i += length;
    }
    return out;
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(PathFromUtf8(path), ec));
}

std::string Join(const std::string& folder, std::string_view name)
{
    return JoinPath(folder, name);
}

} // namespace

std::string FoldCase(std::string_view name)
{
    return FoldUtf8(IsValidUtf8(name) ? std::string(name) : Windows1252ToUtf8(name));
}

std::optional<std::string> FindInFolder(const std::string& folder, std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    if (Exists(Join(folder, name)))
        return Join(folder, name);
    const std::string wanted = FoldCase(name);
    std::optional<std::string> best;
    std::error_code ec;
    for (fs::directory_iterator it(PathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = Utf8FromPath(it->path().filename());
        if (FoldCase(entry) == wanted && (!best || entry < *best))
            best = std::move(entry);
    }
    if (!best)
        return std::nullopt;
    return Join(folder, *best);
}

std::optional<std::string> FindWindowsName(const std::string& folder, std::string_view name)
{
    if (name.empty())
        return std::nullopt;
#ifdef _WIN32
    // There the name is in the system's own ANSI code page, as its files' names are.
    return FindInFolder(folder, WindowsNameAsPath(name));
#else
    if (Exists(Join(folder, name)))
        return Join(folder, name);
    return FindInFolder(folder, Windows1252ToUtf8(name));
#endif
}

FolderListing::FolderListing([[maybe_unused]] const std::string& folder)
{
#ifndef _WIN32
    // A folder that cannot be listed, wholly or in part, lists nothing more:
    // every name not listed is then asked for.
    ForEachName(folder, [&](std::string_view name) { m_names.emplace(name); });
#endif
}

std::optional<std::string> FindWindowsName(const std::string& folder, std::string_view name,
                                           const FolderListing& listing)
{
    // An entry listed by that very name is what Exists would find.
    if (!name.empty() && listing.Lists(name))
        return Join(folder, name);
    return FindWindowsName(folder, name);
}

std::string WindowsNameAsPath(std::string_view name)
{
#ifdef _WIN32
    return Utf8FromAnsi(name);
#else
    return std::string(name);
#endif
}

} // namespace quenbrook
