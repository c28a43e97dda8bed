#pragma once

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// A Qt Test main that needs no display: the offscreen platform unless the
// caller chose another. What the window remembers goes to a folder of the
// run's own, never to the user's settings.
#define QUENBROOK_GUI_TEST_MAIN(TestClass)                                  \
    int main(int argc, char** argv)                                         \
    {                                                                       \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                        \
        QApplication app(argc, argv);                                       \
        QTemporaryDir settings;                                             \
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,   \
                           settings.path());                                \
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,      \
                           settings.path());                                \
        TestClass test;                                                     \
        return QTest::qExec(&test, argc, argv);                             \
    }
