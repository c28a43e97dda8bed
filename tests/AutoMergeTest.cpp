/*
 * Tests the merging of a load order into a master at the level of MergeAllPlugins, and of
 * PluginPath, which turns a plugin's name into a path within the data folder or refuses it. The
 * merge fixture writes small plugins and a master, reads the master into memory, and runs the
 * merge through a MasterSession while hooks log each turn and the write. Tests then compare the
 * log, the counts, the arrays in memory and the file on disk. Most runs are repeated with
 * different thread counts, which must not change the result. Since a successful run rewrites the
 * master, repeated runs first restore both the file and the array.
 */
#include "automerge/AutoMerge.h"
#include "automerge/PluginPath.h"
#include "platform/FileError.h"
#include "plugin/MasterSession.h"
#include "plugin/Reader.h"
#include "tests/CaseName.h"
#include "tests/ListHelpers.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

// The parameter is a std::string and not a C string, so that a name with a NUL inside reaches the
// test whole.
class UnsafeNameTest : public testing::TestWithParam<std::string> {};

TEST_P(UnsafeNameTest, IsRefusedWithAnErrorNamingIt)
{
    TempDir dir;
    const std::string data = dir.Path("Data Files");
    fs::create_directories(data);
    try {
        PluginPath(data, GetParam());
        // FAIL returns from the test instead of throwing, so the handler below sees only what
        // PluginPath threw.
        FAIL() << "accepted";
    } catch (const FileError& e) {
        std::string shown = GetParam();
        // A NUL is shown as the two characters \0, in the path as well as in the message; printed
        // raw it could cut the text short.
        if (auto nul = shown.find('\0'); nul != std::string::npos)
            shown.replace(nul, 1, "\\0");
        EXPECT_EQ(e.path(), JoinPath(data, shown));
        const std::string text = e.what();
        EXPECT_NE(text.find("the plugin name \"" + shown + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("so it would lead outside " + data + "; it was not opened."), std::string::npos) << text;
    }
}

// The names cover both kinds of separator, drive prefixes, the bare parent folder and a NUL. The
// length 8 keeps what follows the NUL: without it the string would end after 5 characters as
// "a.esp", a name that is accepted. SpeltOut turns punctuation into words, so ".." is named
// "dot_dot"; TestName alone would leave nothing of it.
INSTANTIATE_TEST_SUITE_P(Names, UnsafeNameTest,
                         testing::Values("../Morrowind.ini", "..\\secret.esp", "/etc/passwd.esp", "\\x.esp",
                                         "sub/x.esp", "C:x.esp", "c:\\x.esp", "..", std::string("a.esp\0/x", 8)),
                         NamedBy(SpeltOut));

TEST(PluginPathTest, KeepsSafeNamesAsTheyStandAndFindsThemWhateverTheirCase)
{
    TempDir dir;
    const std::string data = dir.Path("Data Files");
    dir.Write("Data Files/Better Loot.esp", "");
#ifdef _WIN32
    // Windows finds it by the name as given, in any case.
    EXPECT_EQ(PluginPath(data, "better LOOT.esp"), JoinPath(data, "better LOOT.esp"));
#else
    // Where file names are case-sensitive, the path has to carry the spelling found on disk, or
    // opening it would fail.
    EXPECT_EQ(PluginPath(data, "better LOOT.esp"), JoinPath(data, "Better Loot.esp"));
#endif
    // The leading blank is part of the name: it must not be trimmed to match the existing file. No
    // file has this name, and the path is still given.
    EXPECT_EQ(PluginPath(data, " Better Loot.esp"), JoinPath(data, " Better Loot.esp"));
    // Two dots are refused as a whole name or before a separator, but not as the start of a longer
    // name.
    EXPECT_EQ(PluginPath(data, "..Odd.esp"), JoinPath(data, "..Odd.esp"));
    // A colon after a single letter reads as a drive, as in the refused "C:x.esp"; after two
    // letters it does not.
    EXPECT_EQ(PluginPath(data, "ab:c.esp"), JoinPath(data, "ab:c.esp"));
}

// A game folder of plugins and a master, each a file of the test's folder.
class MergeAllTest : public testing::Test
{
protected:
    // The lists overlap on purpose: "shared" is added by One and then merged into by Two,
    // "in_master" is merged into the master's own list, and one_only and two_only are simply
    // added. The members are initialised before this body runs, so dir and data can be used here.
    MergeAllTest()
    {
        Plugin("One.esp", PluginBytes()
                              .Append(ListRecordBytes("LEVI", "shared", 0, 0, {{1, "a"}}))
                              .Append(ListRecordBytes("LEVC", "one_only", 0, 0, {{2, "b"}})));
        Plugin("Two.esp", PluginBytes()
                              .Append(ListRecordBytes("LEVI", "shared", 0, 0, {{3, "c"}}))
                              .Append(ListRecordBytes("LEVI", "in_master", 0, 0, {{4, "d"}}))
                              .Append(ListRecordBytes("LEVI", "two_only", 0, 0, {})));
        masterPath = dir.Write("master.esp", ListRecordBytes("LEVI", "in_master", 0, 0, {{1, "m"}}).bytes());
        ReadPlugin(*master, masterPath);
    }
    void Plugin(const std::string& name, const PluginBytes& bytes) { dir.Write("Data Files/" + name, bytes.bytes()); }
    // Merges the named plugins with the fixture's current settings, so a test sets readThreads,
    // skip or masterPath before calling it. The hooks append to seen, for example "0 One.esp" and
    // at the end "written"; seen is not cleared here, so a test with several runs clears it
    // itself. A session is opened for each run and ends with it.
    AutoMergeCounts Run(const std::vector<std::string>& names)
    {
        AutoMergeOptions options;
        options.hooks.beforePlugin = [&](int i, const std::string& name) { seen.push_back(std::to_string(i) + " " + name); };
        options.hooks.afterWrite = [&] { seen.push_back("written"); };
        options.reading.threads = readThreads;
        options.hooks.skipFailed = skip;
        MasterSession session(masterPath, MasterSession::Locking::Throughout);
        return MergeAllPlugins(session, master, data, names, pluginLists, options);
    }

    // Declared before data, whose initialiser uses it; members are initialised in the order of
    // their declaration.
    TempDir dir;
    const std::string data = dir.Path("Data Files");
    std::string masterPath;
    // Held by pointer because a run replaces the array, not just its content. It must match the
    // file at masterPath when Run is called, so tests that rewrite the file read it again into a
    // new array.
    std::unique_ptr<CLeveledListArray> master = std::make_unique<CLeveledListArray>();
    // Null until a run has a plugin to read; afterwards it holds the lists of the last plugin
    // read, not those of all plugins.
    std::unique_ptr<CLeveledListArray> pluginLists;
    std::vector<std::string> seen;
    std::optional<unsigned> readThreads;
    // Left empty, a plugin that cannot be read ends the run. Returning true skips the plugin;
    // returning false lets its error through.
    std::function<bool(int, const std::string&, const std::exception_ptr&)> skip;
};

// Read at each turn, or ahead on other threads (which then free what is left
// of each plugin's lists): the same merge.
TEST_F(MergeAllTest, MergesEachInOrderWritesOnceAndReadsBack)
{
    const auto original = ReadBytes(masterPath);
    for (unsigned threads : {0U, 1U, 4U}) {
        const std::string how = std::to_string(threads) + " threads";
        readThreads = threads;
        dir.Write("master.esp", original);
        master = std::make_unique<CLeveledListArray>();
        ReadPlugin(*master, masterPath);
        seen.clear();
        // Kept only to compare addresses: after the run master holds another array, so this
        // pointer must not be followed then.
        const CLeveledListArray* before = master.get();
        // "two.ESP" finds the file Two.esp despite its case, while the hook is still given the
        // name as written here.
        AutoMergeCounts counts = Run({"One.esp", "two.ESP", "One.esp"});
        EXPECT_EQ(counts.pluginsChecked, 3) << how;
        // One adds shared and one_only, Two adds two_only; One's second turn adds nothing.
        EXPECT_EQ(counts.listsAdded, 3) << how;
        EXPECT_EQ(seen, (std::vector<std::string>{"0 One.esp", "1 two.ESP", "2 One.esp", "written"})) << how;
        EXPECT_NE(master.get(), before) << how;
        CLeveledListArray onDisk;
        ReadPlugin(onDisk, masterPath);
        ASSERT_EQ(master->GetCount(), 4) << how;
        ASSERT_EQ(onDisk.GetCount(), 4) << how;
        std::vector<std::string> names;
        for (int i = 0; i < master->GetCount(); ++i)
            names.push_back(master->GetAt(i)->m_strName);
        // The master's own list stays first, and added lists follow in the order in which the
        // plugins bring them.
        EXPECT_EQ(names, (std::vector<std::string>{"in_master", "shared", "one_only", "two_only"})) << how;
        // Its own entry m at level 1 and d at level 4 from Two.
        EXPECT_EQ(master->GetAt(0)->GetCount(), 2) << how;
        EXPECT_EQ(master->GetAt(1)->GetCount(), 2) << how;  // the second turn of One doubles nothing
        ASSERT_TRUE(pluginLists) << how;
        EXPECT_EQ(pluginLists->GetCount(), 2) << how;  // the last plugin's: One's
    }
}

TEST_F(MergeAllTest, NoPluginsStillRewritesTheMasterAndLeavesThePluginListsAlone)
{
    const std::string emptyMaster = dir.Write("empty.esp", "");
    masterPath = emptyMaster;
    master = std::make_unique<CLeveledListArray>();
    pluginLists = std::make_unique<CLeveledListArray>();
    // With no plugin to read, the run must leave this very array in place, so the address is
    // compared and not just the content.
    const CLeveledListArray* lists = pluginLists.get();
    AutoMergeCounts counts = Run({});
    EXPECT_EQ(counts.pluginsChecked, 0);
    EXPECT_EQ(counts.listsAdded, 0);
    EXPECT_EQ(pluginLists.get(), lists);
    EXPECT_EQ(seen, (std::vector<std::string>{"written"}));
    EXPECT_GT(fs::file_size(emptyMaster), 0u);  // now a plugin with its header record
    EXPECT_EQ(master->GetCount(), 0);
}

TEST_F(MergeAllTest, APluginThatCannotBeReadStopsTheRunBeforeTheMasterIsWritten)
{
    const auto before = ReadBytes(masterPath);
    // Read at each turn, or ahead on other threads: the error comes at its turn.
    for (unsigned threads : {0U, 4U}) {
        readThreads = threads;
        for (const std::string& bad : {std::string("Gone.esp"), std::string("../master.esp")}) {
            seen.clear();
            EXPECT_THROW(Run({"One.esp", bad, "Two.esp"}), FileError) << threads;
            // The hook runs before the plugin is opened, so the failing one is logged as well.
            // Two.esp is never reached, even where threads read ahead, and "written" is missing.
            EXPECT_EQ(seen, (std::vector<std::string>{"0 One.esp", "1 " + bad})) << threads;
            EXPECT_EQ(ReadBytes(masterPath), before) << threads;
        }
    }
    try {
        Run({"Gone.esp"});
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::NotFound);
        EXPECT_EQ(std::string(e.what()), JoinPath(data, "Gone.esp") + " was not found.");
    }
    ASSERT_TRUE(pluginLists);
    EXPECT_EQ(pluginLists->GetCount(), 0);  // the array made for the failing plugin
}

