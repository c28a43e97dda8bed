/*
 * Works out an OpenMW load order from a chain of configuration files. ReadChain follows the
 * config= lines and uses ConfigReader to turn each openmw.cfg into a ConfigFile with absolute
 * paths; ReadOpenMwLoadOrder then merges these by priority into one OpenMwLoadOrder. Each value
 * travels as a Given, with its file and line, so that an error found after the merge can still
 * name its place. Warnings gather in one list passed down by reference. FindOpenMwLoadOrder and
 * ReadChosenOpenMwLoadOrder choose the installation to read, and Plugins() looks for the files on
 * disk only when called.
 */
#include "gamesearch/OpenMwLoadOrder.h"

#include "gamesearch/OpenMwConfigFile.h"
#include "platform/FileError.h"
#include "platform/TextLines.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace quenbrook {

namespace {

constexpr const char* kConfigName = "openmw.cfg";

// A value with the place that gave it, for messages.
struct Given
{
    std::string value;
    std::string file;
    int line = 0;

    std::string Where() const { return file + ", line " + std::to_string(line); }
};

// What one openmw.cfg gives, its paths made absolute.
struct ConfigFile
{
    std::string path;
    std::vector<Given> content, data, config, replace;
    // data-local's value is empty when its path was left out.
    std::optional<Given> dataLocal, encoding;
};

std::string Join(const std::string& folder, const std::string& name)
{
    return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(name));
}

