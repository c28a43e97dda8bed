#pragma once

#include "ui/KeptIcons.h"
#include "ui/NoSettings.h"

#include <QApplication>
#include <QTest>

// A Qt Test main that needs no display: the offscreen platform unless the
// caller chose another. As in the program, Qt's own settings are kept nowhere,
// so that its file dialog leaves nothing in the user's, and the standard
// icons are made once.
#define QUENBROOK_GUI_TEST_MAIN(TestClass)                                  \
    int main(int argc, char** argv)                                         \
    {                                                                       \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                        \
        QApplication app(argc, argv);                                       \
        quenbrook::KeepNoSettings();                                        \
        quenbrook::KeepStandardIcons();                                     \
        TestClass test;                                                     \
        return QTest::qExec(&test, argc, argv);                             \
    }
