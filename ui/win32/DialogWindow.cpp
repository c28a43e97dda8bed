// Dialogs as the Windows API makes them: from the template in memory, with the
// system's controls, run by the system's dialog manager.

#include "ui/win32/DialogWindow.h"
#include "ui/win32/InMemoryTemplate.h"
#include "ui/win32/WideText.h"

#include "ui/SystemDialogs.h"

#include <commctrl.h>

#include <stdexcept>

namespace quenbrook {

namespace win32 {

// A null module name yields the module of the running program's own executable, with no reference
// added, so callers have nothing to free.
HINSTANCE ProgramInstance() { return ::GetModuleHandleW(nullptr); }

// Null in three cases: no dialog, a dialog with no Window object yet, and a Window whose handle
// isn't set yet or was cleared by WM_NCDESTROY. The methods below lean on this to do nothing when
// there is no window.
HWND WindowOf(const TemplateDialog* dialog)
{
    return dialog && dialog->NativeWindow() ? dialog->NativeWindow()->Handle() : nullptr;
}

namespace {

void InitialiseCommonControls()
{
    // The static's initialiser runs on the first call alone, so both DoModal and Create can call
    // this every time.
    static const bool done = [] {
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
        return ::InitCommonControlsEx(&classes) != FALSE;
    }();
    (void)done;
}

std::runtime_error CannotMake(const DialogTemplate& dialog)
{
    return std::runtime_error("cannot make the dialog \"" + std::string(dialog.caption) +
                              "\" (error " + std::to_string(::GetLastError()) + ")");
}

// Over the owner, or in the middle of the screen's work area.
void Centre(HWND hwnd)
{
    RECT around{};
    HWND owner = ::GetWindow(hwnd, GW_OWNER);
    // A hidden or minimised owner is no use to centre on, so the work area stands in for it, as it
    // does when there is no owner.
    if (!owner || !::IsWindowVisible(owner) || ::IsIconic(owner) || !::GetWindowRect(owner, &around))
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    RECT self{};
    ::GetWindowRect(hwnd, &self);
    const int width = self.right - self.left, height = self.bottom - self.top;
    // With an owner from 100 to 900 and a dialog 300 wide, x is 100 + (800 - 300) / 2 = 350.
    int x = around.left + (around.right - around.left - width) / 2;
    int y = around.top + (around.bottom - around.top - height) / 2;
    // A dialog wider than its owner can come out negative: over an owner from 0 to 200, a width of
    // 300 gives -50, which becomes 0.
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    ::SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

} // namespace win32

using namespace win32;

TemplateDialog::TemplateDialog(const DialogTemplate& dialog, TemplateDialog* parent)
    : m_template(dialog), m_parent(parent)
{
}

TemplateDialog::~TemplateDialog() = default;

TemplateDialog::Window::~Window()
{
    // Before the window goes, so that another window of the program can take the activation. A
    // modal window is destroyed by DialogBoxIndirectParamW itself, so only a modeless one is
    // destroyed here.
    EnableOthers();
    if (!m_modal && m_hwnd)
        ::DestroyWindow(m_hwnd);
}

int TemplateDialog::DoModal()
{
    InitialiseCommonControls();
    const std::vector<std::uint16_t> bytes = BuildInMemoryTemplate(m_template);
    // Must exist before the call below: WM_INITDIALOG arrives inside that call, and DialogProc
    // then takes the Window from m_window.
    m_window = std::make_unique<Window>(*this, true);
    const INT_PTR result =
        ::DialogBoxIndirectParamW(ProgramInstance(), reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                                  WindowOf(m_parent), &Window::DialogProc, reinterpret_cast<LPARAM>(this));
    m_window.reset();
    // The system reports failure as -1, so a dialog ended with EndDialog(-1) would be taken for
    // one that could not be made.
    if (result == -1)
        throw CannotMake(m_template);
    return static_cast<int>(result);
}

void TemplateDialog::Create()
{
    // A second call keeps the Window there is; replacing it would destroy the dialog already made.
    if (m_window)
        return;
    InitialiseCommonControls();
    const std::vector<std::uint16_t> bytes = BuildInMemoryTemplate(m_template);
    m_window = std::make_unique<Window>(*this, false);
    HWND hwnd = ::CreateDialogIndirectParamW(ProgramInstance(), reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                                             WindowOf(m_parent), &Window::DialogProc, reinterpret_cast<LPARAM>(this));
    if (!hwnd) {
        // Dropped before the throw, so that a later Create tries again instead of returning early.
        m_window.reset();
        throw CannotMake(m_template);
    }
}

void TemplateDialog::Show()
{
    if (HWND hwnd = WindowOf(this)) {
        if (m_blockOthers)
            m_window->DisableOthers();
        ::ShowWindow(hwnd, SW_SHOW);
        ::UpdateWindow(hwnd);
    }
}

void TemplateDialog::Hide()
{
    if (HWND hwnd = WindowOf(this)) {
        // First, so that the window under it can be activated.
        m_window->EnableOthers();
        ::ShowWindow(hwnd, SW_HIDE);
    }
}

// Only sets the flag, which Show reads; a dialog already on screen blocks nothing until its next
// Show.
void TemplateDialog::BlockOtherWindows() { m_blockOthers = true; }

void TemplateDialog::AcceptDroppedFiles()
{
    // Kept for a window made later, where Initialise applies it; a window that exists is told at
    // once.
    m_acceptDrops = true;
    if (HWND hwnd = WindowOf(this))
        ::DragAcceptFiles(hwnd, TRUE);
}

bool TemplateDialog::IsVisible() const
{
    HWND hwnd = WindowOf(this);
    return hwnd && ::IsWindowVisible(hwnd);
}

// Ends the dialog manager's loop inside DoModal, which then returns `result`.
void TemplateDialog::EndDialog(int result)
{
    if (HWND hwnd = WindowOf(this))
        ::EndDialog(hwnd, result);
}

void TemplateDialog::RepaintNow()
{
    if (HWND hwnd = WindowOf(this))
        ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TemplateDialog::AddSystemMenuCommand(int command, const std::string& text, std::function<void()> handler)
{
    m_menuCommands.push_back({command, text, std::move(handler)});
    // Without a handle the item just waits in m_menuCommands, and Initialise adds it to the menu.
    if (m_window && m_window->Handle())
        m_window->ApplyMenuCommand(m_menuCommands.back());
}

void TemplateDialog::SetIcon(int resource)
{
    m_icon = resource;
    if (m_window && m_window->Handle())
        m_window->ApplyIcon(resource);
}

void TemplateDialog::Window::ApplyMenuCommand(const MenuCommand& item) const
{
    HMENU menu = ::GetSystemMenu(m_hwnd, FALSE);
    // A command with empty text gets no menu item but is still matched in OnMessage, so a handler
    // can be set for a command the system menu already has.
    if (!menu || item.text.empty())
        return;
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.command), Widen(item.text).c_str());
}

void TemplateDialog::Window::ApplyIcon(int resource) const
{
    const auto load = [resource](int sizeX, int sizeY) {
        // Shared icons belong to the system, so they must not be destroyed here, even when the
        // icon is replaced.
        return static_cast<HICON>(::LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(resource), IMAGE_ICON,
                                               ::GetSystemMetrics(sizeX), ::GetSystemMetrics(sizeY), LR_SHARED));
    };
    if (HICON big = load(SM_CXICON, SM_CYICON))
        ::SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (HICON small = load(SM_CXSMICON, SM_CYSMICON))
        ::SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void TemplateDialog::Window::SetToolTip(HWND control, const std::wstring& text)
{
    // Made on the first text that isn't empty and used for all controls after that. The dialog
    // owns it, so it is destroyed along with the dialog.
    if (!m_toolTip && !text.empty())
        m_toolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr,
                                      ProgramInstance(), nullptr);
    if (!m_toolTip)
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // The tool is known by the control's handle, and the tool tip subclasses the control to see
    // the mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    ::SendMessageW(m_toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (text.empty())
        return;
    // The tool tip keeps a copy.
    std::wstring shown = text;
    // The old tool was deleted first, so a new text replaces the old one instead of adding a
    // second tool for the same control.
    tool.lpszText = shown.data();
    ::SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

namespace {

BOOL CALLBACK DisableOther(HWND hwnd, LPARAM lParam)
{
    auto* window = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(lParam);
    // Windows that are disabled already are left out of the list, or EnableOthers would wrongly
    // enable what something else had disabled.
    if (hwnd != window->first && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd)) {
        ::EnableWindow(hwnd, FALSE);
        window->second->push_back(hwnd);
    }
    return TRUE;
}

} // namespace

void TemplateDialog::Window::DisableOthers()
{
    // A list with entries means the block is in force, so showing the dialog again doesn't
    // enumerate again.
    if (!m_disabled.empty())
        return;
    std::pair<HWND, std::vector<HWND>*> self{m_hwnd, &m_disabled};
    ::EnumThreadWindows(::GetCurrentThreadId(), &DisableOther, reinterpret_cast<LPARAM>(&self));
}

void TemplateDialog::Window::EnableOthers()
{
    // A listed window may have been destroyed since it was disabled.
    for (HWND hwnd : m_disabled)
        if (::IsWindow(hwnd))
            ::EnableWindow(hwnd, TRUE);
    m_disabled.clear();
}

void TemplateDialog::Window::OnDropFiles(HDROP drop)
{
    std::vector<std::string> paths;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length comes without the terminator, which the buffer must hold too: "C:\a.txt" has
        // 8 characters, needs 9, and is cut back to 8 by the resize.
        std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(Narrow(path));
    }
    POINT at{};
    ::DragQueryPoint(drop, &at);
    ::DragFinish(drop);
    // Pixels to dialog units: eight of them are the font's base height.
    RECT units{0, 0, 4, 8};
    ::MapDialogRect(m_hwnd, &units);
    // If 8 units map to 16 pixels, a drop at y = 40 gives 40 * 8 / 16 = 20 units. The test avoids
    // a division by zero.
    m_owner.DispatchDrop(paths, units.bottom > 0 ? at.y * 8 / units.bottom : 0);
}

