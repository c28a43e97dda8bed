#pragma once

#include "ui/TemplateDialog.h"

#include <windows.h>
#include <shellapi.h>
// The layer's own SetDlgItemText, not the system's macro for SetDlgItemTextW.
#undef SetDlgItemText

#include <map>
#include <string>
#include <vector>

namespace quenbrook {

// One item of a sorted list box: the bytes it was added with and the text it shows.
struct ListItem
{
    std::string bytes;
    std::u16string shown;
    bool decoded;  // `shown` is the bytes decoded in the list's code page
};

struct ListContents
{
    CodePage codePage = CodePage::Windows1252;
    // In the order the list box shows them.
    std::vector<ListItem> items;
};

// The dialog's window: its handle and what its controls keep beside the
// system's own state.
class TemplateDialog::Window
{
public:
    Window(TemplateDialog& owner, bool modal) : m_owner(owner), m_modal(modal) {}
    ~Window();

    HWND Handle() const { return m_hwnd; }
    bool Modal() const { return m_modal; }
    ListContents& List(int id) { return m_lists[id]; }

    void ApplyMenuCommand(const MenuCommand& item) const;
    void ApplyIcon(int resource) const;
    // The tool tip of `control`; empty text removes it.
    void SetToolTip(HWND control, const std::wstring& text);
    // While a dialog that blocks the others is shown: the program's other
    // windows disabled, and enabled again.
    void DisableOthers();
    void EnableOthers();

    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL Initialise(HWND hwnd);
    void OnDropFiles(HDROP drop);

    TemplateDialog& m_owner;
    bool m_modal;
    HWND m_hwnd = nullptr;
    HWND m_toolTip = nullptr;
    std::vector<HWND> m_disabled;
    std::map<int, ListContents> m_lists;
};

namespace win32 {

// The program's module, whose resources the dialogs' icons come from.
HINSTANCE ProgramInstance();
// The window of `dialog`, or null while it has none.
HWND WindowOf(const TemplateDialog* dialog);
// True while a wait cursor is shown.
bool Waiting();

} // namespace win32

} // namespace quenbrook
