/*
 * Runs the real tool as a child process on small plugin files and compares its exit status, its
 * printed text and the files it leaves. The tests make a temporary folder, write plugins into it
 * and pass their paths to dump, merge or show. Where one test runs the tool several times, a later
 * run reads the master that an earlier one wrote, so the order of those runs matters. RunCli
 * serves the plain cases, and ChildCli those that need another current folder or another standard
 * output. No state is shared between tests.
 */
#include "tests/CaseName.h"
#include "tests/ChildCli.h"
#include "tests/CliRun.h"
#include "tests/PluginBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Hands back the path from TempDir, so that a file can be written in the middle of an argument
// list.
std::string Write(const TempDir& dir, const std::string& name, const PluginBytes& bytes)
{
    return dir.Write(name, bytes.bytes());
}

TEST(CliDumpTest, PrintsListsAsLosslessJson)
{
    TempDir dir;
    PluginBytes file;
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and "b" is one. Level 300 does not fit in one byte, so it shows that both bytes of a level
    // are read.
    file.Append(ListRecordBytes("LEVI", "q\"\\\xE9", 1, 30, {{2, "a\x01" "b\x7F\x80\xFF"}, {300, "c"}}));
    // No entries, to show that the array is still printed, as []. The flag value 2 comes out as
    // allLevels.
    file.Append(ListRecordBytes("LEVC", "cr", 2, 0, {}, "CNAM"));
    CliResult r = RunCli(dir, {"dump", Write(dir, "p.esp", file)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"lists\":[{\"name\":\"q\\\"\\\\\xC3\xA9\",\"kind\":\"item\",\"eachItem\":true,\"allLevels\":false,"
              "\"chanceNone\":30,\"entries\":[{\"level\":2,\"id\":\"a\\u0001b\\u007F\\u0080\xC3\xBF\"},"
              "{\"level\":300,\"id\":\"c\"}]},"
              "{\"name\":\"cr\",\"kind\":\"creature\",\"eachItem\":false,\"allLevels\":true,\"chanceNone\":0,"
              "\"entries\":[]}]}\n");
}

// The master starts with two lists: the first plugin adds one and the second another, which gives
// the 4 in the last line. A list counts as merged when the master already has it.
TEST(CliMergeTest, MergesTheExamplesAndPrintsTheCounts)
{
    TempDir dir;
    // The merge writes to its master, so it works on a copy and the example stays as it is for
    // later runs.
    fs::copy_file(QUENBROOK_EXAMPLES "/Example Master.esp", quenbrook::PathFromUtf8(dir.Path("master.esp")));
    const std::string data = QUENBROOK_EXAMPLES "/game/Data Files/";
    CliResult r = RunCli(dir, {"merge", dir.Path("master.esp"), data + "Better Loot.esp", data + "Wild Creatures.esp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, data + "Better Loot.esp: 1 lists merged, 1 lists added\n" + data +
                         "Wild Creatures.esp: 2 lists merged, 1 lists added\n"
                         "Total: 3 lists merged, 2 lists added\n" +
                         dir.Path("master.esp") + ": 4 leveled lists\n");

    // Reads the file back in a new process, so what is checked is what reached the disk. The
    // entries stand in order of level.
    CliResult show = RunCli(dir, {"show", dir.Path("master.esp"), "ex_loot_common"});
    EXPECT_EQ(show.out,
              "ex_loot_common\nLeveled Item List\nChance None: 10\n\n1 - gold_001\n1 - misc_com_bottle_01\n"
              "2 - misc_ex_coin_purse\n3 - misc_de_pot_redware_01\n5 - ingred_bread_01\n10 - p_restore_health_s\n");

    // The same plugin once more: its three lists are now all in the master, so the one added
    // before counts as merged and the total stays at 4.
    CliResult again = RunCli(dir, {"merge", dir.Path("master.esp"), data + "Wild Creatures.esp"});
    EXPECT_EQ(again.out, data + "Wild Creatures.esp: 3 lists merged, 0 lists added\n"
                                "Total: 3 lists merged, 0 lists added\n" +
                             dir.Path("master.esp") + ": 4 leveled lists\n");
}

// The merge holds the master locked; the master given as a plugin too, by its
// own path or through a link, is read under that lock as the file it is.
TEST(CliMergeTest, TheMasterAsItsOwnPluginMergesEveryListAndAddsNone)
{
    TempDir dir;
    const std::string master = Write(dir, "master.esp", PluginBytes()
                                                             .Append(ListRecordBytes("LEVI", "a", 0, 0, {{1, "x"}}))
                                                             .Append(ListRecordBytes("LEVC", "b", 0, 0, {{2, "y"}})));
#ifdef _WIN32
    // Wine makes no symbolic links; a name in other letter case is the same file there.
    const std::string other = dir.Path("MASTER.ESP");
#else
    // The target is read relative to the link's own folder, so the bare name is enough.
    fs::create_symlink("master.esp", dir.Path("link.esp"));
    const std::string other = dir.Path("link.esp");
#endif
    // The second pass starts from the master that the first one wrote, so an entry doubled in
    // either pass would show in the dump.
    for (const std::string& plugin : {master, other}) {
        CliResult r = RunCli(dir, {"merge", master, plugin});
        ASSERT_EQ(r.status, 0) << plugin << ": " << r.err;
        EXPECT_EQ(r.out, plugin + ": 2 lists merged, 0 lists added\nTotal: 2 lists merged, 0 lists added\n" + master +
                             ": 2 leveled lists\n");
        // The closing bracket in the text searched for matters: it is found only if x is the one
        // entry of its list.
        CliResult dump = RunCli(dir, {"dump", master});
        EXPECT_NE(dump.out.find("\"entries\":[{\"level\":1,\"id\":\"x\"}]"), std::string::npos) << dump.out;
    }
}

TEST(CliMergeTest, CreateStartsFromAnEmptyMaster)
{
    TempDir dir;
    // The same entry twice within one list. Both are kept, as the show below prints "1 - a" two
    // times.
    std::string plugin = Write(dir, "p.esp", ListRecordBytes("LEVI", "x", 0, 0, {{1, "a"}, {1, "a"}}));
    // With --create the old content must not be read as a master, though it holds the tag of a
    // list. The final count of 1 shows that nothing came from it.
    std::string master = dir.Write("master.esp", "not a plugin, but it holds LEVI bytes");
    // The plugin is given twice and counted twice: its list is added the first time and merged the
    // second. The merge finds both entries already there, so they do not become four.
    CliResult r = RunCli(dir, {"merge", "--create", master, plugin, plugin});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plugin + ": 0 lists merged, 1 lists added\n" + plugin +
                         ": 1 lists merged, 0 lists added\nTotal: 1 lists merged, 1 lists added\n" + master +
                         ": 1 leveled lists\n");
    CliResult show = RunCli(dir, {"show", master, "x"});
    EXPECT_EQ(show.out, "x\nLeveled Item List\nChance None: 0\n\n1 - a\n1 - a\n");
}

// Covers a missing master without --create, which must not be made, and a missing plugin with
// --create, where an existing master must survive.
TEST(CliMergeTest, FileErrorsExitWithOneAndLeaveTheMaster)
{
    TempDir dir;
    std::string plugin = Write(dir, "p.esp", ListRecordBytes("LEVI", "x", 0, 0, {{1, "a"}}));
    std::string missingMaster = dir.Path("missing.esp");
    CliResult r = RunCli(dir, {"merge", missingMaster, plugin});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, missingMaster + " was not found.\n");
    EXPECT_FALSE(fs::exists(missingMaster));

    std::string master = Write(dir, "master.esp", ListRecordBytes("LEVI", "m", 0, 0, {}));
    auto before = ReadBytes(master);
    std::string missingPlugin = dir.Path("gone.esp");
    // The first plugin can be read and the second cannot. As --create replaces the master, this
    // passes only if the tool writes nothing until it has opened the last plugin.
    r = RunCli(dir, {"merge", "--create", master, plugin, missingPlugin});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, missingPlugin + " was not found.\n");
    EXPECT_EQ(ReadBytes(master), before);
}

