// What the window keeps for the rest of its run, and only for that: the folder
// each file dialog was last left in. A new window starts with both sides empty
// and its file dialogs in the working folder, whatever an earlier one did.

#include "tests/gui/GuiTestMain.h"
#include "tests/gui/PluginFiles.h"
#include "tests/gui/Window.h"

#include <QDir>
#include <QFileInfo>

using namespace quenbrook;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string WriteMaster(const TempDir& dir, const std::string& name)
{
    return WritePlugin(dir, name, {MakeList("ex_loot", false, {{1, "a"}}), MakeList("ex_beasts", true, {{1, "rat"}})});
}

// The folder the dialog behind `button` opens in, the dialog cancelled.
QString FolderOpened(Window& w, const char* button)
{
    QString seen;
    ModalScript look;
    look.ReadFolder(seen);
    const QStringList problems = w.Click(button, look);
    return problems.isEmpty() ? seen : problems.join(QLatin1Char('\n'));
}

} // namespace

class RunMemoryTest : public QObject
{
    Q_OBJECT

private slots:
    // A master chosen with "Browse" or made with "Create New", and a plugin
    // chosen, in one window: the next window opens with both sides empty and
    // shows nothing at its start.
    void nextWindowStartsEmpty_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Browse") << "IDC_BROWSE_MASTER";
        QTest::newRow("Create New") << "IDC_CREATE_NEW";
    }
    void nextWindowStartsEmpty()
    {
        QFETCH(QString, how);
        TempDir dir;
        const std::string master = WriteMaster(dir, "master.esp");
        const std::string plugin = WriteMaster(dir, "plugin.esp");
        {
            Window first;
            ModalScript script;
            script.ChooseFile(Q(master));
            if (how == "IDC_CREATE_NEW")
                script.Answer(QMessageBox::Yes);
            QCOMPARE(first.Click(qPrintable(how), script), QStringList());
            QCOMPARE(first.Choose("IDC_BROWSE_MERGE", Q(plugin)), QStringList());
            QCOMPARE(MasterShown(first).file, QStringLiteral("master.esp"));
        }
        ModalScript none;
        std::unique_ptr<Window> next;
        QCOMPARE(none.Run([&] { next = std::make_unique<Window>(); }), QStringList());
        QCOMPARE(MasterShown(*next), (SideShown{}));
        QCOMPARE(MergeShown(*next), (SideShown{}));
        QVERIFY(next->dlg.m_strMasterPath.empty() && next->dlg.m_strMergePath.empty());
        QVERIFY(!next->dlg.m_pMasterLists && !next->dlg.m_pMergeLists);
        QVERIFY(!next->Button("IDC_MERGE_ALL")->isEnabled());
    }

    // Each file dialog opens where it was last left with a file chosen, for the
    // rest of the window's run; the others keep their own folders, and a new
    // window's open in the working folder.
    void fileDialogsOpenInTheirLastFolder_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("other");
        QTest::newRow("master's Browse") << "IDC_BROWSE_MASTER" << "IDC_BROWSE_MERGE";
        QTest::newRow("plugin's Browse") << "IDC_BROWSE_MERGE" << "IDC_CREATE_NEW";
        QTest::newRow("Create New") << "IDC_CREATE_NEW" << "IDC_BROWSE_MASTER";
    }
    void fileDialogsOpenInTheirLastFolder()
    {
        QFETCH(QString, button);
        QFETCH(QString, other);
        TempDir dir;
        const std::string existing = WriteMaster(dir, "mods/master.esp");
        // "Create New" is given a new name, so that it asks nothing more.
        const std::string file = button == "IDC_CREATE_NEW" ? dir.Path("mods/new.esp") : existing;
        const QString folder = QFileInfo(Q(file)).absolutePath();
        const QString working = QDir::currentPath();
        QVERIFY(folder != working);
        {
            Window w;
            QCOMPARE(FolderOpened(w, qPrintable(button)), working);
            QCOMPARE(w.Choose(qPrintable(button), Q(file)), QStringList());
            QCOMPARE(FolderOpened(w, qPrintable(button)), folder);
            QCOMPARE(FolderOpened(w, qPrintable(other)), working);
        }
        Window next;
        QCOMPARE(FolderOpened(next, qPrintable(button)), working);
    }
};

QUENBROOK_GUI_TEST_MAIN(RunMemoryTest)
#include "RunMemoryTest.moc"
