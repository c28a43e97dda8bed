// quenbrook.exe driven as a user drives it, from outside, under Wine: each
// command of the main dialog and the automatic merge, with the masters it
// writes and the texts it shows checked against quenbrook-cli.exe's.

#include "res/Resource.h"
#include "tests/CaseName.h"
#include "tests/win32/RealWindow.h"
#include "ui/ShownTextOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using namespace quenbrook;
using namespace quenbrook::testing;

namespace {

constexpr const char* kBetterLoot = "game/Data Files/Better Loot.esp";

// The list names of a plugin as quenbrook-cli dump gives them, in the order
// the window's list box shows them.
std::vector<std::string> ShownNames(const TempDir& dir, const std::string& plugin)
{
    const CliResult dump = RunCli(dir, {"dump", plugin});
    std::vector<std::string> names;
    // The group takes what stands between the quotes: "name":"ex_loot_common" gives
    // ex_loot_common.
    const std::regex name("\"name\":\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(dump.out.begin(), dump.out.end(), name); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    // Names that compare equal stay in the order of the dump.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // One byte becomes one UTF-16 unit, which is the same text for ASCII names.
        return CompareShownText(std::u16string(a.begin(), a.end()), std::u16string(b.begin(), b.end())) < 0;
    });
    // The window shows this line in an empty list box. The result then has size 1, so its size is
    // a count of lists just for a file that has some.
    return names.empty() ? std::vector<std::string>{"No leveled lists found"} : names;
}

// The window has no singular form, so one list reads "1 Leveled Lists".
std::string Count(std::size_t lists) { return std::to_string(lists) + " Leveled Lists"; }

// What the CLI printed, without the line end it adds.
std::string Line(std::string text)
{
    // Both characters are taken, in whatever order, so "\n" and "\r\n" ends leave the same text.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

TEST(WindowTest, mergeWritesTheMasterTheCliWritesAndShowsTheListsReadBack)
{
    TempDir dir;
    // The two masters have the same name and bytes but lie in folders of their own, so neither
    // merge sees the other's result.
    const std::string master = CopyExample(dir, "Example Master.esp", "window/Master.esp");
    const std::string cliMaster = CopyExample(dir, "Example Master.esp", "cli/Master.esp");
    const std::string plugin = CopyExample(dir, kBetterLoot, "Better Loot.esp");
    RealWindow w(dir);
    ASSERT_EQ(w.Choose(IDC_BROWSE_MASTER, master), "");
    // The lists are read after the name has appeared; right after Choose they could still be those
    // from before.
    ASSERT_TRUE(outside::AwaitThat([&] { return w.Text(IDC_MASTER_FILE) == "Master.esp"; }));
    EXPECT_EQ(w.Items(IDC_MASTER_LISTS), ShownNames(dir, master));
    EXPECT_EQ(w.Text(IDC_MASTER_COUNT), Count(ShownNames(dir, master).size()));
    ASSERT_EQ(w.Choose(IDC_BROWSE_MERGE, plugin), "");
    ASSERT_TRUE(outside::AwaitThat([&] { return w.Text(IDC_MERGE_FILE) == "Better Loot.esp"; }));
    EXPECT_EQ(w.Items(IDC_MERGE_LISTS), ShownNames(dir, plugin));

    outside::Press(w.Main(), IDC_MERGE);
    // The box must be answered before the checks below: it shows that the merge is over, and it
    // would keep the main dialog from being closed.
    const SeenBox report = w.Answer();
    const CliResult cli = RunCli(dir, {"merge", cliMaster, plugin});
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(report.text, "Merge successful!\n\n1 Lists Merged\n1 Lists Added");
    EXPECT_EQ(report.icon, IDI_ASTERISK);
    EXPECT_EQ(ReadBytes(master), ReadBytes(cliMaster)) << "the master the window wrote is the CLI's";
    // cliMaster has been merged by now, so these are the names after the merge, not the ones read
    // above.
    EXPECT_EQ(w.Items(IDC_MASTER_LISTS), ShownNames(dir, cliMaster));
    // Merging into a list the master already has adds no entry and the other list adds one: 2 + 1
    // = 3.
    EXPECT_EQ(w.Text(IDC_MASTER_COUNT), Count(3));
    // Closed here to check the exit status, which the destructor would drop.
    EXPECT_EQ(w.Close(), 0);
}

TEST(WindowTest, aDoubleClickedListShowsTheDetailsTheCliShows)
{
    TempDir dir;
    const std::string master = CopyExample(dir, "Example Master.esp", "Master.esp");
    const std::string plugin = CopyExample(dir, kBetterLoot, "Better Loot.esp");
    RealWindow w(dir);
    ASSERT_EQ(w.Choose(IDC_BROWSE_MASTER, master), "");
    ASSERT_EQ(w.Choose(IDC_BROWSE_MERGE, plugin), "");
    for (const auto& [list, file] : {std::pair{IDC_MASTER_LISTS, master}, std::pair{IDC_MERGE_LISTS, plugin}}) {
        // The init capture is needed because C++17 does not let a lambda capture a structured
        // binding by [&]. The wait is for the lists to be filled after the file dialog has gone.
        ASSERT_TRUE(outside::AwaitThat([&, list = list] { return !w.Items(list).empty(); }));
        const std::vector<std::string> shown = w.Items(list);
        for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
            SCOPED_TRACE(shown[static_cast<std::size_t>(i)]);
            outside::DoubleClick(w.Item(list), i);
            // Answer also closes the box, without which the main dialog could not take the next
            // double click.
            const SeenBox details = w.Answer();
            // The CLI is asked by name for the list the window was asked for by position, so a
            // wrong order in the list box would show here too.
            EXPECT_EQ(details.text, Line(RunCli(dir, {"show", file, shown[static_cast<std::size_t>(i)]}).out));
            EXPECT_EQ(details.icon, IDI_ASTERISK);
        }
    }
}

