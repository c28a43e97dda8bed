#include "gamesearch/SteamLibraries.h"

#include "platform/TextLines.h"

#include <filesystem>
#include <optional>

namespace quenbrook {

namespace fs = std::filesystem;

namespace {

// A quoted token from `pos`, decoded; nothing when there is none on this line.
std::optional<std::string> QuotedToken(std::string_view line, std::size_t& pos)
{
    pos = line.find('"', pos);
    if (pos == std::string_view::npos)
        return std::nullopt;
    std::string token;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return token;
        }
        if (c == '\\' && pos + 1 < line.size())
            c = line[++pos];
        token += c;
    }
    return std::nullopt;
}

std::vector<std::string> ReadLinesIfAny(const std::string& path)
{
    try {
        return ReadTextLines(path);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

std::vector<std::string> LibraryFoldersFromVdf(std::span<const std::string> lines)
{
    std::vector<std::string> folders;
    for (const std::string& line : lines) {
        std::size_t pos = 0;
        std::optional<std::string> key = QuotedToken(line, pos);
        // Older files list the libraries by number: "1" "/mnt/games/SteamLibrary".
        if (!key || (*key != "path" && key->find_first_not_of("0123456789") != std::string::npos) ||
            key->empty())
            continue;
        if (std::optional<std::string> value = QuotedToken(line, pos); value && !value->empty())
            folders.push_back(std::move(*value));
    }
    return folders;
}

std::vector<std::string> SteamRoots(const std::string& home)
{
    return {home + "/.steam/steam", home + "/.steam/root", home + "/.local/share/Steam",
            home + "/.var/app/com.valvesoftware.Steam/.local/share/Steam",
            home + "/snap/steam/common/.local/share/Steam"};
}

std::vector<std::string> SteamLibraryFolders(const std::string& home)
{
    std::vector<std::string> folders;
    std::vector<fs::path> seen;
    auto add = [&](const std::string& folder) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            return;
        fs::path canonical = fs::weakly_canonical(folder, ec);
        for (const fs::path& s : seen)
            if (s == canonical)
                return;
        seen.push_back(canonical);
        folders.push_back(folder);
    };
    for (const std::string& root : SteamRoots(home)) {
        add(root);
        for (const char* vdf : {"/steamapps/libraryfolders.vdf", "/config/libraryfolders.vdf"})
            for (const std::string& folder : LibraryFoldersFromVdf(ReadLinesIfAny(root + vdf)))
                add(folder);
    }
    return folders;
}

} // namespace quenbrook