// Skipped at its turn, whether it cannot be opened or cannot be named: the run
// goes on with the next plugin, merges what the others hold and writes.
TEST_F(MergeAllTest, APluginSkippedAtItsTurnMergesNothingAndTheRunGoesOn)
{
    // A folder under a plugin's name can be found but not read as a file, a different cause from a
    // missing file or a refused name.
    fs::create_directories(PathFromUtf8(JoinPath(data, "Folder.esp")));
    const auto original = ReadBytes(masterPath);
    for (unsigned threads : {0U, 4U}) {
        readThreads = threads;
        for (const std::string& bad : {std::string("Gone.esp"), std::string("../master.esp"), std::string("Folder.esp")}) {
            const std::string how = bad + ", " + std::to_string(threads) + " threads";
            dir.Write("master.esp", original);
            master = std::make_unique<CLeveledListArray>();
            ReadPlugin(*master, masterPath);
            seen.clear();
            std::vector<std::string> asked;
            // The hook gets the error as an exception_ptr, which can be examined only by throwing
            // it again. A type other than FileError would leave the hook and fail the test.
            skip = [&](int i, const std::string& name, const std::exception_ptr& error) {
                try {
                    std::rethrow_exception(error);
                } catch (const FileError& e) {
                    asked.push_back(std::to_string(i) + " " + name + ": " + e.path());
                }
                return true;
            };
            const AutoMergeCounts counts = Run({"One.esp", bad, "Two.esp"});
            // Asked once, for the plugin at index 1 only, with an error that carries the path
            // under the name as given.
            EXPECT_EQ(asked, (std::vector<std::string>{"1 " + bad + ": " + JoinPath(data, bad)})) << how;
            EXPECT_EQ(counts.skipped, (std::vector<std::string>{bad})) << how;
            EXPECT_EQ(counts.pluginsChecked, 3) << how;
            // One adds shared and one_only, Two adds two_only; with in_master that makes the 4
            // lists on disk. The skipped plugin counts as checked but adds none.
            EXPECT_EQ(counts.listsAdded, 3) << how;
            EXPECT_EQ(seen, (std::vector<std::string>{"0 One.esp", "1 " + bad, "2 Two.esp", "written"})) << how;
            CLeveledListArray onDisk;
            ReadPlugin(onDisk, masterPath);
            EXPECT_EQ(onDisk.GetCount(), 4) << how;
            ASSERT_TRUE(pluginLists);
            EXPECT_EQ(pluginLists->GetCount(), 3) << how;  // Two's, the last read
        }
    }
    // Skipped after the last plugin read: that plugin's lists are still whole.
    dir.Write("master.esp", original);
    master = std::make_unique<CLeveledListArray>();
    ReadPlugin(*master, masterPath);
    skip = [](int, const std::string&, const std::exception_ptr&) { return true; };
    Run({"One.esp", "Two.esp", "Gone.esp"});
    ASSERT_TRUE(pluginLists);
    EXPECT_EQ(pluginLists->GetCount(), 3);  // Two's
    // A hook that declines leaves the error to end the run.
    const auto before = ReadBytes(masterPath);
    skip = [](int, const std::string&, const std::exception_ptr&) { return false; };
    EXPECT_THROW(Run({"One.esp", "Gone.esp", "Two.esp"}), FileError);
    EXPECT_EQ(ReadBytes(masterPath), before);
}

