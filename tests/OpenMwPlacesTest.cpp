// Where each system's OpenMW keeps its configuration, from an environment
// given by the test.

#include "gamesearch/OpenMwPlaces.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace quenbrook;

namespace {

// The places as one line each, for comparing them whole.
std::vector<std::string> Lines(const std::vector<OpenMwPlaces>& installations)
{
    // One string per installation lets a single comparison check their number, order and fields.
    // An empty field shows as two spaces before the bar. userConfigFolder is not in the line, so
    // tests that care about it check it themselves.
    std::vector<std::string> lines;
    for (const OpenMwPlaces& p : installations)
        lines.push_back(p.label + " | local " + p.localFolder + " | global " + p.globalFolder + " | user " +
                        p.userConfigFile + " | data " + p.userDataFolder + " | ?global? " + p.globalDataFolder);
    return lines;
}

TEST(OpenMwPlacesTest, LinuxNativeThenFlatpak)
{
    TempDir dir;
    // The search path is left empty and the Flatpak folder does not exist, so no engine is found:
    // both local fields are empty, and the Flatpak has no global folder either.
    OpenMwEnvironment env;
    env.home = dir.Path("home");
    env.systemFlatpaks = dir.Path("var/lib/flatpak");
    EXPECT_EQ(Lines(OpenMwInstallations(OpenMwSystem::Linux, env)),
              (std::vector<std::string>{
                  "OpenMW | local  | global /etc/openmw | user " + env.home + "/.config/openmw/openmw.cfg | data " +
                      env.home + "/.local/share/openmw | ?global? /usr/share/games/openmw",
                  "OpenMW (Flatpak) | local  | global  | user " + env.home +
                      "/.var/app/org.openmw.OpenMW/config/openmw/openmw.cfg | data " + env.home +
                      "/.var/app/org.openmw.OpenMW/data/openmw | ?global? ",
              }));

    // The XDG folders when set; the engine where the search path finds it,
    // through its links; the Flatpak's own files where it is installed.
    env.xdgConfigHome = dir.Path("xdg-config");
    env.xdgDataHome = dir.Path("xdg-data");
    dir.Write("opt/openmw-0.48/openmw", "");
    fs::permissions(dir.Path("opt/openmw-0.48/openmw"), fs::perms::owner_all);
    dir.Write("bin/not-runnable/openmw", "");
    fs::create_directories(dir.Path("bin"));
    fs::create_symlink(dir.Path("opt/openmw-0.48/openmw"), dir.Path("bin/openmw"));
    fs::create_directories(dir.Path("bin/empty/openmw"));
    // Tried from left to right: a folder that does not exist, an empty entry, a folder whose
    // openmw is itself a folder, one whose openmw may not be executed, and last the one with the
    // link. The link's target gives the local folder, so opt/openmw-0.48 is expected and not bin.
    env.searchPath =
        dir.Path("nowhere") + "::" + dir.Path("bin/empty") + ":" + dir.Path("bin/not-runnable") + ":" + dir.Path("bin");
    const std::string files = dir.Path("var/lib/flatpak/app/org.openmw.OpenMW/current/active/files");
    // That this folder exists is enough for the Flatpak to get its local, global and ?global?
    // places.
    fs::create_directories(files);
    // The XDG folders move the places of the native installation alone; the Flatpak's user and
    // data folders stay below home/.var.
    EXPECT_EQ(Lines(OpenMwInstallations(OpenMwSystem::Linux, env)),
              (std::vector<std::string>{
                  "OpenMW | local " + dir.Path("opt/openmw-0.48") + " | global /etc/openmw | user " +
                      env.xdgConfigHome + "/openmw/openmw.cfg | data " + env.xdgDataHome +
                      "/openmw | ?global? /usr/share/games/openmw",
                  "OpenMW (Flatpak) | local " + files + "/bin | global " + files + "/etc/openmw | user " + env.home +
                      "/.var/app/org.openmw.OpenMW/config/openmw/openmw.cfg | data " + env.home +
                      "/.var/app/org.openmw.OpenMW/data/openmw | ?global? " + files + "/share/games/openmw",
              }));
}

TEST(OpenMwPlacesTest, MacOsAndWindows)
{
    // The system is an argument, so these expectations are plain strings that do not depend on the
    // system running the test, and the test creates nothing on disk.
    OpenMwEnvironment env;
    env.home = "/Users/nerevar";
    env.documents = "C:\\Users\\nerevar\\Documents";
    EXPECT_EQ(Lines(OpenMwInstallations(OpenMwSystem::MacOs, env)),
              std::vector<std::string>{"OpenMW | local /Applications/OpenMW.app/Contents/Resources | global "
                                       "/Library/Preferences/openmw | user /Users/nerevar/Library/Preferences/openmw/"
                                       "openmw.cfg | data /Users/nerevar/Library/Application Support/openmw | ?global? "
                                       "/Library/Application Support/openmw"});
    const std::vector<OpenMwPlaces> windows = OpenMwInstallations(OpenMwSystem::Windows, env);
    ASSERT_EQ(windows.size(), 1u);
    // The rest is joined with forward slashes, even behind the backslashes of documents.
    EXPECT_EQ(windows[0].userConfigFolder, "C:\\Users\\nerevar\\Documents/My Games/OpenMW");
    EXPECT_EQ(windows[0].userDataFolder, windows[0].userConfigFolder);
    EXPECT_TRUE(windows[0].globalFolder.empty());
}

TEST(OpenMwPlacesTest, AChosenConfigurationIsTheUsers)
{
    TempDir dir;
    // The name differs from openmw.cfg: a file that is chosen keeps its own name, while a chosen
    // folder gets openmw.cfg appended.
    const std::string file = dir.Write("profiles/main/custom.cfg", "");
    const OpenMwPlaces usual = OpenMwInstallations(OpenMwSystem::Linux, {}).front();
    const OpenMwPlaces byFile = WithUserConfig(usual, file);
    EXPECT_EQ(byFile.userConfigFile, file);
    EXPECT_EQ(byFile.userConfigFolder, dir.Path("profiles/main"));
    EXPECT_TRUE(byFile.userConfigChosen);
    EXPECT_EQ(byFile.globalFolder, usual.globalFolder);
    const OpenMwPlaces byFolder = WithUserConfig(usual, dir.Path("profiles/main"));
    // No such file was written: the path is made from the folder even though nothing exists there
    // under that name.
    EXPECT_EQ(byFolder.userConfigFile, dir.Path("profiles/main/openmw.cfg"));
    EXPECT_EQ(byFolder.userConfigFolder, dir.Path("profiles/main"));
}

} // namespace
