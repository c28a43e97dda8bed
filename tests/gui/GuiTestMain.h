#pragma once

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The program's settings in a new, empty folder of the test's own, never the
// user's: what one test remembers is gone for the next.
inline void UseFreshSettings()
{
    static std::unique_ptr<QTemporaryDir> folder;
    folder = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder->path());
}

// A Qt Test main that needs no display: the offscreen platform unless the
// caller chose another. What the window remembers goes to a folder of the
// run's own, never to the user's settings.
#define QUENBROOK_GUI_TEST_MAIN(TestClass)                                  \
    int main(int argc, char** argv)                                         \
    {                                                                       \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                        \
        QApplication app(argc, argv);                                       \
        UseFreshSettings();                                                 \
        TestClass test;                                                     \
        return QTest::qExec(&test, argc, argv);                             \
    }
