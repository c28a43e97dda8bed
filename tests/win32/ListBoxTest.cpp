// The sorted list box of the Windows back end: the order shown, the exact bytes
// of each item, the code page, and the double click reaching the message map.

#include "res/Dialogs.h"
#include "res/Resource.h"
#include "tests/win32/Harness.h"

#include <gtest/gtest.h>

using namespace quenbrook;
using namespace quenbrook::testing;

namespace {

struct Shown
{
    std::string bytes;
    std::string text;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) { return out << s.text; }

// What the list box control itself shows, with each item's bytes.
std::vector<Shown> Contents(const ListBox& list)
{
    std::vector<Shown> items;
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back({list.GetText(i), list.GetShownText(i)});
    return items;
}

class ListBoxTest : public ::testing::Test
{
protected:
    ListBoxTest() : dialog(LoadDialogTemplate(IDD_MERGE_DIALOG), nullptr) { dialog.Create(); }

    TemplateDialog dialog;
    ListBox list = dialog.GetListBox(IDC_MASTER_LISTS);
};

TEST_F(ListBoxTest, showsItemsCaseInsensitivelySortedAndGivesBackTheirBytes)
{
    // The system's own sort would put the underscore before the digits and
    // "Élan" beside "eland"; the window on Linux shows them in this order.
    for (const char* bytes : {"l_b", "L_A", "l9", "Ex_Loot", "\xC9lan", "ex_loot", "eland", "zed", "_x"})
        list.AddString(bytes);
    const std::vector<Shown> expected{
        {"_x", "_x"},        {"eland", "eland"}, {"Ex_Loot", "Ex_Loot"}, {"ex_loot", "ex_loot"}, {"l9", "l9"},
        {"L_A", "L_A"},      {"l_b", "l_b"},     {"zed", "zed"},         {"\xC9lan", "\xC3\x89lan"},
    };
    EXPECT_EQ(Contents(list), expected);
    EXPECT_EQ(list.GetText(expected.size()), "");
    EXPECT_EQ(list.GetText(-1), "");
}

TEST_F(ListBoxTest, manyItemsAtOnceGoWhereOneByOneWouldPutThem)
{
    const std::vector<std::string> first{"b", "B", "\xE0", "a", "A"};
    const std::vector<std::string> more{"a", "c", "\xC0", "b", "\xFF", "\x9F"};
    ListBox other = dialog.GetListBox(IDC_MERGE_LISTS);
    for (const std::string& bytes : first) {
        list.AddString(bytes);
        other.AddString(bytes);
    }
    list.AddStrings({more.begin(), more.end()});
    for (const std::string& bytes : more)
        other.AddString(bytes);
    EXPECT_EQ(Contents(list), Contents(other));
    EXPECT_EQ(list.GetCount(), 11);
}

TEST_F(ListBoxTest, aNewCodePageShowsTheSameBytesAnewAndKeepsTheSelection)
{
    list.AddString("\xC0x");  // À in Windows-1252, А (Cyrillic) in Windows-1251
    list.AddString("bx");
    list.AddString("\xC6y", "OpenMW's Name");  // shown as given, whatever the code page
    list.SetCurSel(2);
    ASSERT_EQ(list.GetShownText(2), "\xC3\x80x");
    list.SetCodePage(CodePage::Windows1251);
    const std::vector<Shown> expected{{"bx", "bx"}, {"\xC6y", "OpenMW's Name"}, {"\xC0x", "\xD0\x90x"}};
    EXPECT_EQ(Contents(list), expected);
    EXPECT_EQ(list.GetText(list.GetCurSel()), "\xC0x");
    EXPECT_EQ(list.AddString("\xE0"), 2);  // а, which begins "Аx"
    EXPECT_EQ(list.GetShownText(2), "\xD0\xB0");
}

TEST_F(ListBoxTest, resetEmptiesTheControlAndForgetsTheBytes)
{
    list.AddStrings({"a", "b"});
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetText(0), "");
    list.AddString("c");
    EXPECT_EQ(Contents(list), (std::vector<Shown>{{"c", "c"}}));
}

TEST_F(ListBoxTest, aScrollBarWhenTheItemsOutgrowTheBox)
{
    for (int i = 0; i < 40; ++i)
        list.AddString("item " + std::to_string(i));
    EXPECT_TRUE(::GetWindowLongW(ItemOf(dialog, IDC_MASTER_LISTS), GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListBoxTest, aDoubleClickOnAnItemReachesItsHandlerWithThatItemSelected)
{
    list.AddStrings({"first", "second", "third"});
    dialog.Show();
    std::vector<std::string> doubleClicked;
    int clicked = 0;
    dialog.Route(IDC_MASTER_LISTS, Notification::DoubleClicked,
                 [&] { doubleClicked.push_back(list.GetText(list.GetCurSel())); });
    dialog.Route(IDC_MERGE_LISTS, Notification::DoubleClicked, [&] { doubleClicked.push_back("the other list"); });
    dialog.Route(IDC_MASTER_LISTS, Notification::Clicked, [&] { ++clicked; });

    HWND box = ItemOf(dialog, IDC_MASTER_LISTS);
    RECT item{};
    ::SendMessageW(box, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    ::SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(box, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(doubleClicked.empty()) << "a single click is no double click";
    ::SendMessageW(box, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(box, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(doubleClicked, std::vector<std::string>{"second"});
    EXPECT_EQ(clicked, 0);
}

} // namespace
