// Pictures of the main dialog, filled from the bundled examples, of the About
// box, and of the plugins dialog of Merge All offering the example game's and
// the example OpenMW configuration's load orders, saved under the build folder
// for people to look at.

#include "app/AboutDlg.h"
#include "automerge/dialogs/AutoMergeDlg.h"
#include "tests/gui/GuiTestMain.h"
#include "tests/gui/Window.h"
#include "tests/TempDir.h"

#include <QDir>

#include <filesystem>

using namespace quenbrook;

class ScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void mainDialogAndAboutBox()
    {
        QVERIFY(QDir().mkpath(QStringLiteral(QUENBROOK_SCREENSHOTS)));
        const QString examples = QStringLiteral(QUENBROOK_EXAMPLES);
        Window w;
        QVERIFY(w.exposed());
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", examples + "/Example Master.esp"), QStringList());
        QCOMPARE(w.Choose("IDC_BROWSE_MERGE", examples + "/game/Data Files/Better Loot.esp"), QStringList());
        w.List("IDC_MASTER_LISTS")->SetCurSel(0);
        QVERIFY(w.Items("IDC_MASTER_LISTS").size() > 1);
        Save(w.win, "main-dialog.png");

        CAboutDlg about(&w.dlg);
        about.Create();
        about.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&QtWindow(about)));
        Save(QtWindow(about), "about-box.png");
    }

    void pluginsDialogWithTwoLoadOrders()
    {
        // The example game installed as the demo installs it: a Wine prefix
        // whose drive D: holds the examples.
        TempDir prefix;
        std::filesystem::create_directories(prefix.Path("dosdevices"));
        std::filesystem::create_directory_symlink(QUENBROOK_EXAMPLES, prefix.Path("dosdevices/d:"));
        prefix.Write("system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\Bethesda Softworks\\\\Morrowind] 1\n"
                                   "\"Installed Path\"=\"D:\\\\game\"\n");
        qputenv("WINEPREFIX", QByteArray::fromStdString(prefix.path()));
        quenbrook::OpenMwPlaces openmw;
        openmw.label = "OpenMW";
        openmw.userConfigFolder = QUENBROOK_EXAMPLES "/openmw";
        openmw.userConfigFile = openmw.userConfigFolder + "/openmw.cfg";

        quenbrook::RunMemory memory;
        CAutoMergeDlg dlg(memory);
        dlg.m_openMwPlaces = {openmw};
        dlg.Create();
        dlg.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&QtWindow(dlg)));
        QCOMPARE(dlg.m_strLoadOrderFile, openmw.userConfigFile);
        QVERIFY(QtWindow(dlg).findChild<QPushButton*>(QStringLiteral("IDC_OTHER_LOAD_ORDER"))->isVisible());
        Save(QtWindow(dlg), "plugins-dialog.png");
        qunsetenv("WINEPREFIX");
    }

private:
    static void Save(QWidget& widget, const char* name)
    {
        const QString path = QStringLiteral(QUENBROOK_SCREENSHOTS) + "/" + name;
        const QPixmap picture = widget.grab();
        QVERIFY(!picture.isNull());
        QVERIFY2(picture.save(path), qPrintable(path));
        qInfo("saved %s", qPrintable(path));
    }
};

QUENBROOK_GUI_TEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
