// OpenMW's load order, read from configuration trees built in the test: the
// engine's folder, the global configuration, the user's, profiles named by
// config=, data folders and their plugins, each in a folder of the test's own.

#include "gamesearch/OpenMwLoadOrder.h"
#include "platform/FileError.h"
#include "tests/CaseName.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace quenbrook;

namespace {

// "$T" in a file's text or an expected path stands for the tree's folder.
std::string Expand(std::string text, const std::string& root)
{
    // Each search starts behind the path just put in. With the root /tmp/t, "$T/a" becomes
    // "/tmp/t/a" and the search goes on at its "/a", so a root that held $T itself would not be
    // expanded again and again.
    for (std::size_t at = text.find("$T"); at != std::string::npos; at = text.find("$T", at + root.size()))
        text.replace(at, 2, root);
    return text;
}

// The places of the tree: everything inside the test's folder.
OpenMwPlaces TreePlaces(const std::string& root)
{
    // Nothing here has to exist: the reader is handed places and looks for the files itself, which
    // is how a case can leave out the global or the local file. userConfigChosen keeps its default
    // until a test sets it.
    OpenMwPlaces places;
    places.label = "OpenMW";
    places.localFolder = root + "/engine";
    places.globalFolder = root + "/etc/openmw";
    // The tokens ?userconfig?, ?userdata? and ?global? stand for this folder and the two after it,
    // and ?local? for localFolder.
    places.userConfigFolder = root + "/home/.config/openmw";
    places.userDataFolder = root + "/home/.local/share/openmw";
    places.globalDataFolder = root + "/usr/share/games/openmw";
    // This has to be openmw.cfg in userConfigFolder, or config=?userconfig? would lead the chain
    // to some other file than the user's.
    places.userConfigFile = places.userConfigFolder + "/openmw.cfg";
    return places;
}

// These name the same files as globalFolder and userConfigFile in TreePlaces, written from the
// tree's folder; if one side changes, the other must follow. They are plain char pointers, so a
// case that appends text to one needs a std::string on the other side of the +.
const char* const kGlobal = "etc/openmw/openmw.cfg";
const char* const kUser = "home/.config/openmw/openmw.cfg";

// Debian's global openmw.cfg as its package installs it (its first lines and a
// few of its fallbacks), with its folders moved into the tree.
const char* const kDebianGlobal =
    "# This is the global openmw.cfg file. Do not modify!\n"
    "# Modifications should be done on the user openmw.cfg file instead\n"
    "# (see: https://openmw.readthedocs.io/en/master/reference/modding/paths.html)\n"
    "\n"
    "data=$T/usr/share/games/openmw/data\n"
    "data-local=\"?userdata?data\"\n"
    "resources=$T/usr/share/games/openmw/resources\n"
    "script-blacklist=Museum\n"
    "\n"
    "# lighting\n"
    "fallback=LightAttenuation_UseConstant,0\n"
    "fallback=Water_RippleScale,0.15, 6.5\n"
    "fallback=Weather_Blizzard_Ambient_Loop_Sound_ID, Blizzard\n";

// A case is a whole tree on disk and what is expected of reading it. The plugins in it can be
// empty files, since the load order is found from their names alone.
struct TreeCase
{
    const char* what;
    // Files by their place in the tree; a place ending in "/" is a folder.
    std::vector<std::pair<std::string, std::string>> files;
    // The plugins to merge, in order: each file, or "missing " and the path its error names.
    std::vector<std::string> plugins;
    // The configuration files read, from the lowest priority to the highest.
    std::vector<std::string> configs;
    // The members from here on have defaults, so a case may end before them. They are filled by
    // position: a case that expects warnings has to give the code page first, and one that sets
    // chosen has to give both, if only as {}.
    CodePage codePage = CodePage::Windows1252;
    std::vector<std::string> warnings = {};  // each a part of one warning, in order
    bool chosen = false;                     // the user's openmw.cfg chosen by hand
};

// googletest finds this overload by the argument's type and names the case in its messages instead
// of dumping the struct's bytes.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.what; }

class OpenMwTreeTest : public testing::TestWithParam<TreeCase> {};

// Builds the tree, reads it once and compares four results: the plugins, the configuration files,
// the code page and the warnings. $T is expanded in the files and in the expectations alike, since
// the folder's name is known only when the test runs.
TEST_P(OpenMwTreeTest, ReadsTheLoadOrderAsOpenMwDoes)
{
    const TreeCase& c = GetParam();
    TempDir dir;
    for (const auto& [place, text] : c.files) {
        // A data folder that does not exist is dropped from the load order, so a case that needs
        // an empty one has to make it: with "e/" there, a missing plugin is reported in e and not
        // in d.
        if (place.ends_with('/'))
            fs::create_directories(dir.Path(place));
        else
            dir.Write(place, Expand(text, dir.path()));
    }
    OpenMwPlaces places = TreePlaces(dir.path());
    // Says whether the user's file was picked by hand; if so it is read even when no config= leads
    // to it.
    places.userConfigChosen = c.chosen;
    const OpenMwLoadOrder order = ReadOpenMwLoadOrder(places);

    std::vector<std::string> plugins;
    for (const LoadOrderPlugin& plugin : order.Plugins()) {
        // A plugin that no data folder has does not stop the reading. It keeps its place in the
        // list and carries the error, so the plugins after it can still be compared.
        if (!plugin.error) {
            plugins.push_back(plugin.path);
            continue;
        }
        // An exception_ptr can be looked into only by throwing it again. An error of another type
        // than FileError leaves the test here and fails it.
        try {
            std::rethrow_exception(plugin.error);
        } catch (const FileError& e) {
            EXPECT_EQ(e.cause(), FileError::Cause::NotFound);
            EXPECT_EQ(e.path(), plugin.path);
            plugins.push_back("missing " + e.path());
        }
    }
    std::vector<std::string> expected;
    for (const std::string& plugin : c.plugins)
        expected.push_back(Expand(plugin, dir.path()));
    EXPECT_EQ(plugins, expected);

    std::vector<std::string> configs;
    for (const std::string& config : c.configs)
        configs.push_back(dir.Path(config));
    EXPECT_EQ(order.configFiles, configs);
    EXPECT_EQ(order.codePage, c.codePage);
    // Has to stop the test when the counts differ, as the loop below uses the same index for both
    // lists.
    ASSERT_EQ(order.warnings.size(), c.warnings.size()) << testing::PrintToString(order.warnings);
    for (std::size_t i = 0; i < c.warnings.size(); ++i)
        EXPECT_NE(order.warnings[i].find(Expand(c.warnings[i], dir.path())), std::string::npos) << order.warnings[i];
}

// In the config= chain each folder is followed to its end before the next: global, user, one,
// deep, two. The file in deep names one/ again, and only after two does the user's second
// config=one come up, so the warning with the slash is first. In the case with replace=content and
// replace=data the profile empties what global and user had filled: old.esp is gone, and mine.esp,
// though it lies in vanilla and mine, is missing because only the folder profile is left.
INSTANTIATE_TEST_SUITE_P(Trees, OpenMwTreeTest, testing::Values(
    TreeCase{"the launcher's user file over Debian's global one",
             {{kGlobal, kDebianGlobal},
              {kUser, "fallback-archive=Morrowind.bsa\n"
                      "data=\"$T/Morrowind/Data Files\"\n"
                      "data=\"$T/mods/Better Beds\"\n"
                      "content=Morrowind.esm\ncontent=Tribunal.esm\ncontent=Better Beds.esp\ncontent=Loot.esp\n"
                      "encoding=win1252\n"},
              {"Morrowind/Data Files/Morrowind.esm", ""}, {"Morrowind/Data Files/Loot.esp", ""},
              {"mods/Better Beds/Better Beds.esp", ""}, {"usr/share/games/openmw/data/", ""}},
             {"$T/mods/Better Beds/Better Beds.esp", "$T/Morrowind/Data Files/Loot.esp"},
             {kGlobal, kUser}},
    TreeCase{"quotes with & escapes; what follows the closing quote is ignored",
             {{kUser, "data=\"$T/mods/Tom &\"Q&\" && Jerry\"\n"
                      "data=\"$T/mods/plain\" # not a comment\n"
                      "content=a.esp\ncontent=b.esp\n"},
              {"mods/Tom \"Q\" & Jerry/a.esp", ""}, {"mods/plain/b.esp", ""}},
             {"$T/mods/Tom \"Q\" & Jerry/a.esp", "$T/mods/plain/b.esp"},
             {kUser},
             CodePage::Windows1252,
             {kUser + std::string(", line 2: \" # not a comment\" after the closing quote")}},
    TreeCase{"relative paths from the folder of the file that names them",
             {{kGlobal, "data=../../shared\nconfig=?userconfig?\n"},
              {kUser, "data=mods/near\ndata=\"../far\"\ncontent=shared.esp\ncontent=near.esp\ncontent=far.esp\n"},
              {"shared/shared.esp", ""}, {"home/.config/openmw/mods/near/near.esp", ""},
              {"home/.config/far/far.esp", ""}},
             {"$T/etc/openmw/../../shared/shared.esp", "$T/home/.config/openmw/mods/near/near.esp",
              "$T/home/.config/openmw/../far/far.esp"},
             {kGlobal, kUser}},
    TreeCase{"the four tokens; an unknown one is left out",
             {{kUser, "data=?userdata?data\ndata=\"?global?vanilla\"\ndata=?local?bundled\n"
                      "data=?userconfig?mods\ndata=?usermods?x\ncontent=a.esp\ncontent=b.esp\ncontent=c.esp\n"
                      "content=d.esp\n"},
              {"home/.local/share/openmw/data/a.esp", ""}, {"usr/share/games/openmw/vanilla/b.esp", ""},
              {"engine/bundled/c.esp", ""}, {"home/.config/openmw/mods/d.esp", ""}},
             {"$T/home/.local/share/openmw/data/a.esp", "$T/usr/share/games/openmw/vanilla/b.esp",
              "$T/engine/bundled/c.esp", "$T/home/.config/openmw/mods/d.esp"},
             {kUser},
             CodePage::Windows1252,
             {kUser + std::string(", line 5: ?usermods?x begins with the unknown token ?usermods?")}},
    TreeCase{"the last data folder with the plugin wins, whatever the case of its name",
             {{kUser, "data=$T/a\ndata=$T/b\ndata=$T/c\ncontent=Shared.esp\ncontent=only-a.ESP\n"},
              {"a/Shared.esp", ""}, {"a/Only-A.esp", ""}, {"b/SHARED.ESP", ""}, {"c/other.esp", ""}},
             {"$T/b/SHARED.ESP", "$T/a/Only-A.esp"},
             {kUser}},
    TreeCase{"data-local comes last wherever it stands; folders that do not exist are dropped",
             {{kUser, "data-local=$T/local\ndata=$T/a\ndata=$T/nowhere\ncontent=p.esp\ncontent=q.esp\n"},
              {"local/p.esp", ""}, {"a/p.esp", ""}, {"a/q.esp", ""}},
             {"$T/local/p.esp", "$T/a/q.esp"},
             {kUser}},
    TreeCase{"a config= chain: each file before the folders it names, every folder once",
             {{kGlobal, "config=?userconfig?\ncontent=g.esp\ndata=$T/d\n"},
              {kUser, "config=one\nconfig=two\nconfig=one\ncontent=u.esp\n"},
              {"home/.config/openmw/one/openmw.cfg", "config=deep\ncontent=1.esp\n"},
              {"home/.config/openmw/one/deep/openmw.cfg", "content=deep.esp\nconfig=$T/home/.config/openmw/one/\n"},
              {"home/.config/openmw/two/openmw.cfg", "content=2.esp\n"},
              {"d/g.esp", ""}, {"d/u.esp", ""}, {"d/1.esp", ""}, {"d/deep.esp", ""}, {"d/2.esp", ""}},
             // OpenMW's docs put two before deep; its code reads deep first.
             {"$T/d/g.esp", "$T/d/u.esp", "$T/d/1.esp", "$T/d/deep.esp", "$T/d/2.esp"},
             {kGlobal, kUser, "home/.config/openmw/one/openmw.cfg", "home/.config/openmw/one/deep/openmw.cfg",
              "home/.config/openmw/two/openmw.cfg"},
             CodePage::Windows1252,
             {"$T/home/.config/openmw/one/ is named by config= more than once",
              "$T/home/.config/openmw/one is named by config= more than once"}},
    TreeCase{"replace=content and replace=data drop what the files before gave",
             {{kGlobal, "config=?userconfig?\ndata=$T/vanilla\ncontent=old.esp\n"},
              {kUser, "config=profile\ndata=$T/mine\ncontent=mine.esp\n"},
              {"home/.config/openmw/profile/openmw.cfg", "replace=content\nreplace=data\ndata=$T/profile\n"
                                                         "content=profile.esp\ncontent=mine.esp\n"},
              {"vanilla/old.esp", ""}, {"vanilla/mine.esp", ""}, {"mine/mine.esp", ""}, {"profile/profile.esp", ""}},
             {"$T/profile/profile.esp", "missing $T/profile/mine.esp"},
             {kGlobal, kUser, "home/.config/openmw/profile/openmw.cfg"}},
    TreeCase{"replace=config drops the files read before it but the first",
             {{kGlobal, "config=?userconfig?\ndata=$T/d\ncontent=g.esp\n"},
              {kUser, "config=profile\ncontent=u.esp\n"},
              {"home/.config/openmw/profile/openmw.cfg", "replace=config\ncontent=p.esp\n"},
              {"d/g.esp", ""}, {"d/u.esp", ""}, {"d/p.esp", ""}},
             {"$T/d/g.esp", "$T/d/p.esp"},
             {kGlobal, "home/.config/openmw/profile/openmw.cfg"}},
    TreeCase{"a content file no data folder has; masters and scripts are not merged",
             {{kUser, "data=$T/d\ndata=$T/e\ncontent=Morrowind.esm\ncontent=Game.OMWGAME\ncontent=builtin.omwscripts\n"
                      "content=Gone.esp\ncontent=New.OmwAddon\ncontent=notes.txt\n"},
              {"d/New.omwaddon", ""}, {"e/", ""}},
             {"missing $T/e/Gone.esp", "$T/d/New.omwaddon"},
             {kUser},
             CodePage::Windows1252,
             {kUser + std::string(", line 8: notes.txt is neither a plugin")}},
    TreeCase{"the same plugin named in two cases is merged twice",
             {{kUser, "data=$T/d\ncontent=twice.esp\ncontent=Twice.esp\n"}, {"d/twice.esp", ""}},
             {"$T/d/twice.esp", "$T/d/twice.esp"},
             {kUser}},
    TreeCase{"comments, blanks, sections and trimming as OpenMW's parser has them",
             {{kUser, "  # content=commented.esp\n\t\n  data  =  $T/d  \r\ncontent = a#b.esp\n"
                      "[Section]\ncontent=in-a-section.esp\n"},
              {"d/a#b.esp", ""}, {"d/in-a-section.esp", ""}},
             {"$T/d/a#b.esp"},
             {kUser}},
    TreeCase{"the engine's own openmw.cfg is read instead of the global one",
             {{"engine/openmw.cfg", "config=?userconfig?\ndata=$T/d\n"},
              {kGlobal, "content=global.esp\n"},
              {kUser, "content=user.esp\n"},
              {"d/global.esp", ""}, {"d/user.esp", ""}},
             {"$T/d/user.esp"},
             {"engine/openmw.cfg", kUser}},
    TreeCase{"without a local or global file, the user's alone",
             {{kUser, "data=$T/d\ncontent=user.esp\nencoding=win1251\n"}, {"d/user.esp", ""}},
             {"$T/d/user.esp"},
             {kUser},
             CodePage::Windows1251},
    TreeCase{"a chain that does not reach the user's file leaves it unread",
             {{kGlobal, "config=$T/portable\n"},
              {"portable/openmw.cfg", "data=$T/d\ncontent=portable.esp\n"},
              {kUser, "content=stale.esp\n"},
              {"d/portable.esp", ""}, {"d/stale.esp", ""}},
             {"$T/d/portable.esp"},
             {kGlobal, "portable/openmw.cfg"}},
    TreeCase{"... unless it was chosen by hand: then it is read last",
             {{kGlobal, "config=$T/portable\n"},
              {"portable/openmw.cfg", "data=$T/d\ncontent=portable.esp\nencoding=win1251\n"},
              {kUser, "content=chosen.esp\nencoding=win1250\n"},
              {"d/portable.esp", ""}, {"d/chosen.esp", ""}},
             {"$T/d/portable.esp", "$T/d/chosen.esp"},
             {kGlobal, "portable/openmw.cfg", kUser},
             CodePage::Windows1250,
             {},
             true},
    TreeCase{"the highest file's encoding wins",
             {{kGlobal, "encoding=win1250\n"}, {kUser, "encoding=win1251\n"}},
             {},
             {kGlobal, kUser},
             CodePage::Windows1251}
), NamedBy(&TreeCase::what));

// One openmw.cfg that has to be refused, with the part of the message that differs between the
// cases.
struct RefusedCase
{
    const char* what;
    const char* user;    // the user's openmw.cfg
    const char* reason;  // what the error says after the file's path
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class OpenMwRefusedTest : public testing::TestWithParam<RefusedCase> {};

// What OpenMW does not start with is an error naming the file and the line.
TEST_P(OpenMwRefusedTest, NamesTheFileAndTheLine)
{
    TempDir dir;
    // Only the user's file is written, so the path in the error can be no other. FAIL ends the
    // test when nothing is thrown.
    dir.Write(kUser, GetParam().user);
    try {
        ReadOpenMwLoadOrder(TreePlaces(dir.path()));
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), dir.Path(kUser));
        // The whole message is compared. Its beginning and its end are the same for each case,
        // which is why reason holds just the middle.
        EXPECT_EQ(std::string(e.what()),
                  "An error occurred while accessing " + dir.Path(kUser) + ": " +
                      Expand(GetParam().reason, dir.path()) + ", and OpenMW does not start with that.");
    }
}