// Two lists share one name here, a creature list and then an item list. The output must be that of
// the first, whatever its kind.
TEST(CliShowTest, FindsTheFirstListOfThatNameByItsBytes)
{
    TempDir dir;
    PluginBytes file;
    file.Append(ListRecordBytes("LEVC", "n\xE4me", 1, 25, {{1, "c_first"}, {4, "c_third"}}, "CNAM"));
    file.Append(ListRecordBytes("LEVI", "n\xE4me", 1, 0, {}));
    std::string path = Write(dir, "p.esp", file);
#ifdef _WIN32
    // There the name is typed in Unicode and means the bytes of the ANSI code page (1252 here).
    const std::string typed = "n\xC3\xA4me", typedOtherCase = "N\xC3\xA4me";
#else
    // A lone 0xE4 is not valid UTF-8, so the argument has to reach the tool as a raw byte and be
    // compared as one.
    const std::string typed = "n\xE4me", typedOtherCase = "N\xE4me";
#endif
    CliResult r = RunCli(dir, {"show", path, typed});
    EXPECT_EQ(r.status, 0);
    // Compared letter by letter, spelling included, so a change to the tool's wording has to be
    // made here too.
    EXPECT_EQ(r.out, "n\xE4me\nLeveled Creature List\nCalcluate from all levels <= PC level\nChance None: 25\n\n"
                     "1 - c_first\n4 - c_third\n");

    // Differs in the case of the first letter alone. That is another name, so the result is status
    // 1 with nothing on standard output.
    r = RunCli(dir, {"show", path, typedOtherCase});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No leveled list named \"N\xE4me\" in " + path + ".\n");
}