// A load order long enough that room for the master's lists is made midway,
// at the rate its first plugins add them: whether the later plugins add more
// than that or fewer, the master is what merging each plugin in turn makes.
TEST_F(MergeAllTest, ALongLoadOrderMergesAsEachPluginInTurn)
{
    const auto original = ReadBytes(masterPath);
    // Gives each list as its name and rendered content, in array order, so the comparison below
    // also catches lists that are right but in the wrong place.
    auto lists = [](const CLeveledListArray& array) {
        std::vector<std::string> out;
        for (int i = 0; i < array.GetCount(); ++i)
            out.push_back(array.GetAt(i)->m_strName + " " + Render(*array.GetAt(i)));
        return out;
    };
    for (const bool laterAddMore : {true, false}) {
        for (unsigned threads : {0U, 1U}) {
            const std::string how = std::string(laterAddMore ? "later plugins add more, " : "later add fewer, ") +
                                    std::to_string(threads) + " threads";
            dir.Write("master.esp", original);
            // The expected result: each plugin is merged into this array by a plain MergeFrom as
            // soon as it is written, without the machinery of MergeAllPlugins.
            CLeveledListArray plain;
            ReadPlugin(plain, masterPath);
            std::vector<std::string> names;
            for (int p = 0; p < 40; ++p) {
                // With laterAddMore the first 16 plugins bring 2 lists of their own and the other
                // 24 bring 30, which makes 32 + 720 = 752. Without it the numbers swap, 480 + 48 =
                // 528, so a guess made from the early plugins is far too low in one case and far
                // too high in the other.
                const int own = (p < 16) == laterAddMore ? 2 : 30;
                PluginBytes bytes;
                // Every plugin adds an entry to this one list, so it keeps growing through the
                // whole run, whenever room is made.
                bytes.Append(ListRecordBytes("LEVI", "shared", 0, 0, {{p, "e" + std::to_string(p)}}));
                for (int l = 0; l < own; ++l)
                    bytes.Append(ListRecordBytes(l % 2 ? "LEVC" : "LEVI", "own_" + std::to_string(p) + "_" + std::to_string(l),
                                                 0, 0, {{l, "x"}}));
                // Lists of earlier plugins again, so that lists added are merged into too.
                bytes.Append(ListRecordBytes("LEVI", "own_" + std::to_string(p / 2) + "_0", 0, 0, {{p, "again"}}));
                names.push_back("L" + std::to_string(p) + ".esp");
                Plugin(names.back(), bytes);
                // Read back from the file, so both results start from what the reader makes of the
                // plugin.
                CLeveledListArray read;
                ReadPlugin(read, JoinPath(data, names.back()));
                // MergeFrom needs somewhere to put its counts; this test compares only the lists.
                int merged = 0, added = 0;
                plain.MergeFrom(read, merged, added);
            }
            readThreads = threads;
            master = std::make_unique<CLeveledListArray>();
            ReadPlugin(*master, masterPath);
            Run(names);
            EXPECT_EQ(lists(*master), lists(plain)) << how;
        }
    }
}

} // namespace
