// The program keeps no settings: started as it starts (CMergeApp), with HOME and
// XDG_CONFIG_HOME pointed at an empty folder of the test's own, a run through
// every command of the window leaves that folder empty. Qt's file dialog, which
// every file choice opens, would write its history there.

#include "app/MergeApp.h"
#include "app/MergeDlg.h"
#include "automerge/dialogs/AutoMergeDlg.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/PluginFiles.h"
#include "tests/gui/Window.h"

#include <QAction>
#include <QDirIterator>
#include <QTest>

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Every file and folder under `folder`, hidden ones too, as paths within it.
QStringList EverythingIn(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    return found;
}

// The main window of the program, once it is up, driven through each of its
// commands as a user would, then closed.
class Driver
{
public:
    explicit Driver(const TempDir& dir) : m_dir(dir) {}

    QStringList problems;
    QStringList results;  // the text of each box that ends a merge

    void Run()
    {
        m_dlg = DialogOf<CMergeDlg>(QApplication::activeModalWidget());
        if (!m_dlg) {
            problems << QStringLiteral("the main window is not open");
            return;
        }
        // The game is chosen by hand, not found on this machine.
        m_dlg->m_openMwPlaces.clear();
        const std::string master = WritePlugin(m_dir, "master.esp", {MakeList("ex_loot", false, {{1, "a"}})});
        const std::string plugin = WritePlugin(m_dir, "plugin.esp", {MakeList("ex_loot", false, {{2, "b"}})});
        m_dir.Write("Morrowind/Morrowind.ini", "[Game Files]\nGameFile1=p.esp\n");
        WritePlugin(m_dir, "Morrowind/Data Files/p.esp", {MakeList("new", false, {{1, "x"}})});

        Click("IDC_CREATE_NEW", Script().ChooseFile(Q(m_dir.Path("new.esp"))));
        Click("IDC_UPDATE", Script());
        Click("IDC_BROWSE_MASTER", Script().ChooseFile(Q(master)));
        Click("IDC_BROWSE_MERGE", Script().ChooseFile(Q(plugin)));
        Click("IDC_MERGE", Script().ReadBox(m_box));
        results << m_box.text;
        Click("IDC_UPDATE", Script());
        DoubleClickFirst("IDC_MASTER_LISTS", Script().ReadBox(m_box));
        SeenBox told;
        Click("IDC_MERGE_ALL", Script()
                                   .ReadBox(told)
                                   .ChooseFile(Q(m_dir.Path("Morrowind")))
                                   .Then(PressInPlugins("IDC_MERGE_ALL"))
                                   .ReadBox(m_box));
        results << m_box.text;
        // Again: the game chosen by hand is kept for the run.
        Click("IDC_MERGE_ALL", Script().Then(PressInPlugins("IDC_MERGE_ALL")).ReadBox(m_box));
        results << m_box.text;
        ModalScript& about = Script().Then(Press("IDOK"));
        problems << about.Run([&] { QtWindow(*m_dlg).actions().value(0)->trigger(); });
        QtWindow(*m_dlg).findChild<QPushButton*>(QStringLiteral("IDCANCEL"))->click();
    }

private:
    ModalScript& Script()
    {
        m_script = std::make_unique<ModalScript>();
        return m_script->Behind(&QtWindow(*m_dlg));
    }

    void Click(const char* id, ModalScript& script)
    {
        QPushButton* button = QtWindow(*m_dlg).findChild<QPushButton*>(QLatin1String(id));
        problems << script.Run([&] { QTest::mouseClick(button, Qt::LeftButton); });
    }

    void DoubleClickFirst(const char* id, ModalScript& script)
    {
        QAbstractItemView* list = Window::ListIn(QtWindow(*m_dlg), id);
        const QPoint at = Window::CentreOfItem(list, 0);
        problems << script.Run([&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        });
    }

    static ModalScript::Step Press(const char* id)
    {
        return [id](QWidget* w) -> QString {
            auto* button = w->findChild<QPushButton*>(QLatin1String(id));
            if (!button)
                return QStringLiteral("no %1 in %2").arg(QLatin1String(id), w->windowTitle());
            QTest::mouseClick(button, Qt::LeftButton);
            return {};
        };
    }

    // The same in the plugins dialog of Merge All, and nowhere else.
    static ModalScript::Step PressInPlugins(const char* id)
    {
        return [id](QWidget* w) -> QString {
            if (!DialogOf<CAutoMergeDlg>(w))
                return QStringLiteral("expected the plugins dialog, got %1").arg(w->windowTitle());
            return Press(id)(w);
        };
    }

    const TempDir& m_dir;
    CMergeDlg* m_dlg = nullptr;
    std::unique_ptr<ModalScript> m_script;
    SeenBox m_box;
};

} // namespace

class NoSettingsTest : public QObject
{
    Q_OBJECT

public:
    explicit NoSettingsTest(QString home) : m_home(std::move(home)) {}

private slots:
    void everyCommandLeavesTheUsersFoldersEmpty()
    {
        QCOMPARE(EverythingIn(m_home), QStringList());
        TempDir dir;
        fs::create_directories(dir.Path("empty-prefix"));
        qputenv("WINEPREFIX", QByteArray::fromStdString(dir.Path("empty-prefix")));
        Driver driver(dir);
        bool drove = false;
        QTimer::singleShot(0, [&] {
            driver.Run();
            drove = true;
        });
        CMergeApp app;
        char name[] = "quenbrook";
        char* argv[] = {name, nullptr};
        QCOMPARE(app.Run(1, argv), 0);
        qunsetenv("WINEPREFIX");

        QVERIFY(drove);
        QCOMPARE(driver.problems, QStringList());
        QCOMPARE(driver.results, (QStringList{QStringLiteral("Merge successful!\n\n1 Lists Merged\n0 Lists Added"),
                                              QStringLiteral("Merge successful!\n\n1 Plugins Checked\n1 Lists Added"),
                                              QStringLiteral("Merge successful!\n\n1 Plugins Checked\n0 Lists Added")}));
        QCOMPARE(EverythingIn(m_home), QStringList());
    }

private:
    QString m_home;
};

// Its own main: the folders are set before Qt first looks at them.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const TempDir home;
    qputenv("HOME", QByteArray::fromStdString(home.path()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.path()));
    // Caches (the fonts') are no settings and may be made on a machine whose
    // own are out of date: they go elsewhere.
    const TempDir caches;
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(caches.path()));
    QApplication app(argc, argv);
    NoSettingsTest test(QString::fromStdString(home.path()));
    return QTest::qExec(&test, argc, argv);
}

#include "NoSettingsTest.moc"
