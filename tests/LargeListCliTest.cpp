// Leveled lists of 64 KiB and more, and both list flags at once, through the
// command-line tool: read, merged, written and read again with nothing lost.

#include "plugin/Format.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "tests/CliRun.h"
#include "tests/GrowingLists.h"
#include "tests/PluginBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

// Levels run through 40 values and start over, so the entries are not in level order: with
// firstLevel 1, entry 39 has level 40 and entry 40 has level 1 again. Counting ids from 100000
// keeps them distinct and, up to 900,000 entries, equally long.
std::vector<TestEntry> Numbered(int count, const std::string& prefix, int firstLevel = 1)
{
    std::vector<TestEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({firstLevel + i % 40, prefix + std::to_string(100000 + i)});
    return entries;
}

// An item list with no flags and chance none 0, as `dump` prints it.
std::string DumpedList(const std::string& name, const std::vector<TestEntry>& entries)
{
    // Must follow the tool's output character by character, since the tests compare whole strings.
    // Ids and names go in unescaped, so use only text that JSON needs no escapes for.
    std::string s = "{\"name\":\"" + name +
                    "\",\"kind\":\"item\",\"eachItem\":false,\"allLevels\":false,\"chanceNone\":0,\"entries\":[";
    for (std::size_t i = 0; i < entries.size(); ++i)
        s += std::string(i ? "," : "") + "{\"level\":" + std::to_string(entries[i].level) + ",\"id\":\"" +
             entries[i].id + "\"}";
    return s + "]}";
}

// Goes through the plugin reader instead of the tool's own output, so the checks look at what was
// really written to the file.
CLeveledListArray Read(const std::string& path)
{
    CLeveledListArray lists;
    ReadPlugin(lists, path);
    return lists;
}

// The small list behind the large one is the probe: if the reader misjudged where the large record
// ends, "after" would be lost or garbled.
TEST(CliLargeListTest, DumpsALargeListBetweenTwoSmallOnes)
{
    TempDir dir;
    const std::vector<TestEntry> small{{1, "a"}};
    const std::vector<TestEntry> large = Numbered(3000, "large_list_entry_");  // ids of 22 bytes
    const PluginBytes record = ListRecordBytes("LEVI", "large", 0, 0, large);
    // Guards the test itself: with a record below 64 KiB the rest would pass without trying the
    // large case.
    ASSERT_GT(record.size(), 123000u);
    PluginBytes file;
    file.Append(ListRecordBytes("LEVI", "before", 0, 0, small)).Append(record).Append(ListRecordBytes("LEVI", "after", 0, 0, small));
    CliResult r = RunCli(dir, {"dump", dir.Write("p.esp", file.bytes())});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"lists\":[" + DumpedList("before", small) + "," + DumpedList("large", large) + "," +
                         DumpedList("after", small) + "]}\n");
}

// large.esp brings three lists the master lacks, which count as added. The other three plugins
// each bring shared_list, which counts as merged three times. The master ends up with 1 + 3 = 4
// lists.
TEST(CliLargeListTest, MergesPluginsOf1200EntriesEachIntoOneList)
{
    TempDir dir;
    const std::string master = dir.Write("master.esp", ListRecordBytes("LEVI", "shared_list", 0, 0, {{1, "m"}}).bytes());
    PluginBytes withLarge;
    withLarge.Append(ListRecordBytes("LEVI", "before", 0, 0, {{1, "a"}}))
        .Append(ListRecordBytes("LEVI", "large", 0, 0, Numbered(3000, "large_list_entry_")))
        .Append(ListRecordBytes("LEVI", "after", 0, 0, {{1, "b"}}));
    std::vector<std::string> args{"merge", master, dir.Write("large.esp", withLarge.bytes())};
    for (const char* plugin : {"one", "two", "three"})
        args.push_back(dir.Write(std::string(plugin) + ".esp",
                                 ListRecordBytes("LEVI", "shared_list", 0, 0, Numbered(1200, std::string(plugin) + "_entry_")).bytes()));
    CliResult r = RunCli(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find("Total")), "Total: 3 lists merged, 3 lists added\n" + master + ": 4 leveled lists\n");

    CLeveledListArray lists = Read(master);
    ASSERT_EQ(lists.GetCount(), 4);
    const CLeveledList* shared = lists.FindList("shared_list", false);
    ASSERT_NE(shared, nullptr);
    // The plugin's name is part of each id, so no entry repeats another and the merge may drop
    // none: 1 + 3 * 1200 = 3601.
    ASSERT_EQ(shared->GetCount(), 1 + 3 * 1200);
    EXPECT_GT(ListRecord(*shared).size(), 65536u);
    // Looks for presence only, not position, as the merge places entries by level. Together with
    // the exact count above, finding all 3600 distinct entries leaves room for just one more.
    for (const char* plugin : {"one", "two", "three"})
        for (const TestEntry& e : Numbered(1200, std::string(plugin) + "_entry_"))
            ASSERT_TRUE(std::any_of(shared->m_entries.begin(), shared->m_entries.end(), [&](const auto& m) {
                return m.m_nLevel == e.level && m.m_strId == e.id;
            })) << e.id;
    ASSERT_NE(lists.FindList("large", false), nullptr);
    EXPECT_EQ(lists.FindList("large", false)->GetCount(), 3000);
}

