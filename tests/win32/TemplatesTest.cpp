// Each of the program's dialog templates built by the Windows back end: every
// control found by its id with the template's class, text, styles and
// geometry, in the template's order, in the dialog's font.

#include "res/Dialogs.h"
#include "res/Resource.h"
#include "tests/win32/Harness.h"
#include "ui/win32/WideText.h"

#include <commctrl.h>
#include <gtest/gtest.h>

using namespace quenbrook;
using namespace quenbrook::testing;

namespace {

// How each of our style flags must show in a control's window.
struct StyleBit
{
    std::uint32_t flag;
    bool (*applies)(ControlClass);
    LONG bit;
};
bool AnyControl(ControlClass) { return true; }
bool IsEdit(ControlClass k) { return k == ControlClass::Edit; }
bool IsList(ControlClass k) { return k == ControlClass::ListBox; }
bool IsBar(ControlClass k) { return k == ControlClass::ProgressBar; }
const StyleBit kControlBits[] = {
    {kReadOnly, IsEdit, ES_READONLY},        {kAutoHScroll, IsEdit, ES_AUTOHSCROLL},
    {kNotify, IsList, LBS_NOTIFY},           {kSort, IsList, LBS_SORT},
    {kNoIntegralHeight, IsList, LBS_NOINTEGRALHEIGHT}, {kSmooth, IsBar, PBS_SMOOTH},
    {kTabStop, AnyControl, WS_TABSTOP},      {kGroup, AnyControl, WS_GROUP},
};

// The system's controls draw a border as a sunken edge of their own; a list
// box shows its scroll bar only while it has more items than room.
bool HasBorder(HWND control)
{
    return (::GetWindowLongW(control, GWL_STYLE) & WS_BORDER) ||
           (::GetWindowLongW(control, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
}

const wchar_t* ExpectedClass(ControlClass kind)
{
    switch (kind) {
    case ControlClass::Button: return L"Button";
    case ControlClass::Edit: return L"Edit";
    case ControlClass::ListBox: return L"ListBox";
    case ControlClass::Static: return L"Static";
    case ControlClass::ProgressBar: return L"msctls_progress32";
    }
    return L"";
}

class TemplatesTest : public ::testing::TestWithParam<int>
{
};

TEST_P(TemplatesTest, everyControlAsItsTemplateSays)
{
    const DialogTemplate& tmpl = LoadDialogTemplate(GetParam());
    TemplateDialog dialog(tmpl, nullptr);
    dialog.Create();
    HWND hwnd = win32::WindowOf(&dialog);
    ASSERT_NE(hwnd, nullptr);

    EXPECT_EQ(TextOf(hwnd), tmpl.caption);
    EXPECT_EQ(::IsWindowVisible(hwnd) != FALSE, (tmpl.styles & kVisible) != 0);
    const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
    const LONG exStyle = ::GetWindowLongW(hwnd, GWL_EXSTYLE);
    EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, (tmpl.styles & kCaption) != 0);
    EXPECT_EQ((style & WS_SYSMENU) != 0, (tmpl.styles & kSysMenu) != 0);
    EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, (tmpl.styles & kMinimizeBox) != 0);
    EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, (tmpl.styles & kMaximizeBox) != 0);
    EXPECT_EQ((style & WS_POPUP) != 0, (tmpl.styles & kPopup) != 0);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, false);
    EXPECT_EQ((exStyle & WS_EX_DLGMODALFRAME) != 0, (tmpl.styles & kModalFrame) != 0);
    EXPECT_EQ((exStyle & WS_EX_APPWINDOW) != 0, (tmpl.styles & kAppWindow) != 0);

    // The dialog's own font, as the template names it.
    LOGFONTW font{};
    ASSERT_TRUE(::GetObjectW(reinterpret_cast<HGDIOBJ>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof(font), &font));
    EXPECT_EQ(win32::Narrow(font.lfFaceName), tmpl.fontFace);
    HDC screen = ::GetDC(nullptr);
    EXPECT_EQ(font.lfHeight, -::MulDiv(tmpl.pointSize, ::GetDeviceCaps(screen, LOGPIXELSY), 72));
    ::ReleaseDC(nullptr, screen);

    const BaseUnits units = BaseUnitsOf(hwnd);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, ::MulDiv(tmpl.cx, units.x, 4));
    EXPECT_EQ(client.bottom, ::MulDiv(tmpl.cy, units.y, 8));

    // In template order, which is the windows' order.
    HWND child = ::GetWindow(hwnd, GW_CHILD);
    HWND focused = ::GetFocus();
    for (const ControlTemplate& c : tmpl.controls) {
        SCOPED_TRACE(c.name ? c.name : c.text);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(static_cast<WORD>(::GetDlgCtrlID(child)), static_cast<WORD>(c.id));
        if (c.id != kIdStatic) {
            EXPECT_EQ(ItemOf(dialog, c.id), child);
        }
        wchar_t cls[64] = {};
        ::GetClassNameW(child, cls, 64);
        EXPECT_EQ(_wcsicmp(cls, ExpectedClass(c.kind)), 0) << win32::Narrow(cls);

        const LONG s = ::GetWindowLongW(child, GWL_STYLE);
        EXPECT_TRUE(s & WS_CHILD);
        for (const StyleBit& bit : kControlBits) {
            if (bit.applies(c.kind)) {
                EXPECT_EQ((s & bit.bit) == bit.bit, (c.styles & bit.flag) != 0) << "style bit " << std::hex << bit.bit;
            }
        }
        // A progress bar draws its frame itself, whatever its styles.
        if (c.kind != ControlClass::Button && c.kind != ControlClass::ProgressBar) {
            EXPECT_EQ(HasBorder(child), (c.styles & kBorder) != 0);
        }
        if (c.kind == ControlClass::Button && child != focused) {
            const LONG type = (c.styles & kGroupBox) ? BS_GROUPBOX : (c.styles & kDefPushButton) ? BS_DEFPUSHBUTTON
                                                                                                  : BS_PUSHBUTTON;
            EXPECT_EQ(s & BS_TYPEMASK, type);
        }
        if (c.kind == ControlClass::Static && (c.styles & kIcon)) {
            EXPECT_EQ(s & SS_TYPEMASK, SS_ICON);
            // The program's icon, from its own resources.
            EXPECT_NE(::SendMessageW(child, STM_GETICON, 0, 0), 0);
        } else {
            EXPECT_EQ(TextOf(child), c.text);
        }

        const RECT at = ClientRectOf(child);
        EXPECT_EQ(at.left, ::MulDiv(c.x, units.x, 4));
        EXPECT_EQ(at.top, ::MulDiv(c.y, units.y, 8));
        // An icon static takes the icon's size.
        if (!(c.styles & kIcon)) {
            EXPECT_EQ(at.right - at.left, ::MulDiv(c.cx, units.x, 4));
            EXPECT_EQ(at.bottom - at.top, ::MulDiv(c.cy, units.y, 8));
        }
        child = ::GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr) << "a control the template does not have";

    // Tab goes from tab stop to tab stop in the template's order, round.
    std::vector<int> tabStops;
    for (const ControlTemplate& c : tmpl.controls)
        if (c.styles & kTabStop)
            tabStops.push_back(c.id);
    if (!tabStops.empty()) {
        HWND at = ItemOf(dialog, tabStops.front());
        for (std::size_t i = 1; i <= tabStops.size(); ++i) {
            at = ::GetNextDlgTabItem(hwnd, at, FALSE);
            EXPECT_EQ(::GetDlgCtrlID(at), tabStops[i % tabStops.size()]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ProgramDialogs, TemplatesTest,
                         ::testing::Values(IDD_MERGE_DIALOG, IDD_ABOUTBOX, IDD_AUTOMERGE_DIALOG, IDD_PROGRESS_DIALOG),
                         [](const ::testing::TestParamInfo<int>& info) { return "dialog" + std::to_string(info.param); });

} // namespace
