// What the window remembers from one run to the next: the last master, read
// again at the start, and the folder each file dialog was last left in.

#include "tests/gui/GuiTestMain.h"
#include "tests/gui/PluginFiles.h"
#include "tests/gui/Window.h"

#include <QFileDialog>

#include <memory>

using namespace quenbrook;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string WriteMaster(const TempDir& dir, const std::string& name)
{
    return WritePlugin(dir, name, {MakeList("ex_loot", false, {{1, "a"}}), MakeList("ex_beasts", true, {{1, "rat"}})});
}

// The folder a file dialog opens in, read and the dialog cancelled.
ModalScript::Step ReadFolder(QString& into)
{
    return [&into](QWidget* w) -> QString {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return QStringLiteral("expected a file dialog, got %1").arg(w->metaObject()->className());
        into = dialog->directory().absolutePath();
        dialog->reject();
        return {};
    };
}

// A window of a new run, the boxes that its start shows answered by `script`.
std::unique_ptr<Window> NextRun(ModalScript& script, QStringList& problems)
{
    std::unique_ptr<Window> w;
    problems = script.Run([&] { w = std::make_unique<Window>(Window::Settings::Kept); });
    return w;
}

} // namespace

class RememberTest : public QObject
{
    Q_OBJECT

private slots:
    // Chosen with "Browse" or made with "Create New": the next run starts with it read.
    void lastMasterIsReadAtTheStart_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Browse") << "IDC_BROWSE_MASTER";
        QTest::newRow("Create New") << "IDC_CREATE_NEW";
    }
    void lastMasterIsReadAtTheStart()
    {
        QFETCH(QString, how);
        TempDir dir;
        const std::string master = WriteMaster(dir, "master.esp");
        {
            Window first;
            ModalScript script;
            script.ChooseFile(Q(master));
            if (how == "IDC_CREATE_NEW")
                script.Answer(QMessageBox::Yes);
            QCOMPARE(first.Click(qPrintable(how), script), QStringList());
        }
        const SideShown expected{"master.esp", how == "IDC_CREATE_NEW" ? QStringList{"No leveled lists found"}
                                                                        : QStringList{"ex_beasts", "ex_loot"},
                                 how == "IDC_CREATE_NEW" ? "0 Leveled Lists" : "2 Leveled Lists"};
        ModalScript none;
        QStringList problems;
        auto next = NextRun(none, problems);
        QCOMPARE(problems, QStringList());
        QCOMPARE(MasterShown(*next), expected);
        QCOMPARE(next->dlg.m_strMasterPath, master);
        QVERIFY(next->Button("IDC_MERGE_ALL")->isEnabled());
        QVERIFY(!next->dlg.m_bNewMaster);
        // Nothing of the plugin side is remembered.
        QCOMPARE(MergeShown(*next), (SideShown{}));
    }

    // A last master that is gone is said once at the start, then forgotten.
    void lastMasterThatIsGoneIsReportedOnce()
    {
        TempDir dir;
        const std::string master = WriteMaster(dir, "master.esp");
        {
            Window first;
            QCOMPARE(first.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        }
        std::filesystem::remove(master);
        SeenBox box;
        ModalScript told;
        told.ReadBox(box);
        QStringList problems;
        auto second = NextRun(told, problems);
        QCOMPARE(problems, QStringList());
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, Q(master + " was not found."));
        QCOMPARE(MasterShown(*second), (SideShown{}));
        QVERIFY(!second->Button("IDC_MERGE_ALL")->isEnabled());
        second.reset();

        ModalScript none;
        auto third = NextRun(none, problems);
        QCOMPARE(problems, QStringList());
        QCOMPARE(MasterShown(*third), (SideShown{}));
    }

    // Each file dialog opens where it was last left with a file chosen, in this
    // run and the next; the others keep their own folders.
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
        QString seen;
        QString otherSeen;
        {
            Window first;
            QCOMPARE(first.Choose(qPrintable(button), Q(file)), QStringList());
            ModalScript again;
            again.Then(ReadFolder(seen), &QFileDialog::staticMetaObject);
            QCOMPARE(first.Click(qPrintable(button), again), QStringList());
            QCOMPARE(seen, folder);
        }
        ModalScript none;
        QStringList problems;
        auto next = NextRun(none, problems);
        ModalScript look;
        look.Then(ReadFolder(seen), &QFileDialog::staticMetaObject);
        QCOMPARE(next->Click(qPrintable(button), look), QStringList());
        QCOMPARE(seen, folder);
        ModalScript lookOther;
        lookOther.Then(ReadFolder(otherSeen), &QFileDialog::staticMetaObject);
        QCOMPARE(next->Click(qPrintable(other), lookOther), QStringList());
        QVERIFY2(otherSeen != folder, qPrintable(otherSeen));
    }
};

QUENBROOK_GUI_TEST_MAIN(RememberTest)
#include "RememberTest.moc"
