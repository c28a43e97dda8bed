#pragma once

#include "ui/Controls.h"
#include "ui/DialogTemplate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quenbrook {

class TemplateDialog;

// One run of a dialog's data exchange, in one direction.
class DataTransfer
{
public:
    DataTransfer(TemplateDialog& dialog, bool saveAndValidate) : m_dialog(dialog), m_bSaveAndValidate(saveAndValidate) {}

    bool Saving() const { return m_bSaveAndValidate; }
    // The window text of control `id`: read into `value`, or set from it where it differs.
    void Text(int id, std::string& value);
    // The 8-bit text of a static, shown decoded in `codePage`. The user cannot
    // change a static, so reading it back leaves `value` as it is.
    void AnsiText(int id, std::string& value, CodePage codePage = CodePage::Windows1252);
    // `text` as the tool tip of control `id`: shown only.
    void ToolTip(int id, const std::string& text);
    // Binds `member` to control `id`.
    void Control(int id, ListBox& member);
    void Control(int id, ProgressBar& member);

private:
    TemplateDialog& m_dialog;
    bool m_bSaveAndValidate;
};

// What a control tells its dialog, as the message map routes it.
enum class Notification { Clicked, DoubleClicked };

// A dialog built from its template, modal (DoModal) or modeless (Create, then
// Show and Hide). Its commands reach handlers through its message map; each
// runs inside RunCommand, so an error it raises is shown in a stop box. The
// OK (1) and Cancel (2) commands end the dialog through OnOK and OnCancel:
// Enter with no push button focused is OK, Escape and the close box are Cancel.
class TemplateDialog
{
public:
    // The back end's window of the dialog.
    class Window;

    TemplateDialog(const DialogTemplate& dialog, TemplateDialog* parent);
    virtual ~TemplateDialog();
    TemplateDialog(const TemplateDialog&) = delete;
    TemplateDialog& operator=(const TemplateDialog&) = delete;

    // Runs the dialog until it ends; returns the result it ended with.
    int DoModal();
    // Makes the modeless window, hidden unless its template is visible, and
    // initialises it (OnInitDialog).
    void Create();
    void Show();
    void Hide();
    bool IsVisible() const;
    // While the modeless dialog is shown, the program's other windows take no
    // input, as under a modal one; for a dialog a command shows while it works.
    // Called before Show.
    void BlockOtherWindows();
    // Ends a modal dialog with `result`; hides a modeless one.
    void EndDialog(int result);
    // Draws what changed now, inside a command that does not return to the
    // message loop for a while; takes no input.
    void RepaintNow();

    Control GetDlgItem(int id) const { return Control(*this, id); }
    ListBox GetListBox(int id) const { return ListBox(*this, id); }
    ProgressBar GetProgressBar(int id) const { return ProgressBar(*this, id); }
    void SetDlgItemText(int id, const std::string& text) const { GetDlgItem(id).SetText(text); }

    // Runs the data exchange: true takes the controls' contents into the
    // members, false shows the members in the controls.
    void UpdateData(bool saveAndValidate = true);

    // Routes notification `what` of control `id` to `handler`, in the order
    // the routes are made; the first route of a pair wins.
    void Route(int id, Notification what, std::function<void()> handler);
    // Appends a separator and `text` to the window's system menu, whose
    // command `command` runs `handler`. With no system menu (the window
    // manager's, on Linux) the item is offered where the back end can.
    void AddSystemMenuCommand(int command, const std::string& text, std::function<void()> handler);
    // The window's large and small icon, resource `resource` of the program.
    void SetIcon(int resource);
    // Lets the user drop files from a file manager on the dialog: OnDropFiles
    // receives them.
    void AcceptDroppedFiles();

    const DialogTemplate& Template() const { return m_template; }
    TemplateDialog* Parent() const { return m_parent; }
    // Null until the dialog has a window: DoModal or Create on Windows; on
    // Qt the window is made with the dialog.
    Window* NativeWindow() const { return m_window.get(); }

    // Called by the back end.
    virtual void DoDataExchange(DataTransfer& dx);
    // Runs once, when the window is made and before it appears; true gives the
    // focus to the first control in tab order.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Files dropped on the dialog, by their full paths, at `y` dialog units
    // from the top of its client area. Nothing by default.
    virtual void OnDropFiles(const std::vector<std::string>& paths, int y);
    void Dispatch(int id, Notification what);
    void DispatchSystemCommand(int command);
    void DispatchDrop(const std::vector<std::string>& paths, int y);

private:
    struct Handler
    {
        int id;
        Notification what;
        std::function<void()> run;
    };
    struct MenuCommand
    {
        int command;
        std::string text;
        std::function<void()> run;
    };

    const DialogTemplate& m_template;
    TemplateDialog* m_parent;
    std::vector<Handler> m_messageMap;
    std::vector<MenuCommand> m_menuCommands;
    int m_icon = 0;
    bool m_acceptDrops = false;
    bool m_blockOthers = false;
    std::unique_ptr<Window> m_window;
};

} // namespace quenbrook
