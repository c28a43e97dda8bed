// Pictures of the main dialog, filled from the bundled examples, and of the
// About box, saved under the build folder for people to look at.

#include "app/AboutDlg.h"
#include "tests/gui/GuiTestMain.h"
#include "tests/gui/Window.h"

#include <QDir>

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
        w.List("IDC_MASTER_LISTS")->setCurrentRow(0);
        QVERIFY(w.Items("IDC_MASTER_LISTS").size() > 1);
        Save(w.dlg, "main-dialog.png");

        CAboutDlg about(&w.dlg);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        Save(about, "about-box.png");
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
