/*
 * Turns plugin names into file paths in the data folder. PluginPath tests a name before looking it
 * up and throws when it refuses one; PluginsInFolder catches that and stores it with the plugin,
 * so the other names keep their places in the load order.
 */
#include "automerge/PluginPath.h"

#include "gamesearch/FolderLookup.h"
#include "platform/FileError.h"
#include "platform/Utf8Path.h"

#include <cctype>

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

} // namespace

std::string PluginPath(const std::string& dataFolder, const std::string& name)
{
    if (std::string why = WhyUnsafe(name); !why.empty()) {
        const std::string folder = FullPath(dataFolder);
        throw FileError(FileError::Cause::Other, JoinPath(folder, Printable(name)),
                        "the plugin name \"" + Printable(name) + "\" " + why + ", so it would lead outside " +
                            folder + "; it was not opened");
    }
    // The fallback path is built even when a file was found, since value_or evaluates its argument
    // first.
    return FindWindowsName(dataFolder, name).value_or(JoinPath(dataFolder, WindowsNameAsPath(name)));
}

LoadOrderPlugins PluginsInFolder(const std::string& dataFolder, const std::vector<std::string>& names)
{
    LoadOrderPlugins plugins;
    for (const std::string& name : names) {
        try {
            plugins.push_back({name, PluginPath(dataFolder, name), nullptr});
        } catch (const FileError& e) {
            // The exception pointer keeps the FileError alive beyond this handler, so that it can
            // be rethrown when the merge reaches the plugin.
            plugins.push_back({name, e.path(), std::current_exception()});
        }
    }
    return plugins;
}

} // namespace quenbrook
