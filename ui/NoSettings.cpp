#include "ui/NoSettings.h"

#include <QCoreApplication>
#include <QSettings>

namespace quenbrook {

void KeepNoSettings()
{
    // A folder inside a file cannot exist on any system, whoever runs the
    // program: reading finds nothing there, and writing fails without a trace.
    const QString nowhere = QCoreApplication::applicationFilePath() + QStringLiteral("/no-settings");
    // Files rather than the registry, so that the path holds everywhere.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
}

} // namespace quenbrook
