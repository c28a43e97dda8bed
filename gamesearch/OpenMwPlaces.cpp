/*
 * Lists the folders in which OpenMW installations keep their engine, configuration and data.
 * UsualOpenMwInstallations picks the system at compile time and gathers the environment, and
 * OpenMwInstallations turns the two into OpenMwPlaces. That second step takes the system as a
 * value and not from the platform macros, so the places of any of the three can be worked out on
 * any platform. WithUserConfig afterwards swaps in a user configuration chosen by hand.
 */
#include "gamesearch/OpenMwPlaces.h"

#include "platform/FileError.h"
#include "platform/ProgramStart.h"
#include "platform/Utf8Path.h"

#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace quenbrook {

namespace {

constexpr const char* kConfigName = "openmw.cfg";
constexpr const char* kFlatpakId = "org.openmw.OpenMW";

std::string Join(const std::string& folder, const std::string& name)
{
    return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(name));
}

std::string Variable(const char* name)
{
    return EnvironmentVariable(name);
}

// The folder of the first `program` on the search path, links resolved, as the
// engine itself finds its folder; empty when there is none.
std::string EngineFolder(const std::string& searchPath, const std::string& program, char separator)
{
    // Empty entries are skipped: "/a::/b" gives "/a" and "/b". The last entry sets start to size()
    // + 1, which ends the loop.
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(separator, start);
        if (end == std::string::npos)
            end = searchPath.size();
        const std::string folder = searchPath.substr(start, end - start);
        start = end + 1;
        if (folder.empty())
            continue;
        std::error_code ec;
        const fs::path candidate = PathFromUtf8(folder) / PathFromUtf8(program);
        // If the status cannot be read, it is not that of a regular file, so the entry is passed
        // over. One execute bit of the three is enough.
        const fs::file_status status = fs::status(candidate, ec);
        constexpr fs::perms runnable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        if (!fs::is_regular_file(status) || (status.permissions() & runnable) == fs::perms::none)
            continue;
        // If /usr/bin/openmw links to /opt/openmw/openmw, the result is /opt/openmw. When the link
        // cannot be resolved, the folder on the search path is used.
        const fs::path real = fs::canonical(candidate, ec);
        return Utf8FromPath((ec ? candidate : real).parent_path());
    }
    return {};
}

OpenMwPlaces Places(std::string label, std::string local, std::string global, std::string userConfig,
                    std::string userData, std::string globalData)
{
    // The values follow the field order of OpenMwPlaces. userConfigFile is filled in afterwards
    // from the struct, because the parameter has been moved from by then.
    OpenMwPlaces places{std::move(label), std::move(local), std::move(global), std::move(userConfig),
                        std::move(userData), std::move(globalData), {}, false};
    places.userConfigFile = Join(places.userConfigFolder, kConfigName);
    return places;
}

std::vector<OpenMwPlaces> LinuxInstallations(const OpenMwEnvironment& env)
{
    const std::string configHome = env.xdgConfigHome.empty() ? Join(env.home, ".config") : env.xdgConfigHome;
    const std::string dataHome = env.xdgDataHome.empty() ? Join(env.home, ".local/share") : env.xdgDataHome;
    std::vector<OpenMwPlaces> installations{Places("OpenMW", EngineFolder(env.searchPath, "openmw", ':'),
                                                   "/etc/openmw", Join(configHome, "openmw"),
                                                   Join(dataHome, "openmw"), "/usr/share/games/openmw")};

    // The Flatpak's engine and global files live inside its installation, the
    // user's own first; its user folders are the ones Flatpak gives the app.
    std::string files;
    for (const std::string& root : {Join(env.home, ".local/share/flatpak"), env.systemFlatpaks}) {
        const std::string candidate = Join(root, std::string("app/") + kFlatpakId + "/current/active/files");
        std::error_code ec;
        if (fs::is_directory(candidate, ec)) {
            files = candidate;
            break;
        }
    }
    const std::string app = Join(env.home, std::string(".var/app/") + kFlatpakId);
    // Added even when no Flatpak files were found. The engine's folders are then empty, but the
    // user's openmw.cfg is still looked for.
    installations.push_back(Places("OpenMW (Flatpak)", files.empty() ? "" : Join(files, "bin"),
                                   files.empty() ? "" : Join(files, "etc/openmw"), Join(app, "config/openmw"),
                                   Join(app, "data/openmw"), files.empty() ? "" : Join(files, "share/games/openmw")));
    return installations;
}

} // namespace

OpenMwEnvironment OpenMwEnvironment::FromProcess()
{
    OpenMwEnvironment env;
    env.home = Variable("HOME");
    env.xdgConfigHome = Variable("XDG_CONFIG_HOME");
    env.xdgDataHome = Variable("XDG_DATA_HOME");
    env.searchPath = Variable("PATH");
#ifdef _WIN32
    PWSTR documents = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents)))
        env.documents = Utf8FromPath(fs::path(documents));
    // The buffer has to be freed whether or not the call succeeded; CoTaskMemFree accepts null.
    CoTaskMemFree(documents);
#else
    // Without HOME the Linux and macOS user folders would become relative paths, so the user
    // database is asked.
    if (env.home.empty())
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
            env.home = user->pw_dir;
#endif
    return env;
}

std::vector<OpenMwPlaces> OpenMwInstallations(OpenMwSystem system, const OpenMwEnvironment& env)
{
    switch (system) {
    case OpenMwSystem::MacOs:
        return {Places("OpenMW", "/Applications/OpenMW.app/Contents/Resources", "/Library/Preferences/openmw",
                       Join(env.home, "Library/Preferences/openmw"),
                       Join(env.home, "Library/Application Support/openmw"), "/Library/Application Support/openmw")};
    case OpenMwSystem::Windows: {
        const std::string user = Join(env.documents, "My Games/OpenMW");
        // Windows has no global folders here, and one folder serves for both the user's
        // configuration and data.
        return {Places("OpenMW", EngineFolder(env.searchPath, "openmw.exe", ';'), "", user, user, "")};
    }
    case OpenMwSystem::Linux: break;
    }
    return LinuxInstallations(env);
}

std::vector<OpenMwPlaces> UsualOpenMwInstallations()
{
#if defined(_WIN32)
    constexpr OpenMwSystem system = OpenMwSystem::Windows;
#elif defined(__APPLE__)
    constexpr OpenMwSystem system = OpenMwSystem::MacOs;
#else
    constexpr OpenMwSystem system = OpenMwSystem::Linux;
#endif
    return OpenMwInstallations(system, OpenMwEnvironment::FromProcess());
}

OpenMwPlaces WithUserConfig(OpenMwPlaces places, const std::string& config)
{
    // A bare file name has an empty parent_path(), so the name goes through FullPath before its
    // folder is taken.
    const fs::path full = PathFromUtf8(FullPath(config));
    std::error_code ec;
    // Whatever is not an existing folder is taken for the file itself, under any name. A missing
    // file is not reported here; ReadChosenOpenMwLoadOrder tests for it.
    if (fs::is_directory(full, ec)) {
        places.userConfigFolder = Utf8FromPath(full);
        places.userConfigFile = Utf8FromPath(full / kConfigName);
    } else {
        places.userConfigFolder = Utf8FromPath(full.parent_path());
        places.userConfigFile = Utf8FromPath(full);
    }
    // Makes ReadChain read this file even if no config= line leads to it.
    places.userConfigChosen = true;
    return places;
}

} // namespace quenbrook
