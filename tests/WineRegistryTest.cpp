/*
 * Checks the reading of Wine's registry text and the search for the game's folder built on it. The
 * first tests feed text straight to the key parser and look at the decoded values. The later ones
 * write a whole prefix to a temporary folder, run the search on it and compare the folder found,
 * the key it came from and the list of places that failed. A search takes a prefix path and a home
 * folder; the home folder matters when the prefix path is empty.
 */
#include "gamesearch/WineGameSearch.h"
#include "platform/TextLines.h"
#include "platform/WineRegistry.h"
#include "tests/CaseName.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

using Kind = RegistryValue::Kind;

// Put before the keys in most tests, so the parser has to pass over the title, the comment and the
// #arch line before it meets a key.
const char* const kHeader = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";

// The path is given with single backslashes, while the text holds them doubled, as in the file.
std::optional<RegistryKey> Key(const std::string& text, std::string_view path)
{
    return FindWineKey(SplitTextLines(text), path);
}

struct ValueCase
{
    const char* what;
    std::string line;  // as it stands in the file
    Kind kind;
    // Empty for Kind::Other: such a value is known to exist, but its data is not decoded.
    std::string text;
};

class WineValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(WineValueTest, DecodesTheValue)
{
    // The #time line under the key must not count as a value, which is why exactly one is expected
    // below.
    auto key = Key(std::string(kHeader) + "[Software\\\\Test] 1700000000\n#time=1da0b1c2d3e4f50\n" +
                       GetParam().line + "\n",
                   "Software\\Test");
    ASSERT_TRUE(key);
    ASSERT_EQ(key->values.size(), 1u);
    EXPECT_EQ(key->values[0].first, "V");
    EXPECT_EQ(key->values[0].second.kind, GetParam().kind);
    EXPECT_EQ(key->values[0].second.text, GetParam().text);
}

// A \x escape takes at most four digits, so \x20ac1 is the euro sign followed by "1", while \xe9
// ends at the space. The expected literal is split before "1" because C++ would otherwise read
// that digit into \xAC. The surrogates d83d and de00 join to U+1F600, four bytes in UTF-8. Octal
// 101 is 65, "A". Expandable text given as hex(2) bytes stays Kind::Other, unlike the same type
// given as str(2).
INSTANTIATE_TEST_SUITE_P(Cases, WineValueTest, testing::Values(
    ValueCase{"escaped backslashes", R"("V"="C:\\Games\\Morrowind\\")", Kind::Text, "C:\\Games\\Morrowind\\"},
    ValueCase{"escaped quotes", R"("V"="say \"hi\"")", Kind::Text, "say \"hi\""},
    ValueCase{"hex escapes of up to four digits", R"("V"="caf\xe9 \x20ac1")", Kind::Text,
              "caf\xC3\xA9 \xE2\x82\xAC" "1"},
    ValueCase{"a surrogate pair", R"("V"="\xd83d\xde00")", Kind::Text, "\xF0\x9F\x98\x80"},
    ValueCase{"an octal escape and a tab", R"("V"="a\101\tb")", Kind::Text, "aA\tb"},
    ValueCase{"text up to a NUL", R"("V"="up to\0the NUL")", Kind::Text, "up to"},
    ValueCase{"expandable text", R"("V"=str(2):"%ProgramFiles%\\Morrowind")", Kind::ExpandText,
              "%ProgramFiles%\\Morrowind"},
    ValueCase{"several texts", R"("V"=str(7):"a\0b\0")", Kind::Other, ""},
    ValueCase{"a number", R"("V"=dword:00000001)", Kind::Other, ""},
    ValueCase{"bytes", R"("V"=hex:43,3a,5c,00)", Kind::Other, ""},
    ValueCase{"expandable text in bytes", R"("V"=hex(2):43,00,3a,00,00,00)", Kind::Other, ""}),
    NamedBy(&ValueCase::what));

TEST(WineRegistryTest, FindsTheKeyWhateverItsCaseAndOnlyItsOwnValues)
{
    // The subkey stands first, so a match on the beginning of a path would return "sub". "Broken"
    // has no closing quote and is dropped, and "Bin" runs on to a second line after its backslash.
    // That leaves three values: the default, "Installed Path" and "Bin".
    const std::string text = std::string(kHeader) +
                             "[Software\\\\Bethesda Softworks\\\\Morrowind\\\\Sub] 1\n\"Installed Path\"=\"sub\"\n\n"
                             "[software\\\\bethesda softworks\\\\MORROWIND] 1\n#time=1\n#class=\"x\"\n"
                             "@=\"default\"\n\"Installed Path\"=\"C:\\\\M\"\n\"Broken\"=\"no end\n"
                             "\"Bin\"=hex:00,01,\\\n  02,03\n\n"
                             "[Software\\\\Other] 1\n\"Installed Path\"=\"other\"\n";
    auto key = Key(text, "Software\\Bethesda Softworks\\Morrowind");
    ASSERT_TRUE(key);
    ASSERT_EQ(key->values.size(), 3u);
    // The default value, written as @, is stored under an empty name.
    EXPECT_EQ(key->values[0].first, "");
    ASSERT_TRUE(key->Find("installed PATH"));
    EXPECT_EQ(key->Find("installed PATH")->text, "C:\\M");
    EXPECT_EQ(key->Find("Bin")->kind, Kind::Other);
    EXPECT_FALSE(key->Find("Broken"));
    // This path is only the beginning of other keys' paths and has no section of its own, so it is
    // not found.
    EXPECT_FALSE(Key(text, "Software\\Bethesda Softworks"));
    EXPECT_FALSE(Key("", "Software"));
}

