// The parts of a template dialog that every back end shares: the data
// exchange, the message map and the default handlers.

#include "ui/TemplateDialog.h"

#include "ui/SystemDialogs.h"

namespace quenbrook {

// A missing control leaves `value` untouched in either direction.
void DataTransfer::Text(int id, std::string& value)
{
    const quenbrook::Control control = m_dialog.GetDlgItem(id);
    if (!control)
        return;
    if (m_bSaveAndValidate)
        value = control.GetText();
    else
        control.SetText(value);
}

void DataTransfer::AnsiText(int id, std::string& value, CodePage codePage)
{
    if (const quenbrook::Control control = m_dialog.GetDlgItem(id); control && !m_bSaveAndValidate)
        control.SetAnsiText(value, codePage);
}

void DataTransfer::ToolTip(int id, const std::string& text)
{
    if (!m_bSaveAndValidate)
        m_dialog.GetDlgItem(id).SetToolTip(text);
}

// Binding ignores the direction, so it is made again on every exchange.
void DataTransfer::Control(int id, ListBox& member) { member = m_dialog.GetListBox(id); }

void DataTransfer::Control(int id, ProgressBar& member) { member = m_dialog.GetProgressBar(id); }

// The one way into DoDataExchange, which a dialog overrides to list its fields once for both
// directions.
void TemplateDialog::UpdateData(bool saveAndValidate)
{
    DataTransfer dx(*this, saveAndValidate);
    DoDataExchange(dx);
}

void TemplateDialog::DoDataExchange(DataTransfer&) {}

bool TemplateDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

// The members are filled before the dialog ends. If the exchange throws, EndDialog is not reached
// and the dialog stays open.
void TemplateDialog::OnOK()
{
    UpdateData(true);
    EndDialog(kIdOk);
}

void TemplateDialog::OnCancel() { EndDialog(kIdCancel); }

void TemplateDialog::OnDropFiles(const std::vector<std::string>&, int) {}

void TemplateDialog::DispatchDrop(const std::vector<std::string>& paths, int y)
{
    RunCommand(this, [&] { OnDropFiles(paths, y); });
}

void TemplateDialog::Route(int id, Notification what, std::function<void()> handler)
{
    m_messageMap.push_back({id, what, std::move(handler)});
}

// Looks for a route first and falls back on OnOK or OnCancel for a click without one, so a route
// made for the OK button replaces OnOK. A double click without a route does nothing.
void TemplateDialog::Dispatch(int id, Notification what)
{
    for (const Handler& route : m_messageMap) {
        if (route.id == id && route.what == what) {
            // A copy: the handler may route more and so move the map's entries.
            const std::function<void()> run = route.run;
            RunCommand(this, run);
            return;
        }
    }
    if (what != Notification::Clicked)
        return;
    if (id == kIdOk)
        RunCommand(this, [this] { OnOK(); });
    else if (id == kIdCancel)
        RunCommand(this, [this] { OnCancel(); });
}

// A command that was never added is ignored.
void TemplateDialog::DispatchSystemCommand(int command)
{
    for (const MenuCommand& item : m_menuCommands) {
        if (item.command == command) {
            // Copied for the same reason as in Dispatch: the handler may add menu commands and so
            // move the entries.
            const std::function<void()> run = item.run;
            RunCommand(this, run);
            return;
        }
    }
}

} // namespace quenbrook
