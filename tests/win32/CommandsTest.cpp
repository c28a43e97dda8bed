// The message map, the system menu, the data exchange, modal runs and their
// ends, message boxes and the command handler, the wait cursor and the
// progress bar of the Windows back end, each driven through the system.

#include "res/Dialogs.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "tests/win32/Harness.h"
#include "ui/SystemDialogs.h"
#include "ui/WaitCursor.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quenbrook;
using namespace quenbrook::testing;

namespace {

// Drives the Windows back end through real windows and messages, then checks both what the
// system's controls show and what the layer reports. A test loads a dialog template, routes its
// handlers, calls Create to make the window, and clicks buttons or sends messages as the system
// would. Calls that open a modal window run inside RunAnswering, whose steps answer the windows
// and whose returned text is empty when nothing went wrong. What steps and handlers learn is kept
// in captured locals and checked once the call is back. The layer's strings are UTF-8 unless
// marked as 8-bit, while the system's are UTF-16.
const int kMainButtons[] = {IDC_MERGE, IDC_BROWSE_MASTER, IDC_CREATE_NEW, IDC_BROWSE_MERGE, IDC_UPDATE, IDC_MERGE_ALL};

// All the handlers are in place before the first click, so a click that reached a wrong or a
// second handler would show up in ran.
TEST(MessageMapTest, eachButtonsClickReachesItsOwnHandler)
{
    TemplateDialog dialog(LoadDialogTemplate(IDD_MERGE_DIALOG), nullptr);
    std::vector<int> ran;
    // id is captured by value because the loop variable is gone by the time the handler runs; ran
    // must be the shared vector.
    for (int id : kMainButtons)
        dialog.Route(id, Notification::Clicked, [&ran, id] { ran.push_back(id); });
    dialog.Create();
    for (int id : kMainButtons) {
        SCOPED_TRACE(id);
        // Emptied before each click, so the comparison sees what this one click ran and nothing
        // from the buttons before it.
        ran.clear();
        Click(ItemOf(dialog, id));
        EXPECT_EQ(ran, std::vector<int>{id});
    }
}

// The handler is called from inside the system's message dispatch, and a C++ exception must not
// travel out through that. The layer therefore has to catch it and turn its text into a message
// box.
TEST(MessageMapTest, anErrorInAHandlerIsShownInAStopBoxOverTheDialog)
{
    TemplateDialog dialog(LoadDialogTemplate(IDD_MERGE_DIALOG), nullptr);
    bool after = false;
    dialog.Route(IDC_MERGE, Notification::Clicked, [&] {
        throw std::runtime_error("Z:\\data\\Spiele \xC3\x84\\master.esp was not found.");
        after = true;
    });
    dialog.Create();
    SeenBox box;
    // The click does not return until the box is closed, so the step that presses OK has to be
    // given beforehand. It also copies what the box shows into box, which stays readable after the
    // window is gone.
    EXPECT_EQ(RunAnswering([&] { Click(ItemOf(dialog, IDC_MERGE)); }, {Press(IDOK, &box)}), "");
    EXPECT_FALSE(after);
    EXPECT_EQ(box.caption, "Quenbrook");
    // C3 84 is UTF-8 for one letter beyond ASCII; it must survive the way to UTF-16 and back.
    EXPECT_EQ(box.text, "Z:\\data\\Spiele \xC3\x84\\master.esp was not found.");
    EXPECT_EQ(box.icon, IDI_HAND);
    // Being owned by the dialog keeps the box in front of it and the dialog disabled meanwhile.
    EXPECT_EQ(box.owner, win32::WindowOf(&dialog));
}

// One row of the table: the icon, the buttons and the button to press go in; the icon shown, the
// buttons shown and the answer are expected back.
struct BoxCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    MessageIcon icon;
    MessageButtons buttons;
    int press;
    // The system's icon names are small numbers cast to string pointers, so they are compared as
    // pointers and must not be read as text.
    LPCWSTR shownIcon;
    // Compared as a whole vector, so the order of the buttons counts too.
    std::vector<int> shownButtons;
    MessageAnswer answer;
};