INSTANTIATE_TEST_SUITE_P(Refused, OpenMwRefusedTest, testing::Values(
    RefusedCase{"a line that is not key=value", "content=a.esp\ncontent b.esp\n",
                "line 2 is neither a comment nor key=value"},
    RefusedCase{"a content file named twice", "content=a.esp\ncontent=b.esp\ncontent=a.esp\n",
                "line 3 names the content file a.esp again ($T/home/.config/openmw/openmw.cfg, line 1 named it)"},
    RefusedCase{"an unknown encoding", "encoding=utf8\n",
                "line 1 gives encoding=utf8, which is none of win1250, win1251 and win1252"},
    RefusedCase{"a one-value setting twice", "encoding=win1250\ndata-local=x\nencoding=win1251\n",
                "line 3 gives encoding= again (line 1 gave it), which takes one value"},
    RefusedCase{"a quote without its end", "data=\"/games/Morrowind\ncontent=a.esp\n",
                "line 1 quotes a path without its closing quote"}
), NamedBy(&RefusedCase::what));

TEST(OpenMwParseTest, UnreadableFileIsAFileErrorNamingIt)
{
    // File permissions do not hold root back, so the file would be read and no error thrown.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempDir dir;
    const std::string user = dir.Write(kUser, "content=a.esp\n");
    // The file is there but may not be read, which has to come out as AccessDenied and not as
    // NotFound. The permissions need no restoring, since deleting a file depends on those of its
    // folder.
    fs::permissions(user, fs::perms::none);
    try {
        ReadOpenMwLoadOrder(TreePlaces(dir.path()));
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::AccessDenied);
        EXPECT_EQ(e.path(), user);
    }
}

