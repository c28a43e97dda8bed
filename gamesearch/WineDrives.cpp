#include "gamesearch/WineDrives.h"

#include "gamesearch/FolderLookup.h"

#include <cctype>
#include <filesystem>
#include <vector>

namespace quenbrook {

namespace fs = std::filesystem;

namespace {

// The parts of the path after its drive, with "." and ".." applied as Windows
// does, by the text alone; ".." at the root stays there.
std::vector<std::string_view> SplitParts(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// The drive's folder, with its link resolved so that messages show where it leads.
std::optional<std::string> DriveFolder(const std::string& prefix, char letter)
{
    fs::path link = fs::path(prefix) / "dosdevices" / (std::string(1, letter) + ":");
    std::error_code ec;
    if (!fs::is_directory(link, ec))
        return std::nullopt;
    fs::path target = fs::read_symlink(link, ec);
    if (ec)
        return link.string();
    if (target.is_relative())
        target = link.parent_path() / target;
    std::string folder = target.lexically_normal().string();
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

std::optional<std::string> WindowsPathInPrefix(const std::string& prefix, std::string_view windowsPath,
                                               std::string& why)
{
    if (windowsPath.size() < 2 || !std::isalpha(static_cast<unsigned char>(windowsPath[0])) ||
        windowsPath[1] != ':' || (windowsPath.size() > 2 && windowsPath[2] != '\\' && windowsPath[2] != '/')) {
        // Appended into room made first: GCC 12 warns, wrongly, of overlapping copies in "\"" + a temporary.
        std::string text;
        text.reserve(windowsPath.size() + 32);
        text += '"';
        text += windowsPath;
        text += "\" is not a path on a drive";
        why = std::move(text);
        return std::nullopt;
    }
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    std::optional<std::string> drive = DriveFolder(prefix, letter);
    if (!drive) {
        why = "drive " + std::string(1, static_cast<char>(std::toupper(letter))) + ": of " +
              std::string(windowsPath) + " is not mapped in " + prefix + "/dosdevices";
        return std::nullopt;
    }
    std::string folder = *drive;
    for (std::string_view part : SplitParts(windowsPath.substr(2))) {
        std::optional<std::string> next = FindInFolder(folder, part);
        if (!next) {
            why = (folder == "/" ? "" : folder) + "/" + std::string(part) + " (for " + std::string(windowsPath) +
                  ") was not found";
            return std::nullopt;
        }
        folder = std::move(*next);
    }
    return folder;
}

} // namespace quenbrook