// The folder as config= chains compare folders: "a/./b/" is "a/b".
std::string FolderKey(const std::string& folder)
{
    // lexically_normal() keeps a trailing separator, so "a/b/" and "a/b" would differ without the
    // loop. The size test leaves the root "/" whole. The disk is not consulted: a link and its
    // target have different keys.
    std::string key = Utf8FromPath(PathFromUtf8(folder).lexically_normal());
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

std::string AsciiLower(std::string_view text)
{
    // Bytes outside A to Z stay as they are, which keeps UTF-8 sequences intact and the result
    // independent of the locale.
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string Extension(const std::string& name)
{
    // The dot is part of the result: "Better.Rocks.ESP" gives ".esp", and a name without a dot
    // gives an empty string.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : AsciiLower(std::string_view(name).substr(dot));
}

bool IsPlugin(const std::string& name)
{
    const std::string ext = Extension(name);
    return ext == ".esp" || ext == ".omwaddon";
}

bool IsMasterOrScripts(const std::string& name)
{
    const std::string ext = Extension(name);
    return ext == ".esm" || ext == ".omwgame" || ext == ".omwscripts";
}

[[noreturn]] void Refuse(const Given& at, const std::string& why)
{
    throw FileError(FileError::Cause::Other, FullPath(at.file),
                    "line " + std::to_string(at.line) + " " + why + ", and OpenMW does not start with that");
}

// Reads single configuration files for ReadChain. It keeps references to the places and the
// warnings, so both must outlive it; Read is const and yet may add warnings.
class ConfigReader
{
public:
    ConfigReader(const OpenMwPlaces& places, std::vector<std::string>& warnings)
        : m_places(places), m_warnings(warnings)
    {
    }

    // The openmw.cfg of `folder`, or nothing when it holds none.
    std::optional<ConfigFile> Read(const std::string& folder) const
    {
        // A configuration chosen by hand may have a name other than openmw.cfg, so for the user's
        // folder the path comes from the places and is not built from the folder.
        const bool users = FolderKey(folder) == FolderKey(m_places.userConfigFolder);
        const std::string path = users ? m_places.userConfigFile : Join(folder, kConfigName);
        std::error_code ec;
        if (!fs::is_regular_file(PathFromUtf8(path), ec))
            return std::nullopt;
        const std::vector<std::string> lines = ReadTextLines(path);
        ConfigFile file{path, {}, {}, {}, {}, {}, {}};
        // Keys not named below are passed over without a warning. A key under a "[name]" line
        // carries its prefix, so "Fog.data" is not taken for "data".
        for (const OpenMwSetting& s : ParseOpenMwConfig(lines, path)) {
            Given given{s.value, path, s.line};
            if (s.key == "content") {
                file.content.push_back(std::move(given));
            } else if (s.key == "replace") {
                file.replace.push_back(std::move(given));
            } else if (s.key == "encoding") {
                Once(file.encoding, std::move(given), s.key);
            } else if (s.key == "data" || s.key == "config") {
                // A path that cannot be resolved never enters its list; PathOf has already added
                // the warning.
                if (std::optional<std::string> resolved = PathOf(given, folder)) {
                    given.value = std::move(*resolved);
                    (s.key == "data" ? file.data : file.config).push_back(std::move(given));
                }
            } else if (s.key == "data-local") {
                // The empty value still fills the slot. A second data-local= in this file is
                // therefore refused, and one from a lower file does not step in when the files are
                // merged.
                given.value = PathOf(given, folder).value_or("");
                Once(file.dataLocal, std::move(given), s.key);
            }
        }
        return file;
    }

private:
    static void Once(std::optional<Given>& slot, Given given, const std::string& key)
    {
        // The error names the later line as the place and the earlier one in brackets, so the slot
        // is tested before it is overwritten.
        if (slot)
            Refuse(given, "gives " + key + "= again (line " + std::to_string(slot->line) +
                              " gave it), which takes one value");
        slot = std::move(given);
    }

    // The path a path setting names, absolute; nothing, with a warning, when it cannot be known.
    std::optional<std::string> PathOf(const Given& given, const std::string& folder) const
    {
        // Quotes are taken off before the token is looked for, so a quoted value may begin with a
        // token too.
        const UnquotedPath unquoted = UnquotePath(given.value);
        if (unquoted.unterminated)
            Refuse(given, "quotes a path without its closing quote");
        if (!unquoted.ignored.empty())
            m_warnings.push_back(given.Where() + ": \"" + unquoted.ignored +
                                 "\" after the closing quote is ignored, as OpenMW ignores it");
        const std::string& raw = unquoted.path;
        if (raw.empty() || raw.front() != '?') {
            const fs::path path = PathFromUtf8(raw);
            // An empty value gives the folder of the configuration file itself.
            return Utf8FromPath(path.is_absolute() ? path : PathFromUtf8(folder) / path);
        }
        const std::size_t close = raw.find('?', 1);
        // Without a closing "?" it is no token: a path relative to the engine's
        // working folder, which is the engine's own.
        const std::string token = close == std::string::npos ? "?local?" : raw.substr(0, close + 1);
        // "?userdata?mods" splits into the token "?userdata?" and the rest "mods", which gives the
        // folder "mods" in userDataFolder. "?mods" has no second "?", so the whole of it is kept
        // as the rest and is looked for under localFolder.
        const std::string rest = close == std::string::npos ? raw : raw.substr(close + 1);
        const std::map<std::string, const std::string*> tokens{
            {"?local?", &m_places.localFolder},
            {"?userconfig?", &m_places.userConfigFolder},
            {"?userdata?", &m_places.userDataFolder},
            {"?global?", &m_places.globalDataFolder},
        };
        const auto found = tokens.find(token);
        if (found == tokens.end()) {
            m_warnings.push_back(given.Where() + ": " + raw + " begins with the unknown token " + token +
                                 "; it is left out, as OpenMW leaves it out");
            return std::nullopt;
        }
        // A known token without a folder, such as ?global? on Windows, has to be caught here: an
        // empty base would turn the rest into a path relative to this process.
        if (found->second->empty()) {
            m_warnings.push_back(given.Where() + ": the folder that " + token + " stands for is not known here, so " +
                                 raw + " is left out");
            return std::nullopt;
        }
        fs::path path = PathFromUtf8(*found->second);
        // Appending an empty path would add a trailing separator.
        if (!rest.empty())
            path /= PathFromUtf8(rest);
        return Utf8FromPath(path);
    }

    const OpenMwPlaces& m_places;
    std::vector<std::string>& m_warnings;
};

// The files of the chain, from the lowest priority to the highest.
std::vector<ConfigFile> ReadChain(const OpenMwPlaces& places, std::vector<std::string>& warnings)
{
    const ConfigReader reader(places, warnings);
    std::vector<ConfigFile> files;
    std::set<std::string> seen;
    std::vector<std::string> pending;  // the next folder to read at the back

    // `pending` is a stack, so the names are pushed in reverse to come off in file order. If a
    // file names A then B, and A names C, the order is A, C, B: whatever A leads to has lower
    // priority than B.
    auto namesOf = [&](const ConfigFile& file) {
        for (auto it = file.config.rbegin(); it != file.config.rend(); ++it)
            pending.push_back(it->value);
    };
    auto readPending = [&] {
        while (!pending.empty()) {
            const std::string folder = std::move(pending.back());
            pending.pop_back();
            // The folder is marked before its file is read, so files that name each other, or
            // themselves, cannot loop. A folder without an openmw.cfg is marked as well.
            if (!seen.insert(FolderKey(folder)).second) {
                warnings.push_back(folder + " is named by config= more than once; its openmw.cfg is read once");
                continue;
            }
            std::optional<ConfigFile> file = reader.Read(folder);
            if (!file)
                continue;
            const bool replacing = std::any_of(file->replace.begin(), file->replace.end(),
                                               [](const Given& r) { return r.value == "config"; });
            // The size test also guards the empty list, which resize(1) would fill with a blank
            // file. Folders already waiting in `pending` stay there and are read after this file.
            if (replacing && files.size() > 1)
                files.resize(1);
            namesOf(*file);
            files.push_back(std::move(*file));
        }
    };

    std::optional<ConfigFile> first;
    for (const std::string* folder : {&places.localFolder, &places.globalFolder}) {
        if (folder->empty())
            continue;
        // Marked even if it turns out to hold no file, so a later config= line that names it only
        // brings the warning. When the local folder has a file, the global one is not marked and
        // can still be reached through config=.
        seen.insert(FolderKey(*folder));
        if ((first = reader.Read(*folder)))
            break;
    }
    if (first) {
        // The names are taken, and config is tested, before the file is moved into the list.
        namesOf(*first);
        if (first->config.empty())
            pending.push_back(places.userConfigFolder);
        files.push_back(std::move(*first));
    } else {
        pending.push_back(places.userConfigFolder);
    }
    readPending();
    // Testing `seen` first avoids the warning about a folder named twice when the chain has
    // already read the user's file.
    if (places.userConfigChosen && !seen.contains(FolderKey(places.userConfigFolder))) {
        pending.push_back(places.userConfigFolder);
        readPending();
    }
    return files;
}

CodePage CodePageOf(const std::optional<Given>& encoding)
{
    // The names are compared exactly, case included; with no encoding= the code page is
    // Windows1252.
    if (!encoding || encoding->value == "win1252")
        return CodePage::Windows1252;
    if (encoding->value == "win1250")
        return CodePage::Windows1250;
    if (encoding->value == "win1251")
        return CodePage::Windows1251;
    Refuse(*encoding, "gives encoding=" + encoding->value + ", which is none of win1250, win1251 and win1252");
}

// The entries of one folder by their names in ASCII lower case, each with its spellings.
using FolderIndex = std::map<std::string, std::set<std::string>>;

FolderIndex IndexFolder(const std::string& folder)
{
    FolderIndex index;
    std::error_code ec;
    // Errors end the loop and do not throw: a folder that cannot be opened gives an empty index,
    // and one that fails midway gives the entries read so far.
    for (fs::directory_iterator it(PathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = Utf8FromPath(it->path().filename());
        index[AsciiLower(name)].insert(std::move(name));
    }
    return index;
}

} // namespace

std::string OpenMwLoadOrder::UserConfigFile() const
{
    // configFiles runs from the lowest priority to the highest, so the last one is wanted.
    return configFiles.empty() ? std::string() : configFiles.back();
}

LoadOrderPlugins OpenMwLoadOrder::Plugins() const
{
    // One slot for each data folder, at the same position. A folder is listed when a search first
    // reaches it and its index is then reused, so a folder is listed at most once per call, and
    // not at all if the folders above it hold every plugin.
    std::vector<std::optional<FolderIndex>> indexes(dataFolders.size());
    LoadOrderPlugins plugins;
    for (const std::string& name : contentFiles) {
        if (!IsPlugin(name))
            continue;
        std::optional<std::string> path;
        // Counts down from the last folder and stops at the first hit; with three folders i is 2,
        // 1, 0. The decrement comes after the test, so the unsigned index does not wrap inside the
        // loop.
        for (std::size_t i = dataFolders.size(); i-- > 0 && !path;) {
            if (!indexes[i])
                indexes[i] = IndexFolder(dataFolders[i]);
            const auto found = indexes[i]->find(AsciiLower(name));
            if (found == indexes[i]->end())
                continue;
            // Spelled as named if the folder has that spelling, else the lowest
            // in byte order, so that the folder's listing order does not matter.
            const std::set<std::string>& spellings = found->second;
            // If the folder holds "Rocks.esp" and "rocks.esp", the name "rocks.esp" takes the
            // second, while "ROCKS.esp" takes "Rocks.esp", as "R" sorts before "r".
            path = Join(dataFolders[i], spellings.contains(name) ? name : *spellings.begin());
        }
        if (path) {
            plugins.push_back({name, *path, nullptr});
            continue;
        }
        // Named as if in the highest-priority folder, where it would be taken from.
        const std::string where =
            dataFolders.empty() ? Utf8FromPath(PathFromUtf8(UserConfigFile()).parent_path()) : dataFolders.back();
        const std::string missing = FullPath(Join(where, name));
        // The error is stored and not thrown, so the other plugins are still listed and this one
        // keeps its position.
        plugins.push_back({name, missing, std::make_exception_ptr(FileError(FileError::Cause::NotFound, missing))});
    }
    return plugins;
}

OpenMwLoadOrder ReadOpenMwLoadOrder(const OpenMwPlaces& places)
{
    OpenMwLoadOrder order;
    const std::vector<ConfigFile> files = ReadChain(places, order.warnings);

    // From the highest priority down: a list takes the lower file's values
    // before its own unless a higher file replaces it; a single value is the
    // highest file's.
    std::vector<Given> content, data, replace;
    std::optional<Given> dataLocal, encoding;
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        // Built before this file's own replace= lines are joined, so they act on the files below
        // it and not on its own lists. With data=/g in the lower file and data=/u in the higher,
        // the result is /g, /u; if the higher one also says replace=data, it is /u alone.
        std::set<std::string> replaced;
        for (const Given& r : replace)
            replaced.insert(r.value);
        auto join = [&](const char* key, std::vector<Given>& list, const std::vector<Given>& lower) {
            if (!replaced.contains(key))
                list.insert(list.begin(), lower.begin(), lower.end());
        };
        join("content", content, file->content);
        join("data", data, file->data);
        // The replace lists are subject to the same rule: replace=replace in a higher file cancels
        // the replace= lines of the files below.
        join("replace", replace, file->replace);
        if (!dataLocal)
            dataLocal = file->dataLocal;
        if (!encoding)
            encoding = file->encoding;
    }
    for (const ConfigFile& file : files)
        order.configFiles.push_back(file.path);

    // Put after all data= folders, since Plugins() prefers the last folder. An empty value is a
    // path that was left out.
    if (dataLocal && !dataLocal->value.empty())
        data.push_back(*dataLocal);
    for (const Given& folder : data) {
        std::error_code ec;
        // Folders that do not exist, or cannot be examined, are dropped without a warning.
        if (fs::is_directory(PathFromUtf8(folder.value), ec))
            order.dataFolders.push_back(folder.value);
    }

    std::map<std::string, Given> named;
    for (const Given& file : content) {
        // The check runs on the merged list, so a name given once in each of two files is refused
        // as well. emplace() keeps the first entry, which lets the message name both places.
        if (const auto [earlier, fresh] = named.emplace(file.value, file); !fresh)
            Refuse(file, "names the content file " + file.value + " again (" + earlier->second.Where() + " named it)");
        if (!IsPlugin(file.value) && !IsMasterOrScripts(file.value))
            order.warnings.push_back(file.Where() + ": " + file.value +
                                     " is neither a plugin (.esp, .omwaddon), a master (.esm, .omwgame) nor scripts "
                                     "(.omwscripts); it is not merged");
        // Files of other kinds are kept here as well, and it is Plugins() that passes over them.
        order.contentFiles.push_back(file.value);
    }
    order.codePage = CodePageOf(encoding);
    return order;
}

OpenMwLoadOrder ReadChosenOpenMwLoadOrder(const std::vector<OpenMwPlaces>& installations, const std::string& config)
{
    OpenMwPlaces chosen = WithUserConfig(installations.empty() ? OpenMwPlaces{} : installations.front(), config);
    // WithUserConfig sets the same user folder whichever installation it starts from, so the
    // comparison stays valid after `chosen` changes. If none matches, the first installation's
    // other folders are kept.
    for (const OpenMwPlaces& places : installations)
        if (FolderKey(places.userConfigFolder) == FolderKey(chosen.userConfigFolder))
            chosen = WithUserConfig(places, config);
    std::error_code ec;
    // Tested here because the chain takes a missing file for a folder without configuration and
    // would go on without it.
    if (!fs::is_regular_file(PathFromUtf8(chosen.userConfigFile), ec))
        throw FileError(fs::is_directory(PathFromUtf8(chosen.userConfigFile), ec) ? FileError::Cause::IsDirectory
                                                                    : FileError::Cause::NotFound,
                        chosen.userConfigFile);
    return ReadOpenMwLoadOrder(chosen);
}

std::string OpenMwSearch::Describe() const
{
    std::string text = "No OpenMW load order was found. Looked at:";
    for (const std::string& line : lookedAt)
        text += "\n" + line;
    return text;
}

OpenMwSearch FindOpenMwLoadOrder(const std::vector<OpenMwPlaces>& installations)
{
    OpenMwSearch search;
    for (const OpenMwPlaces& places : installations) {
        // An error in one installation's configuration ends the whole search; later installations
        // are not tried in its place.
        OpenMwLoadOrder order = ReadOpenMwLoadOrder(places);
        if (!order.contentFiles.empty()) {
            search.loadOrder = std::move(order);
            search.label = places.label;
            return search;
        }
        std::string line = places.label + ": ";
        for (const std::string& file : order.configFiles)
            line += file + ", ";
        if (order.configFiles.empty()) {
            std::vector<std::string> absent;
            for (const std::string* folder : {&places.localFolder, &places.globalFolder})
                if (!folder->empty())
                    absent.push_back(Join(*folder, kConfigName));
            absent.push_back(places.userConfigFile);
            line += "no ";
            // Gives "no A" for one path, "no A nor B" for two and "no A, B nor C" for three.
            for (std::size_t i = 0; i < absent.size(); ++i)
                line += (i == 0 ? "" : i + 1 == absent.size() ? " nor " : ", ") + absent[i];
        } else {
            // Takes off the last ", "; at least one file was added in this branch.
            line.resize(line.size() - 2);
            line += order.configFiles.size() == 1 ? " names no content file" : " name no content file";
            if (std::find(order.configFiles.begin(), order.configFiles.end(), places.userConfigFile) ==
                order.configFiles.end())
                line += ", and there is no " + places.userConfigFile;
        }
        search.lookedAt.push_back(std::move(line));
    }
    return search;
}

} // namespace quenbrook
