// The command line of every command, parsed alike: each argument list with its
// exit status, the start of what it prints, and the one file it may create or
// write. Wrong usage (status 2) creates and writes nothing.

#include "tests/CaseName.h"
#include "tests/ChildCli.h"
#include "tests/PluginBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fs = std::filesystem;

namespace {

// One row of the table below. Rows are filled by position, so the order of the fields matters, and
// a row that stops after errStart leaves written empty, which makes the test demand an unchanged
// folder.
struct ArgumentsCase
{
    // MASTER, PLUGIN and GAME stand for the files of the test's folder, which
    // is the tool's current folder.
    std::vector<std::string> args;
    // Compared exactly, unlike the two texts. The rows use 0 for work done or help shown, and 2
    // for wrong usage.
    int status;
    // A prefix, not the whole text: an empty string matches whatever was printed, so "" here does
    // not demand silence. The same holds for errStart.
    std::string outStart;
    std::string errStart;
    std::string written = {};  // relative to that folder; empty: nothing
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ArgumentsCase. Without it a failed case would be shown as raw bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* os)
{
    *os << "quenbrook-cli";
    // The quotes keep empty arguments visible: {"merge", "", "PLUGIN"} is printed as quenbrook-cli
    // 'merge' '' 'PLUGIN'.
    for (const std::string& a : c.args)
        *os << " '" << a << "'";
}

// The folder: a master, a plugin, a game given by hand, and another game that
// is installed in the Wine prefix that the tool finds without an option, so
// that an option that is silently dropped would merge that game's plugins.
void MakeFiles(const TempDir& dir)
{
    // The four files hold one list each, named m, p, a and b. As no name occurs twice, a merge
    // into the master adds a list instead of merging one, which is where "1 lists added" in the
    // table comes from.
    dir.Write("master.esp", ListRecordBytes("LEVI", "m", 0, 0, {{1, "m"}}).bytes());
    dir.Write("plugin.esp", ListRecordBytes("LEVI", "p", 0, 0, {{1, "p"}}).bytes());
    // One game file is listed, hence the "1 plugins checked" of the rows that pass --game GAME.
    dir.Write("game/Morrowind.ini", "[Game Files]\nGameFile0=A.esp\n");
    dir.Write("game/Data Files/A.esp", ListRecordBytes("LEVI", "a", 0, 0, {{1, "a"}}).bytes());
    // Makes pfx as well. The link below is read relative to dosdevices, so "../drive_c" means
    // pfx/drive_c, and it dangles until the game's files are written there.
    fs::create_directories(quenbrook::PathFromUtf8(dir.Path("pfx/dosdevices")));
#ifndef _WIN32
    // On Windows the game is looked for in the registry, not in a Wine prefix.
    fs::create_directory_symlink("../drive_c", dir.Path("pfx/dosdevices/c:"));
#endif
    dir.Write("pfx/system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\Bethesda Softworks\\\\Morrowind] 1\n"
                                "\"Installed Path\"=\"C:\\\\Morrowind\\\\\"\n");
    // Spelled in lower case here and with a capital in the other game, so on a file system that
    // tells case apart the tool has to find both spellings.
    dir.Write("pfx/drive_c/Morrowind/morrowind.ini", "[Game Files]\nGameFile0=B.esp\n");
    dir.Write("pfx/drive_c/Morrowind/Data Files/B.esp", ListRecordBytes("LEVI", "b", 0, 0, {{1, "b"}}).bytes());
}

// Holds no state of its own: what a case needs is made inside the test body, so cases can run in
// any order or alone.
class CliArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

// Takes a snapshot of the folder, runs the tool in it, and takes another. Comparing the two
// catches a write that the exit status and the texts would not reveal.
TEST_P(CliArgumentsTest, ExitStatusTextAndWhatIsWritten)
{
    const ArgumentsCase& c = GetParam();
#ifdef _WIN32
    // Recognises the row by its exact arguments, so this list must change together with that row
    // of the table.
    if (c.args == std::vector<std::string>{"merge-all", "MASTER"})
        GTEST_SKIP() << "on Windows the game is found in the system's registry, which a test does not change";
#endif
    TempDir dir;
    MakeFiles(dir);
    // A copy, because the parameter is const and its placeholders are about to be replaced.
    std::vector<std::string> args = c.args;
    const std::pair<const char*, const char*> files[] = {
        {"MASTER", "master.esp"}, {"PLUGIN", "plugin.esp"}, {"GAME", "game"}};
    // The placeholder is searched for inside the argument, so "--game=GAME" becomes "--game=" and
    // the folder's path. The search minds letter case, which leaves the option's own "game" and a
    // name such as "only-master.esp" as they are.
    for (std::string& a : args)
        for (const auto& [token, file] : files)
            if (auto at = a.find(token); at != std::string::npos)
                a.replace(at, std::strlen(token), dir.Path(file));
    // Taken after the files are made, so that they do not count as the tool's work, and before the
    // child starts.
    auto before = FolderTree(dir.path());

    // WINEPREFIX leads to the installed game. HOME names a folder that MakeFiles does not create,
    // which keeps the settings of whoever runs the test out of the result.
    const ChildSettings inTheFolder{dir.path(), {{"WINEPREFIX", dir.Path("pfx")}, {"HOME", dir.Path("home")}}, {}};
    CliResult r = ChildCli(args, inTheFolder).Wait();
    EXPECT_EQ(r.status, c.status) << r.err;
    // Cuts the output to the length expected: "1 plugins checked" compares 17 characters and
    // leaves the rest open. Output shorter than that stays whole and fails the comparison.
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
    EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart);

