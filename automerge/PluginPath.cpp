#include "automerge/PluginPath.h"

#include "gamesearch/FolderLookup.h"
#include "platform/FileError.h"
#include "platform/Utf8Path.h"

#include <cctype>
#include <optional>

namespace quenbrook {

namespace {

// Why the name would not stay inside its folder, or empty text when it would.
std::string WhyUnsafe(const std::string& name)
{
    if (name.find_first_of("/\\") != std::string::npos)
        return "holds a path separator";
    // A drive needs no separator: "C:a.esp" passes the test above and is stopped here.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return "begins with a drive";
    if (name == "..")
        return "is \"..\"";
    if (name.find('\0') != std::string::npos)
        return "holds a NUL character";
    return {};
}

// The name with any NUL shown, so that the message names all of it.
std::string Printable(const std::string& name)
{
    std::string out;
    for (char c : name)
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out;
}

void RefuseUnsafe(const std::string& dataFolder, const std::string& name)
{
    if (std::string why = WhyUnsafe(name); !why.empty()) {
        const std::string folder = FullPath(dataFolder);
        throw FileError(FileError::Cause::Other, JoinPath(folder, Printable(name)),
                        "the plugin name \"" + Printable(name) + "\" " + why + ", so it would lead outside " +
                            folder + "; it was not opened");
    }
}

// Up to this many names, asking for each costs less than listing the folder.
constexpr std::size_t kNamesAskedFor = 16;

} // namespace

std::string PluginPath(const std::string& dataFolder, const std::string& name)
{
    RefuseUnsafe(dataFolder, name);
    return FindWindowsName(dataFolder, name).value_or(JoinPath(dataFolder, WindowsNameAsPath(name)));
}

std::string PluginPath(const std::string& dataFolder, const std::string& name, const FolderListing& listing)
{
    RefuseUnsafe(dataFolder, name);
    return FindWindowsName(dataFolder, name, listing).value_or(JoinPath(dataFolder, WindowsNameAsPath(name)));
}

LoadOrderPlugins PluginsInFolder(const std::string& dataFolder, const std::vector<std::string>& names)
{
    // A load order of a thousand plugins would ask for each file in turn, each
    // a walk of its whole path, before the first is read.
    std::optional<FolderListing> listing;
    if (names.size() > kNamesAskedFor)
        listing.emplace(dataFolder);
    LoadOrderPlugins plugins;
    for (const std::string& name : names) {
        try {
            plugins.push_back({name, listing ? PluginPath(dataFolder, name, *listing) : PluginPath(dataFolder, name),
                               nullptr});
        } catch (const FileError& e) {
            plugins.push_back({name, e.path(), std::current_exception()});
        }
    }
    return plugins;
}

} // namespace quenbrook