// Carries nothing but the parameter type that TEST_P needs.
class MessageBoxTest : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(MessageBoxTest, showsItsIconAndButtonsUnderTheProgramsNameAndTellsTheAnswer)
{
    const BoxCase& c = GetParam();
    SeenBox box;
    MessageAnswer answer{};
    // Blank line, single line break and a letter beyond ASCII all have to arrive in the box
    // unchanged.
    const std::string text = "Merge successful!\n\n1 Lists Merged\n\xC3\x84 Lists Added";
    EXPECT_EQ(RunAnswering([&] { answer = ShowMessage(nullptr, text, c.icon, c.buttons); }, {Press(c.press, &box)}),
              "");
    EXPECT_EQ(box.caption, "Quenbrook");
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.icon, c.shownIcon);
    EXPECT_EQ(box.buttons, c.shownButtons);
    EXPECT_EQ(answer, c.answer);
}

// The yes and no rows differ just in the button pressed and the answer, which shows that the
// answer comes from the press and not from the kind of box.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxTest,
    ::testing::Values(
        BoxCase{"information", MessageIcon::Information, MessageButtons::Ok, IDOK, IDI_ASTERISK, {IDOK}, MessageAnswer::Ok},
        BoxCase{"stop", MessageIcon::Stop, MessageButtons::Ok, IDOK, IDI_HAND, {IDOK}, MessageAnswer::Ok},
        BoxCase{"exclamation", MessageIcon::Exclamation, MessageButtons::Ok, IDOK, IDI_EXCLAMATION, {IDOK},
                MessageAnswer::Ok},
        BoxCase{"yes", MessageIcon::Exclamation, MessageButtons::YesNo, IDYES, IDI_EXCLAMATION, {IDYES, IDNO},
                MessageAnswer::Yes},
        BoxCase{"no", MessageIcon::Exclamation, MessageButtons::YesNo, IDNO, IDI_EXCLAMATION, {IDYES, IDNO},
                MessageAnswer::No}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

// A dialog whose members the data exchange moves.
class ExchangeDlg : public TemplateDialog
{
public:
    ExchangeDlg() : TemplateDialog(LoadDialogTemplate(IDD_MERGE_DIALOG), nullptr) {}
    std::string m_strMasterFile = "Spiele \xC3\x84.esp";
    // The byte C4 is the letter that the member above holds as C3 84; the two encodings are there
    // to tell Text from AnsiText.
    std::string m_strMasterCount = "\xC4 Leveled Lists";  // 8-bit text
    ListBox m_listMaster;
    int initialised = 0;

protected:
    // One function serves both directions: dx knows whether members go to the controls or come
    // back, so a member is tied to its control in one place.
    void DoDataExchange(DataTransfer& dx) override
    {
        dx.Text(IDC_MASTER_FILE, m_strMasterFile);
        dx.AnsiText(IDC_MASTER_COUNT, m_strMasterCount);
        dx.Control(IDC_MASTER_LISTS, m_listMaster);
    }
    // Counts the calls and then leaves the work to the base, whose OnInitDialog does the first
    // transfer. Without that call the controls would keep the template's texts.
    bool OnInitDialog() override
    {
        ++initialised;
        return TemplateDialog::OnInitDialog();
    }
};

TEST(DataExchangeTest, membersReachTheControlsAndComeBackAsTheUserLeftThem)
{
    ExchangeDlg dialog;
    dialog.Create();
    EXPECT_EQ(dialog.initialised, 1);
    // The first transfer, in OnInitDialog, shows the members.
    EXPECT_EQ(TextOf(ItemOf(dialog, IDC_MASTER_FILE)), "Spiele \xC3\x84.esp");
    // The 8-bit C4 was decoded on its way into the control, so reading the control as UTF-8 gives
    // C3 84.
    EXPECT_EQ(TextOf(ItemOf(dialog, IDC_MASTER_COUNT)), "\xC3\x84 Leveled Lists");
    EXPECT_EQ(dialog.m_listMaster.Id(), IDC_MASTER_LISTS);
    // Control() has bound the member to a live window, so the list box now tests true.
    EXPECT_TRUE(dialog.m_listMaster);

    ::SetWindowTextW(ItemOf(dialog, IDC_MASTER_FILE), L"\x0416.esp");
    // Passing true moves texts from the controls to the members. U+0416, typed above, comes back
    // as the UTF-8 bytes D0 96.
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.m_strMasterFile, "\xD0\x96.esp");
    EXPECT_EQ(dialog.m_strMasterCount, "\xC4 Leveled Lists") << "a static is never read back";
}

