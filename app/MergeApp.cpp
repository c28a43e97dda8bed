/*
 * Runs the program through RunDialogApplication, which gets InitInstance as a callback; the main
 * window then lives on that callback's stack.
 */
#include "app/MergeApp.h"

#include "app/MergeDlg.h"
#include "res/Resource.h"
#include "ui/Application.h"

using namespace quenbrook;

int CMergeApp::Run(int argc, char** argv)
{
    return RunDialogApplication(argc, argv, {QUENBROOK_VERSION, IDR_MAINFRAME, "quenbrook"},
                                [this] { return InitInstance(); });
}

bool CMergeApp::InitInstance()
{
    CMergeDlg dlg;
    dlg.DoModal();
    return false;
}