TEST(WindowTest, createNewEmptiesTheFileAtOnceAfterTheUserAgreesAndEnablesMergeAll)
{
    TempDir dir;
    const std::string existing = CopyExample(dir, "Example Master.esp", "Master.esp");
    RealWindow w(dir);
    // No master has been chosen yet, so there is nothing to merge into.
    EXPECT_FALSE(::IsWindowEnabled(w.Item(IDC_MERGE_ALL)));
    // A new name gets the extension; an existing file is emptied only once the user agrees.
    ASSERT_EQ(w.Choose(IDC_CREATE_NEW, dir.Path("New")), "");
    // "New" was typed without an extension and must come back as "New.esp", on disk as well.
    ASSERT_TRUE(outside::AwaitThat([&] { return w.Text(IDC_MASTER_FILE) == "New.esp"; }));
    EXPECT_EQ(FileText(dir.Path("New.esp")), "");
    EXPECT_EQ(w.Items(IDC_MASTER_LISTS), std::vector<std::string>{"Empty master list"});
    EXPECT_EQ(w.Text(IDC_MASTER_COUNT), Count(0));
    EXPECT_TRUE(::IsWindowEnabled(w.Item(IDC_MERGE_ALL)));

    // Choose does not fit here: it waits for the file dialog to go, and that stays open behind the
    // question.
    outside::Press(w.Main(), IDC_CREATE_NEW);
    HWND save = outside::AwaitDialog(w.Pid(), "", w.Main());
    ASSERT_TRUE(save);
    RealWindow::TypeAndPress(save, existing);
    // The question belongs to the save dialog, so it is looked for over `save` and not over the
    // main dialog.
    HWND question = outside::AwaitDialog(w.Pid(), "", save);
    ASSERT_TRUE(question) << "asked before the file is replaced";
    // The example's full size; a file emptied before the answer would give 0.
    EXPECT_EQ(ReadBytes(existing).size(), 683u) << "untouched while the user decides";
    outside::Press(question, IDYES);
    // The name changes from "New.esp" to "Master.esp" when the new master is taken over, so the
    // file is read after that.
    ASSERT_TRUE(outside::AwaitThat([&] { return w.Text(IDC_MASTER_FILE) == "Master.esp"; }));
    EXPECT_EQ(FileText(existing), "");
}