// One way to end a running dialog and the value DoModal must return for it.
struct EndCase
{
    const char* name;
    int dialogId;
    // What the user does to the running dialog.
    void (*end)(HWND dialog);
    int result;
};

void PressOk(HWND d) { Click(::GetDlgItem(d, IDOK)); }
void PressClose(HWND d) { Click(::GetDlgItem(d, IDCANCEL)); }
// The keys are posted, not sent, because the dialog manager looks at keyboard messages as the
// modal loop takes them from the queue. Sent straight to the control, Escape and Enter would pass
// it by. In the release message the two top bits say that the key was down and is now going up.
void Key(HWND d, WPARAM key)
{
    // GetFocus sees the calling thread's windows, so this has to run on the dialog's own thread.
    HWND focus = ::GetFocus();
    ::PostMessageW(focus ? focus : d, WM_KEYDOWN, key, 0);
    ::PostMessageW(focus ? focus : d, WM_KEYUP, key, 0xC0000000);
}
void Escape(HWND d) { Key(d, VK_ESCAPE); }
// Sends the command that the title bar's close box gives, which the dialog turns into a Cancel.
void CloseBox(HWND d) { ::SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }
// WM_NEXTDLGCTL moves the focus and keeps the dialog manager's default button in step, which
// SetFocus alone would not; TRUE says that the first argument is a window handle. Enter on a list
// box then presses the default button, hence IDOK in the table.
void EnterOnAList(HWND d)
{
    ::SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(d, IDC_MASTER_LISTS)), TRUE);
    Key(d, VK_RETURN);
}

class ModalEndTest : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(ModalEndTest, theDialogEndsWithTheResultOfWhatEndedIt)
{
    const EndCase& c = GetParam();
    TemplateDialog dialog(LoadDialogTemplate(c.dialogId), nullptr);
    // Neither IDOK nor IDCANCEL, so a result that was not stored fails the comparison.
    int result = 0;
    std::string focused;
    const std::string problems = RunAnswering([&] { result = dialog.DoModal(); }, {[&](const SeenBox& box) {
                                                   // The focus is read before the dialog is ended,
                                                   // while its controls still exist.
                                                   focused = TextOf(::GetFocus());
                                                   c.end(box.hwnd);
                                               }});
    EXPECT_EQ(problems, "");
    EXPECT_EQ(result, c.result);
    // DoModal has destroyed the window by the time it returns, and the object must no longer hold
    // its handle.
    EXPECT_EQ(dialog.NativeWindow(), nullptr);
    // The first control in tab order has the focus when the dialog opens.
    EXPECT_EQ(focused, c.dialogId == IDD_ABOUTBOX ? "OK" : "Close");
}