#ifndef _WIN32
// A path is reported as the system follows it: "ylink/../x.esp" is beside the
// folder that ylink leads to, however the text reads. (Not on Windows, which
// takes ".." away before it follows a link.)
TEST(CliErrorTextTest, NamesThePathAsTheSystemFollowsIt)
{
    TempDir dir;
    // ylink leads to deep/x/y, so "ylink/.." is deep/x, which holds no x.esp. Shortening the path
    // as text would give the decoy in the test's folder, and the dump would succeed.
    fs::create_directories(dir.Path("deep/x/y"));
    fs::create_directory_symlink("deep/x/y", dir.Path("ylink"));
    dir.Write("x.esp", ListRecordBytes("LEVI", "decoy", 0, 0, {}).bytes());  // where the text alone would lead
    // The error names a full path: a relative one gets the current folder in front, and "." parts
    // are dropped, but "ylink/.." is kept because removing it would name another file.
    const struct
    {
        std::string given;
        std::string named;
    } cases[] = {
        {dir.Path("ylink/../x.esp"), dir.Path("ylink/../x.esp")},
        {"ylink/../x.esp", dir.Path("ylink/../x.esp")},
        {"./ylink/./../x.esp", dir.Path("ylink/../x.esp")},
    };
    for (const auto& c : cases) {
        // The relative paths need the test's folder as the child's current folder.
        CliResult r = ChildCli({"dump", c.given}, ChildSettings{dir.path(), {}, {}}).Wait();
        EXPECT_EQ(r.status, 1) << c.given;
        EXPECT_EQ(r.err, c.named + " was not found.\n") << c.given;
    }
}

#endif

#ifndef _WIN32
// Standard output that cannot be written is an error, told once the work is
// done: the master is written all the same.
struct FullOutputCase
{
    // Serves both as the name of the case, through NamedBy, and as the label in failure messages.
    const char* what;
    std::vector<std::string> args;  // MASTER and PLUGIN stand for the files
    // True for the merge alone, as dump and help have nothing to write to a file.
    bool writesMaster;
};

class CliFullOutputTest : public testing::TestWithParam<FullOutputCase> {};

TEST_P(CliFullOutputTest, IsReportedAfterTheWork)
{
    const FullOutputCase& c = GetParam();
    TempDir dir;
    PluginBytes many;  // a dump of these is longer than any buffer on the way
    for (int i = 0; i < 2000; ++i)
        many.Append(ListRecordBytes("LEVI", "list_" + std::to_string(i), 0, 0, {{1, "id"}}));
    const std::string master = Write(dir, "master.esp", many);
    const std::string plugin = Write(dir, "plugin.esp", ListRecordBytes("LEVI", "new", 0, 0, {{1, "x"}}));
    const auto before = ReadBytes(master);
    std::vector<std::string> args = c.args;
    // Replaces arguments that equal a placeholder as a whole, unlike a search within the argument.
    for (std::string& a : args)
        a = a == "MASTER" ? master : a == "PLUGIN" ? plugin : a;

    // Puts /dev/full in the place of standard output: it opens normally, but writes to it fail as
    // on a full disk. The descriptor opened here closes when the tool starts, while the copy that
    // dup2 makes at 1 stays open. False is returned if either call fails.
    CliResult r = ChildCli(args, [] {
                      int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
                      return full >= 0 && ::dup2(full, 1) == 1;
                  }).Wait();
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "quenbrook-cli: standard output could not be written: No space left on device\n") << c.what;
    // Compares two truth values, so it demands a changed master for merge and an untouched one
    // otherwise. The plugin's list "new" is not among list_0 to list_1999, so a merge that is
    // written must change the bytes.
    EXPECT_EQ(ReadBytes(master) != before, c.writesMaster) << c.what;
}

// The outputs differ in length on purpose of coverage: the long dump can fail while it is being
// printed, but a short text may sit in a buffer until the end, where the error has to be noticed
// as well.
INSTANTIATE_TEST_SUITE_P(Cases, CliFullOutputTest, testing::Values(
    FullOutputCase{"merge", {"merge", "MASTER", "PLUGIN"}, true},
    FullOutputCase{"dump", {"dump", "MASTER"}, false},
    FullOutputCase{"help", {"--help"}, false}), NamedBy(&FullOutputCase::what));

#endif

} // namespace