TEST(CliLargeListTest, FlagByteThreeSurvivesAMergeByteForByte)
{
    TempDir dir;
    const PluginBytes both = ListRecordBytes("LEVI", "both", 3, 40, {{1, "a"}, {2, "b"}});
    const std::string plugin = dir.Write("p.esp", both.bytes());
    const std::string master = dir.Path("master.esp");
    // The first round creates the master, the second merges the same plugin into the file just
    // written. All entries are present by then, so both rounds must leave the same bytes.
    for (const char* how : {"--create", "again"}) {
        std::vector<std::string> args{"merge"};
        // Compared as std::string because == on two char pointers would compare addresses, not
        // text.
        if (how == std::string("--create"))
            args.push_back(how);
        args.insert(args.end(), {master, plugin});
        CliResult r = RunCli(dir, args);
        ASSERT_EQ(r.status, 0) << how << ": " << r.err;
        const std::vector<std::uint8_t> file = ReadBytes(master);
        // The file must be the header record and this one list, nothing else. The assertion also
        // keeps the iterator arithmetic below within the file.
        ASSERT_EQ(file.size(), Format::kHeaderRecordSize + both.size()) << how;
        EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + Format::kHeaderRecordSize, file.end()), both.bytes()) << how;
    }
}

TEST(CliLargeListTest, MergeAllOverAGameWhoseListsOutgrow64KiB)
{
    TempDir dir;
    // Morrowind.esm takes number 0, so the plugins are numbered from 1. The test writes no such
    // file: the name lacks .esp, is skipped by the scan and does not count among the plugins
    // checked.
    std::string ini = "[Game Files]\nGameFile0=Morrowind.esm\n";
    for (int plugin = 0; plugin < kGrowingPlugins; ++plugin) {
        CLeveledListArray lists;
        for (CLeveledList& list : GrowingLists(plugin))
            AddList(lists, std::move(list));
        // The folder must exist before the first plugin is written; in later rounds it is already
        // there, which is no error.
        fs::create_directories(dir.Path("game/Data Files"));
        WritePluginFile(dir.Path("game/Data Files/" + GrowingPluginName(plugin)), lists);
        ini += "GameFile" + std::to_string(plugin + 1) + "=" + GrowingPluginName(plugin) + "\n";
    }
    dir.Write("game/Morrowind.ini", ini);
    // An empty file serves as the master, so both lists in the result have to come from the
    // plugins and are reported as added.
    const std::string master = dir.Write("master.esp", "");

    CliResult r = RunCli(dir, {"merge-all", "--game", dir.Path("game"), master});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(kGrowingPlugins) + " plugins checked, 2 lists added\n" + master + ": 2 leveled lists\n");
    CLeveledListArray lists = Read(master);
    ASSERT_EQ(lists.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // Each merged record must pass 4 * 65536 = 262,144 bytes, so a size kept in 16 bits would
        // have wrapped several times.
        EXPECT_GT(ListRecord(*lists.GetAt(i)).size(), 4 * 65536u);
        EXPECT_EQ(GrowingMergeFaults(*lists.GetAt(i)), "") << lists.GetAt(i)->m_strName;
    }
}

} // namespace