INSTANTIATE_TEST_SUITE_P(Ends, ModalEndTest,
                         ::testing::Values(EndCase{"aboutOk", IDD_ABOUTBOX, PressOk, IDOK},
                                           EndCase{"aboutEscape", IDD_ABOUTBOX, Escape, IDCANCEL},
                                           EndCase{"aboutCloseBox", IDD_ABOUTBOX, CloseBox, IDCANCEL},
                                           EndCase{"mainClose", IDD_MERGE_DIALOG, PressClose, IDCANCEL},
                                           EndCase{"mainEnterOnAList", IDD_MERGE_DIALOG, EnterOnAList, IDOK}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// No close box, and Cancel ignored: what a run that cannot be interrupted needs.
class UninterruptibleDlg : public TemplateDialog
{
public:
    UninterruptibleDlg() : TemplateDialog(LoadDialogTemplate(IDD_PROGRESS_DIALOG), nullptr) {}
    int cancelled = 0;

protected:
    // Counts the request without calling the base, so nothing closes the dialog and it stays on
    // screen.
    void OnCancel() override { ++cancelled; }
};

TEST(ModelessTest, aModelessDialogShowsHidesAndIgnoresWhatItsCancelIgnores)
{
    UninterruptibleDlg dialog;
    dialog.Create();
    EXPECT_FALSE(dialog.IsVisible()) << "its template is not visible";
    dialog.Show();
    EXPECT_TRUE(dialog.IsVisible());
    // The close request is a Cancel that the dialog manager posts.
    ::SendMessageW(win32::WindowOf(&dialog), WM_CLOSE, 0, 0);
    // The Cancel was posted, so it waits in the queue; without running the message loop the count
    // would still be 0.
    Pump(200);
    EXPECT_EQ(dialog.cancelled, 1);
    EXPECT_TRUE(dialog.IsVisible());
    dialog.Hide();
    EXPECT_FALSE(dialog.IsVisible());
}

TEST(SystemMenuTest, theAboutItemComesLastAfterASeparatorAndRunsItsHandler)
{
    TemplateDialog dialog(LoadDialogTemplate(IDD_MERGE_DIALOG), nullptr);
    dialog.Create();
    int about = 0;
    dialog.AddSystemMenuCommand(IDM_ABOUTBOX, LoadStringResource(IDS_ABOUTBOX), [&] { ++about; });
    // FALSE asks for the window's own menu; TRUE would reset it and lose the added item.
    HMENU menu = ::GetSystemMenu(win32::WindowOf(&dialog), FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = ::GetMenuItemCount(menu);
    // The lines below look at the last two positions, so a shorter menu has to stop the test here.
    ASSERT_GE(count, 2);
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&About Quenbrook...");
    // The state is a set of flags, so the separator bit is masked out before comparing.
    EXPECT_EQ(::GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));

    ::SendMessageW(win32::WindowOf(&dialog), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    EXPECT_EQ(about, 1);

    // Added before the window is made, it is there once the window is.
    TemplateDialog later(LoadDialogTemplate(IDD_MERGE_DIALOG), nullptr);
    // With no window there is no menu to change yet, so the dialog has to remember the command
    // until Create.
    later.AddSystemMenuCommand(IDM_ABOUTBOX, "About", [] {});
    later.Create();
    HMENU laterMenu = ::GetSystemMenu(win32::WindowOf(&later), FALSE);
    EXPECT_EQ(::GetMenuItemID(laterMenu, ::GetMenuItemCount(laterMenu) - 1), static_cast<UINT>(IDM_ABOUTBOX));
}

TEST(WindowIconTest, theProgramsIconIsTheWindowsLargeAndSmallIcon)
{
    TemplateDialog dialog(LoadDialogTemplate(IDD_MERGE_DIALOG), nullptr);
    dialog.Create();
    dialog.SetIcon(IDR_MAINFRAME);
    HWND hwnd = win32::WindowOf(&dialog);
    // WM_GETICON gives 0 when no icon of that size has been set.
    EXPECT_NE(::SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST(WaitCursorTest, theHourglassStaysWhileTheMouseMovesAndGoesWithTheLastCursor)
{
    TemplateDialog dialog(LoadDialogTemplate(IDD_MERGE_DIALOG), nullptr);
    dialog.Create();
    HWND hwnd = win32::WindowOf(&dialog);
    // The system's own cursors are shared, so loading one again gives the same handle and
    // GetCursor can be compared with it.
    HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
    ::SetCursor(arrow);
    {
        WaitCursor outer;
        EXPECT_EQ(::GetCursor(), wait);
        {
            // A wait within a wait: the end of the inner one must not take the hourglass away from
            // the outer one.
            WaitCursor inner;
            ::SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            // WM_SETCURSOR is what the system sends when the mouse moves over a window, and the
            // default handling would put the ordinary arrow back; the dialog has to answer it
            // itself during a wait.
            EXPECT_EQ(::GetCursor(), wait);
            {
                // A box that asks the user something within the command.
                ArrowCursor asking;
                EXPECT_EQ(::GetCursor(), arrow);
                ::SetCursor(wait);
                ::SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
                EXPECT_EQ(::GetCursor(), arrow) << "the mouse's move brings the arrow back";
            }
            // The arrow was a temporary cover; its end restores the hourglass with no mouse move
            // needed.
            EXPECT_EQ(::GetCursor(), wait);
        }
        EXPECT_EQ(::GetCursor(), wait) << "the outer wait still runs";
    }
    // The last wait puts back the cursor that was showing before the first.
    EXPECT_EQ(::GetCursor(), arrow);
}

TEST(ProgressBarTest, takesItsRangeAndPositionBeyondSixteenBits)
{
    TemplateDialog dialog(LoadDialogTemplate(IDD_PROGRESS_DIALOG), nullptr);
    dialog.Create();
    const ProgressBar bar = dialog.GetProgressBar(IDC_PROGRESS);
    bar.SetRange(0, 3);
    bar.SetPos(2);
    EXPECT_EQ(bar.GetPos(), 2);
    // The older range message packs both limits into 16 bits each, which would turn 100000 into
    // 34464, and 70000 would not fit either. These numbers make sure that the 32-bit messages are
    // used.
    bar.SetRange(0, 100000);
    bar.SetPos(70000);
    EXPECT_EQ(bar.GetPos(), 70000);
    PBRANGE range{};
    ::SendMessageW(ItemOf(dialog, IDC_PROGRESS), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iHigh, 100000);
}

TEST(ControlTest, aControlTheDialogLacksIsNullAndHarmless)
{
    TemplateDialog dialog(LoadDialogTemplate(IDD_ABOUTBOX), nullptr);
    EXPECT_FALSE(dialog.GetDlgItem(IDOK)) << "no window yet";
    dialog.Create();
    EXPECT_TRUE(dialog.GetDlgItem(IDOK));
    // The about box has no such list, so the wrapper is empty. Its calls then give fixed results:
    // -1 for a failed add, 0 items and an empty text.
    const ListBox missing = dialog.GetListBox(IDC_MASTER_LISTS);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.AddString("x"), -1);
    EXPECT_EQ(missing.GetCount(), 0);
    EXPECT_EQ(missing.GetText(0), "");
    // Passes by returning without an error, as the dialog has no such control.
    dialog.SetDlgItemText(IDC_MERGE, "nothing");
}

TEST(ControlTest, textsEnablingVisibilityAndWidthReachTheSystemsControl)
{
    TemplateDialog dialog(LoadDialogTemplate(IDD_AUTOMERGE_DIALOG), nullptr);
    dialog.Create();
    const Control other = dialog.GetDlgItem(IDC_OTHER_LOAD_ORDER);
    // Set through the layer, the text is then read both from the system's control and back through
    // the layer, so neither side can hold a copy of its own.
    other.SetText("Use Morrowind.ini");
    EXPECT_EQ(TextOf(ItemOf(dialog, IDC_OTHER_LOAD_ORDER)), "Use Morrowind.ini");
    EXPECT_EQ(other.GetText(), "Use Morrowind.ini");
    other.Enable(false);
    EXPECT_FALSE(::IsWindowEnabled(ItemOf(dialog, IDC_OTHER_LOAD_ORDER)));
    EXPECT_FALSE(other.IsEnabled());
    other.Show(false);
    EXPECT_FALSE(other.IsVisible());
    const Control file = dialog.GetDlgItem(IDC_LOAD_ORDER_FILE);
    file.SetWidth(249);
    const RECT group = ClientRectOf(ItemOf(dialog, IDC_PLUGIN_COUNT));
    const RECT edit = ClientRectOf(ItemOf(dialog, IDC_LOAD_ORDER_FILE));
    // The expected width is that of another control and not a number of pixels, so the check holds
    // whatever font scales the dialog.
    EXPECT_EQ(edit.right - edit.left, group.right - group.left);
    dialog.GetDlgItem(IDC_MERGE_ALL).MakeDefault();
    // DM_GETDEFID gives the default button's id in the low word and a marker in the high word,
    // which has to be cut off.
    EXPECT_EQ(LOWORD(::SendMessageW(win32::WindowOf(&dialog), DM_GETDEFID, 0, 0)), IDC_MERGE_ALL);
}

} // namespace
