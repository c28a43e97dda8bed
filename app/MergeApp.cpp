#include "app/MergeApp.h"

#include "app/MergeDlg.h"
#include "res/Icons.h"
#include "res/Resource.h"
#include "ui/MessageBox.h"
#include "ui/NoSettings.h"

#include <QApplication>

using namespace quenbrook;

bool CMergeApp::InitInstance()
{
    QApplication::setApplicationName(kApplicationTitle);
    // No display name: Qt would append it to every window's title, which is
    // the template's caption alone.
    QApplication::setApplicationVersion(QStringLiteral(QUENBROOK_VERSION));
    // Lets the desktop match the window to quenbrook.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("quenbrook"));
    QApplication::setWindowIcon(LoadIconResource(IDR_MAINFRAME));
    KeepNoSettings();

    CMergeDlg dlg;
    dlg.DoModal();
    return false;
}
