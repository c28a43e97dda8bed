// Every text of every dialog fits its control in the font Wine shows for
// "MS Shell Dlg" (Tahoma, wider than the font the templates were laid out
// in), at its longest: counts of a million lists or plugins read whole.

#include "res/Dialogs.h"
#include "res/Resource.h"
#include "tests/CaseName.h"
#include "tests/win32/Harness.h"
#include "ui/win32/WideText.h"

#include <gtest/gtest.h>

using namespace quenbrook;
using namespace quenbrook::testing;

namespace {

int TextWidth(HWND control, const std::string& text)
{
    const std::wstring wide = win32::Widen(text);
    HDC dc = ::GetDC(control);
    HGDIOBJ before = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    ::SelectObject(dc, before);
    ::ReleaseDC(control, dc);
    return size.cx;
}

// The room a control's text has: a push button's frame takes two pixels on
// each side, and a group box's label begins beside the frame's corner.
int Room(HWND control)
{
    RECT client{};
    ::GetClientRect(control, &client);
    wchar_t cls[16] = {};
    ::GetClassNameW(control, cls, 16);
    const LONG kind = ::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    const bool button = _wcsicmp(cls, L"Button") == 0;
    const int margin = button && kind == BS_GROUPBOX ? 10 : button ? 4 : 0;
    return client.right - margin;
}

struct LongestText
{
    const char* what;
    int dialog;
    int id;  // 0: every control with text, as its template has it
    const char* text;
};

class TextsFitTest : public ::testing::TestWithParam<LongestText>
{
};

TEST_P(TextsFitTest, theTextFitsItsControl)
{
    const LongestText& c = GetParam();
    const DialogTemplate& shape = LoadDialogTemplate(c.dialog);
    TemplateDialog dialog(shape, nullptr);
    dialog.Create();
    // The controls are made in the template's order.
    HWND hwnd = ::GetWindow(win32::WindowOf(&dialog), GW_CHILD);
    for (const ControlTemplate& control : shape.controls) {
        ASSERT_TRUE(hwnd);
        const std::string text = c.id ? c.text : control.text;
        if ((!c.id || control.id == c.id) && !text.empty()) {
            SCOPED_TRACE(text);
            EXPECT_LE(TextWidth(hwnd, text), Room(hwnd));
        }
        hwnd = ::GetWindow(hwnd, GW_HWNDNEXT);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, TextsFitTest,
    ::testing::Values(
        LongestText{"main dialog", IDD_MERGE_DIALOG, 0, ""}, LongestText{"About box", IDD_ABOUTBOX, 0, ""},
        LongestText{"plugins dialog", IDD_AUTOMERGE_DIALOG, 0, ""},
        LongestText{"progress dialog", IDD_PROGRESS_DIALOG, 0, ""},
        LongestText{"master count", IDD_MERGE_DIALOG, IDC_MASTER_COUNT, "1000000 Leveled Lists"},
        LongestText{"merge count", IDD_MERGE_DIALOG, IDC_MERGE_COUNT, "1000000 Leveled Lists"},
        LongestText{"plugin count", IDD_AUTOMERGE_DIALOG, IDC_PLUGIN_COUNT, "1000000 plugins currently used"},
        LongestText{"other load order", IDD_AUTOMERGE_DIALOG, IDC_OTHER_LOAD_ORDER, "Use Morrowind.ini"}),
    NamedBy(&LongestText::what));

} // namespace