// A Wine prefix in a test's folder: drive C: and Z: as Wine links them, and a system.reg.
struct Prefix
{
    std::string path;

    // The folders come before the links inside them. The link for c: is relative to dosdevices, as
    // the target "../drive_c" shows.
    Prefix(const TempDir& dir, const std::string& name, const std::string& keys) : path(dir.Path(name))
    {
        fs::create_directories(path + "/drive_c");
        fs::create_directories(path + "/dosdevices");
        fs::create_directory_symlink("../drive_c", path + "/dosdevices/c:");
        fs::create_directory_symlink("/", path + "/dosdevices/z:");
        dir.Write(name + "/system.reg", std::string(kHeader) + keys);
    }
    // Makes a folder on drive C: and returns its path on the disk, which is the spelling a search
    // is expected to give back.
    std::string Folder(const std::string& under) const
    {
        fs::create_directories(path + "/drive_c/" + under);
        return path + "/drive_c/" + under;
    }
};

// Both key lines end with a line break, so a test can append its values directly.
const char* const kGameKey = "[Software\\\\Bethesda Softworks\\\\Morrowind] 1\n";
const char* const kWowGameKey = "[Software\\\\Wow6432Node\\\\Bethesda Softworks\\\\Morrowind] 1\n";

TEST(GameSearchTest, ReadsTheWow6432NodeKeyAndFindsTheFolderWhateverItsCase)
{
    TempDir dir;
    // The registry says GAMES\morrowind with a backslash at the end, the disk has Games/Morrowind;
    // the result must be spelled as on the disk.
    Prefix prefix(dir, "pfx", std::string(kWowGameKey) + "\"Installed Path\"=\"C:\\\\GAMES\\\\morrowind\\\\\"\n");
    const std::string game = prefix.Folder("Games/Morrowind");
    GameSearch search = FindGameInWine({prefix.path, dir.path()});
    EXPECT_EQ(search.folder, game);
    EXPECT_EQ(search.source, prefix.path +
                                 "/system.reg: HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Bethesda "
                                 "Softworks\\Morrowind, \"Installed Path\"");
}

TEST(GameSearchTest, MapsDriveZToTheRoot)
{
    TempDir dir;
    fs::create_directories(dir.Path("Linux Games/Morrowind"));
    std::string windows = "Z:" + dir.Path("Linux Games/Morrowind");
    // Two steps turn the path into registry text: slashes become backslashes, then each backslash
    // is doubled. So /tmp/a becomes Z:\tmp\a and then Z:\\tmp\\a.
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    std::string escaped;
    for (char c : windows)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    Prefix prefix(dir, "pfx", std::string(kGameKey) + "\"Installed Path\"=\"" + escaped + "\"\n");
    EXPECT_EQ(FindGameInWine({prefix.path, ""}).folder, dir.Path("Linux Games/Morrowind"));
}

struct MissingCase
{
    std::string keys;
    // PREFIX stands for the prefix's path, which is not known until the test has made its
    // temporary folder.
    std::string said;  // what the line of "Installed Path" says
};

class GameNotFoundTest : public testing::TestWithParam<MissingCase> {};

TEST_P(GameNotFoundTest, DescribesWhatWasLookedAt)
{
    TempDir dir;
    Prefix prefix(dir, "pfx", GetParam().keys);
    GameSearch search = FindGameInWine({prefix.path, dir.path()});
    EXPECT_FALSE(search.Found());
    const std::string reg = prefix.path + "/system.reg: HKEY_LOCAL_MACHINE\\";
    std::string said = GetParam().said;
    // 6 is the length of "PREFIX"; the cases without it are left as they are.
    if (auto at = said.find("PREFIX"); at != std::string::npos)
        said.replace(at, 6, prefix.path);
    // One line for each place, in the order of the search. The cases write nothing for Steam or
    // GOG, so the last three lines are the same in all of them.
    EXPECT_EQ(search.Describe(),
              "The Morrowind installation was not found. Looked at:\n" + reg + said + "\n" + reg +
                  "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App 22320, \"InstallLocation\": "
                  "no such key (nor under Software\\Wow6432Node)\n" +
                  reg + "Software\\GOG.com\\Games\\1435828767, \"path\": no such key (nor under Software\\Wow6432Node)\n" +
                  reg + "Software\\GOG.com\\Games\\1440163901, \"path\": no such key (nor under Software\\Wow6432Node)");
}

