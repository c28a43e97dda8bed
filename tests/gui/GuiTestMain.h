#pragma once

#include <QApplication>
#include <QTest>

// A Qt Test main that needs no display: the offscreen platform unless the
// caller chose another.
#define QUENBROOK_GUI_TEST_MAIN(TestClass)                                  \
    int main(int argc, char** argv)                                         \
    {                                                                       \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                        \
        QApplication app(argc, argv);                                       \
        TestClass test;                                                     \
        return QTest::qExec(&test, argc, argv);                             \
    }
