// A small program on the dialog layer with the main dialog's template, for
// the tests that drive a program from outside: "Browse" (master) chooses a
// file and lists two names, a double click shows the name chosen in an
// information box, "Merge!" fails with a stop box, "Close" ends it.

#include "res/Dialogs.h"
#include "res/Resource.h"
#include "ui/SystemDialogs.h"
#include "ui/TemplateDialog.h"

#include <stdexcept>

using namespace quenbrook;

int main()
{
    TemplateDialog dialog(LoadDialogTemplate(IDD_MERGE_DIALOG), nullptr);
    dialog.Route(IDC_BROWSE_MASTER, Notification::Clicked, [&] {
        const FileChoice choice{FileChoice::Kind::Open, "esp", "*.esp|*.esp||", true, true, false};
        if (const auto chosen = ChooseFile(&dialog, choice)) {
            dialog.SetDlgItemText(IDC_MASTER_FILE, chosen->name);
            dialog.GetListBox(IDC_MASTER_LISTS).AddStrings({"zed", "\xC9lan"});
        }
    });
    dialog.Route(IDC_MASTER_LISTS, Notification::DoubleClicked, [&] {
        const ListBox list = dialog.GetListBox(IDC_MASTER_LISTS);
        ShowMessage(&dialog, "chosen: " + list.GetShownText(list.GetCurSel()), MessageIcon::Information);
    });
    dialog.Route(IDC_MERGE, Notification::Clicked, [] { throw std::runtime_error("Z:\\no such.esp was not found."); });
    return dialog.DoModal() == IDCANCEL ? 0 : 1;
}