// In the third case the plain key exists without the value and the Wow6432Node key has it as a
// number: the report names the key that has the value. Each test is named by the text after the
// quoted value name, such as "the value is empty".
INSTANTIATE_TEST_SUITE_P(Cases, GameNotFoundTest, testing::Values(
    MissingCase{"", "Software\\Bethesda Softworks\\Morrowind, \"Installed Path\": no such key (nor under "
                    "Software\\Wow6432Node)"},
    MissingCase{std::string(kGameKey) + "\"Other\"=\"C:\\\\\"\n",
                "Software\\Bethesda Softworks\\Morrowind, \"Installed Path\": no such value"},
    MissingCase{std::string(kWowGameKey) + "\"Installed Path\"=dword:00000001\n" + kGameKey + "\"x\"=\"\"\n",
                "Software\\Wow6432Node\\Bethesda Softworks\\Morrowind, \"Installed Path\": the value is not text"},
    MissingCase{std::string(kGameKey) + "\"Installed Path\"=\"\"\n",
                "Software\\Bethesda Softworks\\Morrowind, \"Installed Path\": the value is empty"},
    MissingCase{std::string(kGameKey) + "\"Installed Path\"=\"D:\\\\Morrowind\"\n",
                "Software\\Bethesda Softworks\\Morrowind, \"Installed Path\": drive D: of D:\\Morrowind is not "
                "mapped in PREFIX/dosdevices"}),
    NamedBy([](const MissingCase& c) { return c.said.substr(c.said.find("\": ") + 3); }));

TEST(GameSearchTest, FallsBackToSteamThenGog)
{
    TempDir dir;
    const std::string steam = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Steam App 22320] 1\n"
                              "\"InstallLocation\"=\"C:\\\\Steam\\\\Morrowind\"\n";
    const std::string gog = "[Software\\\\Wow6432Node\\\\GOG.com\\\\Games\\\\1440163901] 1\n"
                            "\"path\"=\"C:\\\\GOG Games\\\\Morrowind\"\n";
    // A key left behind by an uninstalled game: it names a folder that neither prefix below has,
    // so the search must go on.
    const std::string gone = std::string(kGameKey) + "\"Installed Path\"=\"C:\\\\Uninstalled\"\n";
    {
        Prefix prefix(dir, "both", gone + steam + gog);
        const std::string steamGame = prefix.Folder("Steam/Morrowind");
        // Both folders exist here, so finding Steam's shows that it is tried before GOG's.
        prefix.Folder("GOG Games/Morrowind");
        GameSearch search = FindGameInWine({prefix.path, ""});
        EXPECT_EQ(search.folder, steamGame);
        ASSERT_EQ(search.lookedAt.size(), 1u);
        EXPECT_EQ(search.lookedAt[0], prefix.path +
                                          "/system.reg: HKEY_LOCAL_MACHINE\\Software\\Bethesda Softworks\\Morrowind, "
                                          "\"Installed Path\": " + prefix.path +
                                          "/drive_c/Uninstalled (for C:\\Uninstalled) was not found");
    }
    Prefix prefix(dir, "gog", gone + steam + gog);
    const std::string gogGame = prefix.Folder("GOG Games/Morrowind");
    GameSearch search = FindGameInWine({prefix.path, ""});
    EXPECT_EQ(search.folder, gogGame);
    // The three that failed are the uninstalled folder, Steam's folder, which this prefix lacks,
    // and the first GOG key, which is absent. The second GOG key gives the result.
    EXPECT_EQ(search.lookedAt.size(), 3u);
}

TEST(GameSearchTest, WinePrefixAloneWhenSetElseHomeWineThenSteamLibraries)
{
    TempDir dir;
    const std::string home = dir.Path("home");
    const std::string value = std::string(kGameKey) + "\"Installed Path\"=\"C:\\\\Morrowind\"\n";
    // A valid prefix with no keys, so it is searched in full and yields nothing.
    Prefix homeWine(dir, "home/.wine", "");
    const std::string library = dir.Path("other disk/SteamLibrary");
    // Lists two libraries, the Steam folder itself and one on another disk whose path has a space.
    // Only the second gets a prefix for the game.
    dir.Write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
              "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + home +
                  "/.local/share/Steam\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + library + "\"\n\t}\n}\n");
    Prefix proton(dir, "other disk/SteamLibrary/steamapps/compatdata/22320/pfx", value);
    const std::string game = proton.Folder("Morrowind");

    GameSearch search = FindGameInWine({"", home});
    EXPECT_EQ(search.folder, game);
    // ~/.wine answered first, for each of the four places.
    ASSERT_EQ(search.lookedAt.size(), 5u);
    // A library without a prefix adds a single line, not one for each of the four places, and
    // comes after the four of ~/.wine.
    EXPECT_EQ(search.lookedAt[4], home + "/.local/share/Steam/steamapps/compatdata/22320/pfx: no Wine prefix there");

    // The home folder still leads to the game, so finding nothing shows that a given prefix keeps
    // the search from going on to it.
    Prefix empty(dir, "set", "");
    EXPECT_FALSE(FindGameInWine({empty.path, home}).Found());
}

} // namespace
