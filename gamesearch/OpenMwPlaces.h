#pragma once

#include <string>
#include <vector>

namespace quenbrook {

// Where one OpenMW installation looks for its configuration: the folders its
// path tokens stand for, and the configuration files it starts from.
struct OpenMwPlaces
{
    std::string label;             // for messages: "OpenMW", "OpenMW (Flatpak)"
    std::string localFolder;       // ?local?, the engine's own folder; empty when not known
    std::string globalFolder;      // the system-wide configuration; empty where there is none
    std::string userConfigFolder;  // ?userconfig?
    std::string userDataFolder;    // ?userdata?
    std::string globalDataFolder;  // ?global?; empty where there is none
    // The user's openmw.cfg: the one in userConfigFolder unless one was chosen.
    std::string userConfigFile;
    bool userConfigChosen = false;
};

// What the places depend on.
struct OpenMwEnvironment
{
    std::string home;            // $HOME, else the home the user database gives
    std::string xdgConfigHome;   // $XDG_CONFIG_HOME; empty when unset
    std::string xdgDataHome;     // $XDG_DATA_HOME; empty when unset
    std::string documents;       // Windows: the user's Documents folder
    std::string searchPath;      // $PATH, where the engine is looked for
    std::string systemFlatpaks = "/var/lib/flatpak";  // the system-wide Flatpak installation

    static OpenMwEnvironment FromProcess();
};

enum class OpenMwSystem { Linux, MacOs, Windows };

// The installations a user of that system may have, in the order they are
// searched: on Linux the system's own package, then the Flatpak; elsewhere one.
std::vector<OpenMwPlaces> OpenMwInstallations(OpenMwSystem system, const OpenMwEnvironment& env);

// This system's installations, from this process's environment.
std::vector<OpenMwPlaces> UsualOpenMwInstallations();

// `places` with `config`, an openmw.cfg or the folder that holds one, as the
// user's configuration.
OpenMwPlaces WithUserConfig(OpenMwPlaces places, const std::string& config);

} // namespace quenbrook
