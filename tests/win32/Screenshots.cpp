// Pictures of the four dialogs as the Windows back end builds them, filled as
// the program fills them with the bundled examples, taken from the X server's
// framebuffer while each is on screen:
//
//   win32_dialog_screenshots SCREEN OUTPUT-FOLDER
//
// SCREEN: the X server's framebuffer file (Xvfb -fbdir).
// writes NAME.xwd (the whole screen) and NAME.geometry (the dialog's place on
// it, WxH+X+Y) for each; Screenshots.cmake cuts and checks them.

#include "res/Dialogs.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "tests/win32/Harness.h"
#include "ui/win32/WideText.h"

#include <cstdio>
#include <fstream>

using namespace quenbrook;
using namespace quenbrook::testing;

namespace {

bool Shoot(TemplateDialog& dialog, const std::string& framebuffer, const std::string& folder, const char* name)
{
    dialog.Show();
    HWND hwnd = win32::WindowOf(&dialog);
    ::SetActiveWindow(hwnd);
    const bool saved = SaveScreen(hwnd, framebuffer, folder + "/" + name, 800);
    dialog.Hide();
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: win32_dialog_screenshots SCREEN OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string framebuffer = argv[1];
    const std::string folder = argv[2];
    DrawFramesInWine();
    bool ok = true;

    TemplateDialog main(LoadDialogTemplate(IDD_MERGE_DIALOG), nullptr);
    main.Create();
    main.SetIcon(IDR_MAINFRAME);
    main.AddSystemMenuCommand(IDM_ABOUTBOX, LoadStringResource(IDS_ABOUTBOX), [] {});
    main.SetDlgItemText(IDC_MASTER_FILE, "Example Master.esp");
    main.SetDlgItemText(IDC_MERGE_FILE, "Better Loot.esp");
    main.SetDlgItemText(IDC_MASTER_COUNT, "2 Leveled Lists");
    main.SetDlgItemText(IDC_MERGE_COUNT, "2 Leveled Lists");
    main.GetListBox(IDC_MASTER_LISTS).AddStrings({"ex_loot_common", "ex_creatures_wild"});
    main.GetListBox(IDC_MERGE_LISTS).AddStrings({"ex_random_weapons", "ex_loot_common"});
    main.GetListBox(IDC_MASTER_LISTS).SetCurSel(0);
    main.GetDlgItem(IDC_MERGE_ALL).Enable(false);
    ok = Shoot(main, framebuffer, folder, "main-dialog") && ok;

    main.Show();
    TemplateDialog about(LoadDialogTemplate(IDD_ABOUTBOX), &main);
    about.Create();
    ok = Shoot(about, framebuffer, folder, "about-box") && ok;

    TemplateDialog plugins(LoadDialogTemplate(IDD_AUTOMERGE_DIALOG), &main);
    plugins.Create();
    plugins.SetDlgItemText(IDC_LOAD_ORDER_FILE, "D:\\game\\Morrowind.ini");
    plugins.SetDlgItemText(IDC_PLUGIN_COUNT, "2 plugins currently used");
    plugins.GetListBox(IDC_PLUGIN_LIST).AddStrings({"Wild Creatures.esp", "Better Loot.esp"});
    ok = Shoot(plugins, framebuffer, folder, "plugins-dialog") && ok;

    TemplateDialog progress(LoadDialogTemplate(IDD_PROGRESS_DIALOG), &main);
    progress.Create();
    progress.SetDlgItemText(IDC_PROGRESS_TEXT, "Merging...Wild Creatures.esp");
    progress.GetProgressBar(IDC_PROGRESS).SetRange(0, 2);
    progress.GetProgressBar(IDC_PROGRESS).SetPos(1);
    ok = Shoot(progress, framebuffer, folder, "progress-dialog") && ok;
    return ok ? 0 : 1;
}
