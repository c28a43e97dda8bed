#include "ui/Application.h"

#include "ui/DialogWindow.h"
#include "ui/KeptIcons.h"
#include "ui/MessageKinds.h"
#include "ui/NoSettings.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include <optional>

namespace quenbrook {

int RunDialogApplication(int argc, char** argv, const ApplicationInfo& info,
                         const std::function<bool()>& initInstance)
{
    // A test starts the window system itself and then the program as it starts.
    std::optional<QApplication> started;
    if (!QCoreApplication::instance())
        started.emplace(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    // No display name: Qt would append it to every window's title, which is
    // the template's caption alone.
    QApplication::setApplicationVersion(QString::fromLatin1(info.version));
    // Lets the desktop match the windows to their desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(info.desktopEntry));
    QApplication::setWindowIcon(qt::IconResource(info.icon));
    KeepNoSettings();
    KeepStandardIcons();
    return initInstance() ? QApplication::exec() : 0;
}

} // namespace quenbrook
