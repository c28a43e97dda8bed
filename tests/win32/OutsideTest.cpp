// The driver of a program's windows from outside, tried on a small program of
// the dialog layer: its dialog found, a button pressed that opens a modal file
// dialog, which is answered, the list box read back, a double click and two
// message boxes answered, the program closed.

#include "res/Resource.h"
#include "tests/ChildProcess.h"
#include "tests/TempDir.h"
#include "tests/win32/Outside.h"

#include <dlgs.h>
#include <gtest/gtest.h>

using namespace quenbrook::testing;

namespace {

TEST(OutsideTest, drivesAProgramsDialogsFileDialogAndMessageBoxes)
{
    TempDir dir;
    const std::string file = dir.Write("Spiele \xC3\x84.esp", std::string("x"));
    ChildProcess program({QUENBROOK_SAMPLE_WINDOW}, {}, dir.Path("out"), dir.Path("err"));
    const DWORD pid = program.Id();

    HWND main = outside::AwaitDialog(pid, "Quenbrook");
    ASSERT_TRUE(main);
    ASSERT_TRUE(outside::Press(main, IDC_BROWSE_MASTER));
    HWND open = outside::AwaitDialog(pid, "", main);
    ASSERT_TRUE(open) << "the open dialog";
    EXPECT_FALSE(::IsWindowEnabled(main)) << "the open dialog is modal";
    outside::Type(::GetDlgItem(open, cmb13) ? ::GetDlgItem(open, cmb13) : ::GetDlgItem(open, edt1), file);
    ASSERT_TRUE(outside::Press(open, IDOK));
    EXPECT_TRUE(outside::AwaitGone(open));
    EXPECT_TRUE(outside::AwaitThat([&] { return outside::Text(::GetDlgItem(main, IDC_MASTER_FILE)) != ""; }));
    EXPECT_EQ(outside::Text(::GetDlgItem(main, IDC_MASTER_FILE)), "Spiele \xC3\x84.esp");
    HWND list = ::GetDlgItem(main, IDC_MASTER_LISTS);
    EXPECT_EQ(outside::Items(list), (std::vector<std::string>{"zed", "\xC3\x89lan"}));

    outside::DoubleClick(list, 1);
    HWND details = outside::AwaitDialog(pid, "Quenbrook", main);
    ASSERT_TRUE(details);
    const SeenBox shown = outside::ReadBox(details);
    EXPECT_EQ(shown.text, "chosen: \xC3\x89lan");
    EXPECT_EQ(shown.icon, IDI_ASTERISK);
    EXPECT_EQ(shown.owner, main);
    outside::Press(details, IDOK);
    EXPECT_TRUE(outside::AwaitGone(details));

    outside::Press(main, IDC_MERGE);
    HWND stop = outside::AwaitDialog(pid, "Quenbrook", main);
    ASSERT_TRUE(stop);
    const SeenBox error = outside::ReadBox(stop);
    EXPECT_EQ(error.text, "Z:\\no such.esp was not found.");
    EXPECT_EQ(error.icon, IDI_HAND);
    EXPECT_EQ(error.buttons, std::vector<int>{IDOK});
    outside::Press(stop, IDOK);
    EXPECT_TRUE(outside::AwaitGone(stop));

    outside::Press(main, IDCANCEL);
    EXPECT_EQ(program.Wait(20), 0);
}

} // namespace