    auto after = FolderTree(dir.path());
    // The named file must exist and differ from before. For a new file such as new.esp, before has
    // no such key, and the lookup adds one with a default value to compare against.
    if (!c.written.empty()) {
        EXPECT_TRUE(after.contains(c.written)) << c.written << " was not made";
        EXPECT_NE(after[c.written], before[c.written]) << c.written << " was not written";
        // Dropped from both sides, including a key that the lookup above has just added, so that
        // the final comparison covers the other files alone.
        after.erase(c.written);
        before.erase(c.written);
    }
    // Works both ways: a leftover temporary file fails here, and so does a file that has
    // disappeared.
    EXPECT_EQ(after, before) << "something else was created or written";
}

// A string object, so that it can be joined to an error line with +. Rows that do so also check
// that the usage follows directly after the error.
const std::string kMergeUsage = "usage: quenbrook-cli merge [--create] MASTER PLUGIN...\n";
const std::string kMergeAllUsage =
    "usage: quenbrook-cli merge-all [--ini FILE | --game DIR | --openmw [CFG]] [--keep-going] MASTER\n";

// Rows for wrong usage name real files where they can. Were "--bogus" ignored in {"merge",
// "--bogus", "MASTER", "PLUGIN"}, the merge would succeed and change master.esp, and both the
// status and the folder comparison would fail.
INSTANTIATE_TEST_SUITE_P(Cases, CliArgumentsTest, testing::Values(
    // The tool itself.
    ArgumentsCase{{}, 2, "", "usage: quenbrook-cli COMMAND"},
    ArgumentsCase{{"--help"}, 0, "usage: quenbrook-cli COMMAND", ""},
    ArgumentsCase{{"--version"}, 0, "quenbrook-cli 1.0.0.1\n", ""},
    ArgumentsCase{{"frobnicate"}, 2, "", "quenbrook-cli: unknown command \"frobnicate\""},
    // Operands.
    ArgumentsCase{{"dump"}, 2, "", "quenbrook-cli: dump takes one FILE\nusage: quenbrook-cli dump FILE\n"},
    ArgumentsCase{{"merge", "only-master.esp"}, 2, "", "quenbrook-cli: merge takes MASTER and at least one PLUGIN\n"},
    ArgumentsCase{{"show", "f.esp"}, 2, "", "quenbrook-cli: show takes FILE and NAME\n"},
    ArgumentsCase{{"plugins", "--game", "GAME", "extra"}, 2, "", "quenbrook-cli: plugins takes no other arguments\n"},
    ArgumentsCase{{"merge-all", "--game", "GAME"}, 2, "", "quenbrook-cli: merge-all takes one MASTER\n"},
    // Empty file names, as an unset variable in a script gives them.
    ArgumentsCase{{"merge", "", "PLUGIN"}, 2, "", "quenbrook-cli: MASTER may not be empty\n" + kMergeUsage},
    ArgumentsCase{{"merge", "--create", "", "PLUGIN"}, 2, "", "quenbrook-cli: MASTER may not be empty\n"},
    ArgumentsCase{{"merge", "MASTER", "PLUGIN", ""}, 2, "", "quenbrook-cli: PLUGIN may not be empty\n"},
    ArgumentsCase{{"dump", ""}, 2, "", "quenbrook-cli: FILE may not be empty\n"},
    ArgumentsCase{{"show", "", "m"}, 2, "", "quenbrook-cli: FILE may not be empty\n"},
    ArgumentsCase{{"merge-all", "--game", "", "MASTER"}, 2, "", "quenbrook-cli: --game DIR may not be empty\n"},
    ArgumentsCase{{"merge-all", "--ini", "", "MASTER"}, 2, "", "quenbrook-cli: --ini FILE may not be empty\n"},
    ArgumentsCase{{"merge-all", "--game=", "MASTER"}, 2, "", "quenbrook-cli: --game DIR may not be empty\n"},
    ArgumentsCase{{"plugins", "--ini", ""}, 2, "", "quenbrook-cli: --ini FILE may not be empty\n"},
    ArgumentsCase{{"merge-all", "MASTER"}, 0, "1 plugins checked, 1 lists added\n", "", "master.esp"},
    // Options before operands; "--" ends them.
    ArgumentsCase{{"merge", "--create", "--", "new.esp", "PLUGIN"}, 0, "", "", "new.esp"},
    ArgumentsCase{{"merge", "--create", "--", "--x.esp", "PLUGIN"}, 0, "", "", "--x.esp"},
    ArgumentsCase{{"merge", "--", "MASTER", "PLUGIN"}, 0, "", "", "master.esp"},
    ArgumentsCase{{"merge-all", "--game=GAME", "MASTER"}, 0, "1 plugins checked", "", "master.esp"},
    ArgumentsCase{{"merge-all", "--keep-going", "--game", "GAME", "MASTER"}, 0, "1 plugins checked", "", "master.esp"},
    ArgumentsCase{{"merge-all", "--keep-going=yes", "MASTER"}, 2, "", "quenbrook-cli: --keep-going takes no value\n"},
    ArgumentsCase{{"merge", "MASTER", "--create", "PLUGIN"}, 2, "",
                  "quenbrook-cli: option --create after a file name: options come first, and -- ends them\n" +
                      kMergeUsage},
    ArgumentsCase{{"merge", "MASTER", "PLUGIN", "-v"}, 2, "", "quenbrook-cli: option -v after a file name"},
    ArgumentsCase{{"dump", "MASTER", "--help"}, 2, "", "quenbrook-cli: option --help after a file name"},
    ArgumentsCase{{"merge-all", "MASTER", "--game", "GAME"}, 2, "", "quenbrook-cli: option --game after a file name"},
    // Options that are unknown, repeated, or given a value they do not take.
    ArgumentsCase{{"merge", "--create", "--dry-run", "MASTER", "PLUGIN"}, 2, "",
                  "quenbrook-cli: unknown option --dry-run\n" + kMergeUsage},
    ArgumentsCase{{"merge", "--bogus", "MASTER", "PLUGIN"}, 2, "", "quenbrook-cli: unknown option --bogus\n"},
    ArgumentsCase{{"merge", "-c", "MASTER", "PLUGIN"}, 2, "", "quenbrook-cli: unknown option -c\n"},
    ArgumentsCase{{"merge-all", "--create", "MASTER"}, 2, "",
                  "quenbrook-cli: unknown option --create\n" + kMergeAllUsage},
    ArgumentsCase{{"merge", "--create=yes", "new.esp", "PLUGIN"}, 2, "", "quenbrook-cli: --create takes no value\n"},
    ArgumentsCase{{"merge", "--create", "--create", "new.esp", "PLUGIN"}, 2, "",
                  "quenbrook-cli: --create given more than once\n"},
    ArgumentsCase{{"merge-all", "--game", "GAME", "--game", "GAME", "MASTER"}, 2, "",
                  "quenbrook-cli: --game given more than once\n"},
    ArgumentsCase{{"plugins", "--ini", "a.ini", "--game", "g"}, 2, "",
                  "quenbrook-cli: give one of --ini, --game and --openmw, once\n"},
    ArgumentsCase{{"plugins", "--openmw", "--game", "g"}, 2, "",
                  "quenbrook-cli: give one of --ini, --game and --openmw, once\n"},
    ArgumentsCase{{"plugins", "--game"}, 2, "", "quenbrook-cli: --game needs a value\n"},
    // --openmw takes its CFG with "=", or as the argument after it when the
    // command has one file more than it takes.
    ArgumentsCase{{"plugins", "--openmw", "a.cfg", "b.cfg"}, 2, "", "quenbrook-cli: plugins takes no other arguments\n"},
    ArgumentsCase{{"merge-all", "--openmw", "a.cfg", "MASTER", "x.esp"}, 2, "",
                  "quenbrook-cli: merge-all takes one MASTER\n"},
    ArgumentsCase{{"plugins", "--openmw="}, 2, "", "quenbrook-cli: --openmw CFG may not be empty\n"},
    ArgumentsCase{{"plugins", "--openmw", ""}, 2, "", "quenbrook-cli: --openmw CFG may not be empty\n"},
    ArgumentsCase{{"merge-all", "--openmw", "", "MASTER"}, 2, "", "quenbrook-cli: --openmw CFG may not be empty\n"},
    ArgumentsCase{{"merge-all", "--openmw", ""}, 2, "", "quenbrook-cli: MASTER may not be empty\n"},
    ArgumentsCase{{"merge-all", "MASTER", "--openmw"}, 2, "", "quenbrook-cli: option --openmw after a file name"},
    // Help on every command, on standard output.
    ArgumentsCase{{"dump", "--help"}, 0, "usage: quenbrook-cli dump FILE\n", ""},
    ArgumentsCase{{"merge", "-h"}, 0, kMergeUsage, ""},
    ArgumentsCase{{"merge", "--create", "--help", "new.esp", "PLUGIN"}, 0, kMergeUsage, ""},
    ArgumentsCase{{"merge-all", "--help"}, 0, kMergeAllUsage, ""},
    ArgumentsCase{{"plugins", "-h"}, 0, "usage: quenbrook-cli plugins [--ini FILE | --game DIR | --openmw [CFG]]\n",
                  ""},
    ArgumentsCase{{"show", "--help"}, 0, "usage: quenbrook-cli show FILE NAME\n", ""}
), NamedBy([](const ArgumentsCase& c) {
    // The row without arguments would otherwise give an empty text, as the loop adds nothing for
    // it.
    std::string words = c.args.empty() ? "no arguments" : "";
    // An empty argument and "--" have no letters to make a name from, so words replace them:
    // {"merge", "", "PLUGIN"} gives "merge empty PLUGIN ". GoogleTest needs the names within a
    // suite to be distinct.
    for (const std::string& a : c.args)
        words += (a.empty() ? "empty" : a == "--" ? "end of options" : a) + " ";
    return words;
}));

} // namespace