BOOL TemplateDialog::Window::Initialise(HWND hwnd)
{
    // First, because the Apply methods and WindowOf need the handle. OnInitDialog runs last and so
    // finds the window with its icon and menu items in place.
    m_hwnd = hwnd;
    Centre(hwnd);
    if (m_owner.m_acceptDrops)
        ::DragAcceptFiles(hwnd, TRUE);
    for (const MenuCommand& item : m_owner.m_menuCommands)
        ApplyMenuCommand(item);
    if (m_owner.m_icon)
        ApplyIcon(m_owner.m_icon);
    bool focusFirst = true;
    // An error here is shown like a command's; the dialog still opens.
    RunCommand(&m_owner, [&] { focusFirst = m_owner.OnInitDialog(); });
    // FALSE tells the dialog manager that OnInitDialog has set the focus itself. If it throws, the
    // value stays true and the first control gets the focus.
    return focusFirst ? TRUE : FALSE;
}

INT_PTR CALLBACK TemplateDialog::Window::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* owner = reinterpret_cast<TemplateDialog*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(owner->m_window.get()));
        return owner->m_window->Initialise(hwnd);
    }
    // Null for messages sent before WM_INITDIALOG and after WM_NCDESTROY; those get the default
    // handling.
    auto* window = reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    return window ? window->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR TemplateDialog::Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        // Codes are numbered per control class, so the same number can come from another class.
        // For a double click, lParam must also hold a control's handle, which menus and
        // accelerators leave null.
        if (code == BN_CLICKED)
            m_owner.Dispatch(id, Notification::Clicked);
        else if (code == LBN_DBLCLK && lParam)
            m_owner.Dispatch(id, Notification::DoubleClicked);
        return TRUE;
    }
    case WM_SYSCOMMAND: {
        // The system uses the low four bits itself, so a command must have them clear: 0x0010 is
        // matched, but 0x0012 arrives as 0x0010 and never is.
        const int command = static_cast<int>(wParam & 0xFFF0);
        for (const MenuCommand& item : m_owner.m_menuCommands) {
            if (item.command == command) {
                m_owner.DispatchSystemCommand(command);
                // Returns without resuming the loop, as the handler may add a command and so
                // invalidate the iterators.
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return TRUE;
    case WM_SETCURSOR:
        // While waiting, the message result is set to TRUE so that the wait cursor isn't replaced
        // by the control's or the window's own.
        if (!Waiting())
            return FALSE;
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        ::SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(m_hwnd, DWLP_USER, 0);
        // The handle is dead from here on: WindowOf gives null, and the destructor won't destroy
        // the window again.
        m_hwnd = nullptr;
        return FALSE;
    }
    return FALSE;
}

} // namespace quenbrook