TEST(OpenMwSearchTest, TheFirstInstallationThatNamesAContentFile)
{
    TempDir dir;
    // A configuration with a data folder but no content= line does not count as a load order, so
    // the search goes on past it.
    dir.Write("native/etc/openmw/openmw.cfg", "data=/usr/share/games/openmw/data\n");
    dir.Write("flatpak/home/.config/openmw/openmw.cfg", "content=Morrowind.esm\n");
    OpenMwPlaces native = TreePlaces(dir.Path("native"));
    OpenMwPlaces nothing = TreePlaces(dir.Path("nothing"));
    nothing.label = "OpenMW (Flatpak)";
    nothing.localFolder.clear();
    OpenMwPlaces flatpak = TreePlaces(dir.Path("flatpak"));
    flatpak.label = "OpenMW (Flatpak)";

    const OpenMwSearch none = FindOpenMwLoadOrder({native, nothing});
    EXPECT_FALSE(none.Found());
    // A file that was read without naming content and a file that is absent are worded
    // differently. The text has no line break at its end; the command line's output has one.
    EXPECT_EQ(none.Describe(),
              "No OpenMW load order was found. Looked at:\n"
              "OpenMW: " + dir.Path("native/etc/openmw/openmw.cfg") + " names no content file, and there is no " +
                  dir.Path("native/home/.config/openmw/openmw.cfg") + "\n"
              "OpenMW (Flatpak): no " + dir.Path("nothing/etc/openmw/openmw.cfg") + " nor " +
                  dir.Path("nothing/home/.config/openmw/openmw.cfg"));

    // flatpak is third, behind two that yield nothing. Its content file exists nowhere in the
    // tree: being named is enough.
    const OpenMwSearch found = FindOpenMwLoadOrder({native, nothing, flatpak});
    ASSERT_TRUE(found.Found());
    EXPECT_EQ(found.label, "OpenMW (Flatpak)");
    // nothing and flatpak share a label, so this path is what shows which of them was found.
    EXPECT_EQ(found.loadOrder->UserConfigFile(), dir.Path("flatpak/home/.config/openmw/openmw.cfg"));
    // The two installations passed over are in lookedAt, the one that was found is not.
    EXPECT_EQ(found.lookedAt.size(), 2u);
}

} // namespace