TEST(WindowTest, updateGivesTheMasterANewLastWriteTimeAndKeepsItsBytes)
{
    TempDir dir;
    const std::string master = CopyExample(dir, "Example Master.esp", "Master.esp");
    const std::vector<std::uint8_t> before = ReadBytes(master);
    const auto writeTime = [&] {
        // Zeroed, so a query that fails gives time 0. That is not later than the old time and
        // cannot end the wait for a newer one.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ::GetFileAttributesExW(PathFromUtf8(master).c_str(), GetFileExInfoStandard, &data);
        // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32.
        return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    };
    {
        // Long ago: 1 January 2001.
        const HANDLE file = ::CreateFileW(PathFromUtf8(master).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        // A FILETIME counts steps of 100 nanoseconds from 1 January 1601. The 400 years to 2001
        // have 146097 days, times 86400 seconds, times 10000000 steps.
        const ULONGLONG old = 126227808000000000ULL;
        const FILETIME time{static_cast<DWORD>(old), static_cast<DWORD>(old >> 32)};
        ::SetFileTime(file, nullptr, nullptr, &time);
        ::CloseHandle(file);
    }
    // Read back from the file, so that later times are compared with what the file system stored,
    // not with the constant.
    const ULONGLONG old = writeTime();
    RealWindow w(dir);
    outside::Press(w.Main(), IDC_UPDATE);
    // A box left by the first Update would be found in place of the file dialog, and Choose would
    // return its caption as an error.
    ASSERT_EQ(w.Choose(IDC_BROWSE_MASTER, master), "") << "Update without a master did nothing, not even a box";
    ASSERT_TRUE(outside::AwaitThat([&] { return w.Text(IDC_MASTER_FILE) == "Master.esp"; }));
    EXPECT_EQ(writeTime(), old) << "reading it changes nothing";
    outside::Press(w.Main(), IDC_UPDATE);
    // The press does not show when the file is written, so the time is polled until it has moved
    // on.
    EXPECT_TRUE(outside::AwaitThat([&] { return writeTime() > old; }));
    EXPECT_EQ(ReadBytes(master), before);
}

struct UnreadableCase
{
    const char* name;
    // Control ids of one side of the main dialog: its browse button, file name, list box and
    // count.
    int browse, file, lists, count;
    // Held by another program without sharing, else missing.
    bool held;
};

class UnreadableFileTest : public ::testing::TestWithParam<UnreadableCase>
{
};

// A good file is loaded first, so that a side cleared by the failed load differs from what was
// noted before it.
TEST_P(UnreadableFileTest, isReportedInAStopBoxAndTheSideKeepsItsFileAndLists)
{
    const UnreadableCase& c = GetParam();
    TempDir dir;
    const std::string good = CopyExample(dir, "Example Master.esp", "Master.esp");
    const std::string bad = c.held ? CopyExample(dir, kBetterLoot, "Held.esp") : dir.Path("Missing.esp");
    RealWindow w(dir);
    ASSERT_EQ(w.Choose(c.browse, good), "");
    ASSERT_TRUE(outside::AwaitThat([&] { return w.Text(c.file) == "Master.esp"; }));
    const std::vector<std::string> lists = w.Items(c.lists);
    const std::string count = w.Text(c.count);

    HANDLE holder = INVALID_HANDLE_VALUE;
    // Share mode 0 makes other opens of the file fail for as long as this handle is open.
    if (c.held)
        holder = ::CreateFileW(PathFromUtf8(bad).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    // An empty result means that the file dialog took the path and closed; the failure to read it
    // comes in the box after that.
    ASSERT_EQ(w.Choose(c.browse, bad), "");
    const SeenBox box = w.Answer();
    // Run while the file is still held, so that the CLI meets the same error as the window.
    const std::string cliError = Line(RunCli(dir, {"dump", bad}).err);
    if (holder != INVALID_HANDLE_VALUE)
        ::CloseHandle(holder);
    EXPECT_EQ(box.caption, "Quenbrook");
    EXPECT_EQ(box.text, cliError);
    // Two empty texts would pass the comparison above, so the path must be in the message as well.
    EXPECT_NE(box.text.find(bad), std::string::npos) << "names the file";
    EXPECT_EQ(box.icon, IDI_HAND);
    EXPECT_EQ(w.Text(c.file), "Master.esp");
    EXPECT_EQ(w.Items(c.lists), lists);
    EXPECT_EQ(w.Text(c.count), count);
}

INSTANTIATE_TEST_SUITE_P(
    Window, UnreadableFileTest,
    ::testing::Values(
        UnreadableCase{"missingMaster", IDC_BROWSE_MASTER, IDC_MASTER_FILE, IDC_MASTER_LISTS, IDC_MASTER_COUNT, false},
        UnreadableCase{"heldMaster", IDC_BROWSE_MASTER, IDC_MASTER_FILE, IDC_MASTER_LISTS, IDC_MASTER_COUNT, true},
        UnreadableCase{"heldPlugin", IDC_BROWSE_MERGE, IDC_MERGE_FILE, IDC_MERGE_LISTS, IDC_MERGE_COUNT, true}),
    NamedBy(&UnreadableCase::name));

} // namespace
