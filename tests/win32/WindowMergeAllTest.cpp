// "Merge All Loaded Plugins" of quenbrook.exe under Wine, with the game
// recorded in the registry of the test's prefix as its installer records it:
// the plugins listed, the master written as quenbrook-cli.exe writes it.

#include "res/Resource.h"
#include "tests/win32/GameInRegistry.h"
#include "tests/win32/RealWindow.h"

#include <gtest/gtest.h>

using namespace quenbrook;
using namespace quenbrook::testing;

namespace {

TEST(WindowMergeAllTest, mergesThePluginsTheGameLoadsIntoTheMasterAsTheCliDoes)
{
    TempDir dir;
    // The letter outside ASCII, in UTF-8 here, must survive the registry, the program and the text
    // read back from its dialog.
    const std::string game = CopyExampleGame(dir, "Spiele \xC3\x84\\Morrowind");
    const std::string master = CopyExample(dir, "Example Master.esp", "Master.esp");
    // A second copy of the same master: both programs write into the file they are given, so they
    // need equal starting points.
    const std::string cliMaster = CopyExample(dir, "Example Master.esp", "cli\\Master.esp");
    const GameInRegistry registry(game);

    RealWindow w(dir);
    ASSERT_EQ(w.Choose(IDC_BROWSE_MASTER, master), "");
    // Choose returns when the file dialog is gone, so the main dialog may still have to show the
    // file.
    ASSERT_TRUE(outside::AwaitThat([&] { return w.Text(IDC_MASTER_FILE) == "Master.esp"; }));
    const std::vector<std::string> before = w.Items(IDC_MASTER_LISTS);
    HWND plugins = w.PressFor(IDC_MERGE_ALL, "Automatic List Merge");
    ASSERT_TRUE(plugins);
    EXPECT_EQ(outside::Items(::GetDlgItem(plugins, IDC_PLUGIN_LIST)),
              (std::vector<std::string>{"Better Loot.esp", "Wild Creatures.esp"}));
    EXPECT_EQ(outside::Text(::GetDlgItem(plugins, IDC_PLUGIN_COUNT)), "2 plugins currently used");
    EXPECT_EQ(outside::Text(::GetDlgItem(plugins, IDC_LOAD_ORDER_FILE)), game + "\\Morrowind.ini");
    outside::Press(plugins, IDC_MERGE_ALL);
    // The report is looked for over the main dialog. Once it is there the merge has ended and the
    // master can be compared.
    const SeenBox report = w.Answer();

    const CliResult cli = RunCli(dir, {"merge-all", "--game", game, cliMaster});
    ASSERT_EQ(cli.status, 0) << cli.err;
    // The first line is compared; without a line end, find gives npos and substr takes the whole
    // output.
    EXPECT_EQ(cli.out.substr(0, cli.out.find('\n')), "2 plugins checked, 2 lists added");
    EXPECT_EQ(report.text, "Merge successful!\n\n2 Plugins Checked\n2 Lists Added");
    EXPECT_EQ(report.icon, IDI_ASTERISK);
    EXPECT_EQ(ReadBytes(master), ReadBytes(cliMaster)) << "the master the window wrote is the CLI's";
    // The example master begins with 2 lists, so the 2 added make 4 entries and "4 Leveled Lists".
    EXPECT_EQ(w.Items(IDC_MASTER_LISTS).size(), before.size() + 2);
    EXPECT_EQ(w.Text(IDC_MASTER_COUNT), std::to_string(before.size() + 2) + " Leveled Lists");
}

} // namespace
