/*
 * Runs the command-line program as a whole and compares its exit status, output and error text
 * with exact strings, for the commands that print a game's load order and that merge it into a
 * master. The INI file names the plugins, the "Data Files" folder beside it holds them, and the
 * master named last on the command line is rewritten. Games are either the shipped example, read
 * in place, or small ones written into a temporary folder. Where a run must fail, the master's
 * bytes are read beforehand and compared again afterwards, so an error after a partial merge would
 * show.
 */
#include "tests/CliRun.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The macro is a string literal, so the two parts join at compile time. The tests share this
// folder and only read from it; a master to be rewritten goes into a TempDir.
const std::string kGame = QUENBROOK_EXAMPLES "/game";

TEST(CliPluginsTest, PrintsTheExampleGamesPluginsInIniOrder)
{
    TempDir dir;
    // The game can be named by its folder or by its INI file, and both must print the same. The
    // first element spells out its type because the loop's list type is deduced from it; the
    // second is a bare braced list.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"plugins", "--game", kGame}, {"plugins", "--ini", kGame + "/Morrowind.ini"}}) {
        CliResult r = RunCli(dir, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Better Loot.esp\nWild Creatures.esp\n");
    }
}

TEST(CliPluginsTest, FindsTheIniWhateverItsCaseAndPrintsNamesByteForByte)
{
    TempDir dir;
    // The first and third names differ only in the blank after "=", which belongs to the name and
    // must not be trimmed. The byte E9 alone is not valid UTF-8, so any conversion on the way
    // would change the output. CR LF line ends must not leak into the names, and the last line has
    // no line end at all.
    dir.Write("game/MORROWIND.INI", "[Game Files]\r\nGameFile0= Caf\xE9.esp\r\nGameFile1=B.esp\r\nGameFile2=Caf\xE9.esp");
    CliResult r = RunCli(dir, {"plugins", "--game", dir.Path("game")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, " Caf\xE9.esp\nB.esp\nCaf\xE9.esp\n");
}

TEST(CliPluginsTest, FindsTheGameInTheWinePrefixOrSaysWhereItLooked)
{
    TempDir dir;
    fs::create_directories(dir.Path("pfx/dosdevices"));
    // The link's target is relative to dosdevices, so "../drive_c" means pfx/drive_c. That folder
    // is made only by the later Write, which a link allows.
    fs::create_directory_symlink("../drive_c", dir.Path("pfx/dosdevices/c:"));
    dir.Write("pfx/system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\Wow6432Node\\\\Bethesda Softworks\\\\Morrowind] 1\n"
                                "\"Installed Path\"=\"C:\\\\Morrowind\\\\\"\n");
    dir.Write("pfx/drive_c/Morrowind/morrowind.ini", "[Game Files]\nGameFile0=A.esp\n");
    CliResult r = RunCli(dir, {"plugins"}, {{"WINEPREFIX", dir.Path("pfx")}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "A.esp\n");

    // Without WINEPREFIX the search falls back on places under HOME. That folder is never created,
    // so each place fails and has to appear in the message, in the order searched.
    r = RunCli(dir, {"plugins"}, {{"WINEPREFIX", std::nullopt}, {"HOME", dir.Path("home")}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "The Morrowind installation was not found. Looked at:\n" + dir.Path("home/.wine") +
                         ": no Wine prefix there\nno Steam installation at " + dir.Path("home/.steam/steam") + ", " +
                         dir.Path("home/.steam/root") + ", " + dir.Path("home/.local/share/Steam") + ", " +
                         dir.Path("home/.var/app/com.valvesoftware.Steam/.local/share/Steam") + ", " +
                         dir.Path("home/snap/steam/common/.local/share/Steam") + "\n");
}

TEST(CliMergeAllTest, MergesTheExampleGameIntoTheMaster)
{
    TempDir dir;
    // A copy, since the run rewrites its master and the example must stay as it is for other
    // tests.
    fs::copy_file(QUENBROOK_EXAMPLES "/Example Master.esp", dir.Path("master.esp"));
    CliResult r = RunCli(dir, {"merge-all", "--game", kGame, dir.Path("master.esp")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The example master holds 2 lists. The plugins bring 4 different ones, 2 of which it already
    // has, so 2 are added and 4 result. Into the empty master below all 4 are added.
    EXPECT_EQ(r.out, "2 plugins checked, 2 lists added\n" + dir.Path("master.esp") + ": 4 leveled lists\n");

    // An empty file is an empty master, as "Create New" leaves it.
    const std::string empty = dir.Write("empty.esp", "");
    r = RunCli(dir, {"merge-all", "--ini", kGame + "/Morrowind.ini", empty});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 plugins checked, 4 lists added\n" + empty + ": 4 leveled lists\n");
}

// The merged master is often loaded by the game too. Among the plugins it is
// read, under the run's own lock, as the file held it before the run.
TEST(CliMergeAllTest, TheMasterAmongTheLoadedPluginsIsReadAsItWasBeforeTheRun)
{
    TempDir dir;
    dir.Write("game/Morrowind.ini", "[Game Files]\nGameFile0=A.esp\nGameFile1=Merged.esp\n");
    dir.Write("game/Data Files/A.esp", ListRecordBytes("LEVI", "from_a", 0, 0, {{1, "a"}}).bytes());
    const std::string master =
        dir.Write("game/Data Files/Merged.esp", ListRecordBytes("LEVI", "merged", 0, 0, {{1, "m"}}).bytes());
    CliResult r = RunCli(dir, {"merge-all", "--game", dir.Path("game"), master});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only from_a is new. The master's own turn counts as a plugin checked but adds nothing,
    // because its list is already there.
    EXPECT_EQ(r.out, "2 plugins checked, 1 lists added\n" + master + ": 2 leveled lists\n");
}

TEST(CliMergeAllTest, ErrorsNameTheFileAndLeaveTheMaster)
{
    TempDir dir;
    CliResult r = RunCli(dir, {"merge-all", "--game", kGame, dir.Path("missing.esp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir.Path("missing.esp") + " was not found.\n");
    // A missing master is an error, unlike an empty one, and the failed run must not leave a new
    // file behind.
    EXPECT_FALSE(fs::exists(dir.Path("missing.esp")));

    dir.Write("game/Data Files/A.esp", ListRecordBytes("LEVI", "a", 0, 0, {{1, "x"}}).bytes());
    const std::string master = dir.Write("master.esp", ListRecordBytes("LEVI", "m", 0, 0, {}).bytes());
    const auto before = ReadBytes(master);
    // A.esp comes first and can be read, so the run fails with a merge already begun; the master
    // on disk must still be unchanged.
    dir.Write("game/Morrowind.ini", "[Game Files]\nGameFile0=A.esp\nGameFile1=Gone.esp\n");
    r = RunCli(dir, {"merge-all", "--game", dir.Path("game"), master});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, dir.Path("game/Data Files/Gone.esp") + " was not found.\n");
    EXPECT_EQ(ReadBytes(master), before);

    // The name is refused for its separator before any file is looked for, so the error is not
    // "was not found", although game/master.esp does not exist.
    dir.Write("game/Morrowind.ini", "[Game Files]\nGameFile0=A.esp\nGameFile1=../master.esp\n");
    r = RunCli(dir, {"merge-all", "--game", dir.Path("game"), master});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "An error occurred while accessing " + dir.Path("game/Data Files/../master.esp") +
                         ": the plugin name \"../master.esp\" holds a path separator, so it would lead outside " +
                         dir.Path("game/Data Files") + "; it was not opened.\n");
    EXPECT_EQ(ReadBytes(master), before);

    // The INI file is read while the master is; its error still ends the run.
    r = RunCli(dir, {"merge-all", "--ini", dir.Path("none.ini"), master});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, dir.Path("none.ini") + " was not found.\n");
    EXPECT_EQ(ReadBytes(master), before);
}

// With --keep-going every plugin that cannot be read is skipped at its turn, for
// whatever cause; the others are merged, the master written, and the status is
// 1 with each plugin skipped named with its error. Without it the first ends
// the run and the master is not written.
TEST(CliMergeAllTest, KeepGoingSkipsWhatCannotBeReadAndFailsAfterWriting)
{
    TempDir dir;
    dir.Write("game/Data Files/A.esp", ListRecordBytes("LEVI", "a", 0, 0, {{1, "x"}}).bytes());
    fs::create_directories(dir.Path("game/Data Files/Folder.esp"));
    dir.Write("game/Data Files/C.esp", ListRecordBytes("LEVC", "c", 0, 0, {{1, "y"}}).bytes());
    // The three bad plugins stand between the two good ones, so C.esp is merged only if the run
    // really goes on past the failures.
    dir.Write("game/Morrowind.ini", "[Game Files]\nGameFile0=A.esp\nGameFile1=Folder.esp\nGameFile2=Gone.esp\n"
                                    "GameFile3=../x.esp\nGameFile4=C.esp\n");
    const std::string master = dir.Write("master.esp", ListRecordBytes("LEVI", "m", 0, 0, {}).bytes());
    const auto before = ReadBytes(master);

    CliResult r = RunCli(dir, {"merge-all", "--game", dir.Path("game"), master});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The error for a folder is taken from the dump command rather than spelt out here; the next
    // check makes sure that it at least names the path.
    const std::string folderError = RunCli(dir, {"dump", dir.Path("game/Data Files/Folder.esp")}).err;
    EXPECT_NE(folderError.find(dir.Path("game/Data Files/Folder.esp")), std::string::npos) << folderError;
    EXPECT_EQ(r.err, folderError);
    EXPECT_EQ(ReadBytes(master), before);

    r = RunCli(dir, {"merge-all", "--keep-going", "--game", dir.Path("game"), master});
    EXPECT_EQ(r.status, 1);
    // Skipped plugins count as checked. The lists a and c join the master's own m, which gives 3.
    EXPECT_EQ(r.out, "5 plugins checked, 2 lists added\n" + master + ": 3 leveled lists\n");
    // The skipped plugins are listed in load order. folderError already ends with a line end, so
    // the next entry follows it directly.
    EXPECT_EQ(r.err, "3 of 5 plugins could not be read and were skipped:\n"
                     "skipped Folder.esp: " + folderError +
                     "skipped Gone.esp: " + dir.Path("game/Data Files/Gone.esp") + " was not found.\n"
                     "skipped ../x.esp: An error occurred while accessing " + dir.Path("game/Data Files/../x.esp") +
                     ": the plugin name \"../x.esp\" holds a path separator, so it would lead outside " +
                     dir.Path("game/Data Files") + "; it was not opened.\n");
    const std::string dump = RunCli(dir, {"dump", master}).out;
    // The quotes are part of the text searched for; a bare letter would be found inside other
    // words of the dump.
    for (const char* id : {"\"m\"", "\"a\"", "\"c\""})
        EXPECT_NE(dump.find(id), std::string::npos) << id << " is not in the master:\n" << dump;
}

} // namespace
