// "Merge All Loaded Plugins" driven as a user drives it: the game found in a
// Wine prefix of the test's own (through WINEPREFIX), or chosen by hand after
// being told it was not found; the plugins dialog read and answered; the
// progress dialog watched while the run reads the plugins.

#include "automerge/dialogs/AutoMergeDlg.h"
#include "automerge/dialogs/ProgressDlg.h"
#include "lists/ListDetails.h"
#include "tests/GrowingLists.h"
#include "tests/gui/GuiTestMain.h"
#include "tests/gui/PluginFiles.h"
#include "tests/gui/Window.h"
#include "tests/PluginBytes.h"

#include <QDir>
#include <QGroupBox>
#include <QProgressBar>
#include <QThread>

#include <memory>
#include <optional>

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString DoneMessage(int checked, int added)
{
    return QStringLiteral("Merge successful!\n\n%1 Plugins Checked\n%2 Lists Added").arg(checked).arg(added);
}

// WINEPREFIX for as long as the object lives.
class PrefixVariable
{
public:
    explicit PrefixVariable(const std::string& prefix)
    {
        if (qEnvironmentVariableIsSet("WINEPREFIX"))
            m_old = qgetenv("WINEPREFIX");
        qputenv("WINEPREFIX", QByteArray::fromStdString(prefix));
    }
    ~PrefixVariable() { m_old ? qputenv("WINEPREFIX", *m_old) : qunsetenv("WINEPREFIX"); }
    PrefixVariable(const PrefixVariable&) = delete;
    PrefixVariable& operator=(const PrefixVariable&) = delete;

private:
    std::optional<QByteArray> m_old;
};

// A game installed in a Wine prefix of the test's folder, as Wine lays it out:
// drive C: linked from dosdevices, the install path in system.reg.
class Game
{
public:
    Game() : m_prefix(dir.Path("pfx"))
    {
        fs::create_directories(dir.Path("pfx/dosdevices"));
        fs::create_directories(Data(""));
        fs::create_directory_symlink("../drive_c", dir.Path("pfx/dosdevices/c:"));
        dir.Write("pfx/system.reg", "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
                                    "[Software\\\\Bethesda Softworks\\\\Morrowind] 1700000000\n#time=1d9f0c3a5b6e2f0\n"
                                    "\"Installed Path\"=\"C:\\\\Games\\\\Morrowind\"\n");
    }

    std::string Folder() const { return dir.Path(kFolder); }
    std::string Data(const std::string& name) const { return Folder() + "/Data Files/" + name; }
    std::string Plugin(const std::string& name, std::vector<CLeveledList> lists) const
    {
        return WritePlugin(dir, std::string(kFolder) + "/Data Files/" + name, std::move(lists));
    }
    // Morrowind.ini loading the master file and these plugins, in this order.
    void Loads(const std::vector<std::string>& names) const
    {
        std::string ini = "[General]\nScreen Shot Enable=0\n\n[Game Files]\nGameFile0=Morrowind.esm\n";
        for (std::size_t i = 0; i < names.size(); ++i)
            ini += "GameFile" + std::to_string(i + 1) + "=" + names[i] + "\r\n";
        ini += "\n[Archives]\nArchive 0=Morrowind.bsa\n";
        dir.Write(std::string(kFolder) + "/Morrowind.ini", ini);
    }

    TempDir dir;

private:
    static constexpr const char* kFolder = "pfx/drive_c/Games/Morrowind";
    PrefixVariable m_prefix;
};

// What the plugins dialog showed and held when it was answered.
struct PluginsShown
{
    QString title;
    QStringList items;
    std::vector<std::string> names;
    std::string iniPath;
    bool seen = false;
    QString file;   // the line naming the file the plugins come from
    QString other;  // the button that takes the other load order; empty when there is none
    bool fileSpansGroup = false;  // the file's line as wide as the plugins' group below it
};

PluginsShown ReadPlugins(const CAutoMergeDlg& dlg)
{
    const QDialog& window = QtWindow(dlg);
    const auto* other = window.findChild<QPushButton*>(QStringLiteral("IDC_OTHER_LOAD_ORDER"));
    const auto* group = window.findChild<QGroupBox*>(QStringLiteral("IDC_PLUGIN_COUNT"));
    const auto* file = window.findChild<QLineEdit*>(QStringLiteral("IDC_LOAD_ORDER_FILE"));
    return {group->title(),
            Window::ItemsOf(Window::ListIn(window, "IDC_PLUGIN_LIST")),
            dlg.m_arrPluginNames,
            dlg.m_strIniPath,
            true,
            file->text(),
            other->isHidden() ? QString() : other->text(),
            file->geometry().left() == group->geometry().left() && file->width() == group->width()};
}

// Reads the plugins dialog into `into` and clicks `button` ("IDC_MERGE_ALL" or "IDCANCEL"); with
// `switched`, first presses the button that takes the other load order and reads the dialog again into it.
ModalScript::Step AnswerPlugins(PluginsShown& into, const char* button, PluginsShown* switched = nullptr)
{
    return [&into, button, switched](QWidget* w) -> QString {
        auto* dlg = DialogOf<CAutoMergeDlg>(w);
        if (!dlg)
            return QStringLiteral("expected the plugins dialog, got %1 \"%2\"")
                .arg(w->metaObject()->className(), w->windowTitle());
        if (w->windowTitle() != QStringLiteral("Automatic List Merge"))
            return QStringLiteral("plugins dialog titled %1").arg(w->windowTitle());
        into = ReadPlugins(*dlg);
        if (switched) {
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("IDC_OTHER_LOAD_ORDER")), Qt::LeftButton);
            *switched = ReadPlugins(*dlg);
        }
        QTest::mouseClick(w->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        return {};
    };
}

// "Merge All Loaded Plugins" with the plugins confirmed, and the box that ends the run read.
QStringList ConfirmRun(Window& w, PluginsShown& plugins, SeenBox& box)
{
    ModalScript script;
    script.Then(AnswerPlugins(plugins, "IDC_MERGE_ALL")).ReadBox(box);
    return w.Click("IDC_MERGE_ALL", script);
}

// Watches the progress dialog every time the event loop runs (the run lets it
// repaint between plugins): each state it shows, in order. Each look takes
// longer than the dialog waits between repaints, as a slow display would, so
// that the dialog shows every plugin.
class ProgressWatch
{
public:
    struct Shown
    {
        QString text;
        int position;
        int maximum;
        bool operator==(const Shown&) const = default;
    };

    // `during` runs once, at the first sight of the dialog.
    explicit ProgressWatch(std::function<void(CProgressDlg&)> during = {}) : m_during(std::move(during))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Sample(); });
        m_timer.start();
    }

    std::vector<Shown> shown;
    // Whether, whenever the dialog was seen, it blocked every other window and had no close box.
    bool modalWithoutClose = true;

private:
    void Sample()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = DialogOf<CProgressDlg>(w);
            if (!dlg || !w->isVisible())
                continue;
            const auto* bar = w->findChild<QProgressBar*>(QStringLiteral("IDC_PROGRESS"));
            const Shown now{w->findChild<QLabel*>(QStringLiteral("IDC_PROGRESS_TEXT"))->text(), bar->value(),
                             bar->maximum()};
            modalWithoutClose = modalWithoutClose && QApplication::activeModalWidget() == w &&
                                !w->windowFlags().testFlag(Qt::WindowCloseButtonHint);
            if (shown.empty() || !(shown.back() == now))
                shown.push_back(now);
            QThread::msleep(CProgressDlg::kRepaintInterval + 5);
            if (m_during) {
                auto during = std::move(m_during);
                m_during = {};
                during(*dlg);
            }
        }
    }

    QTimer m_timer;
    std::function<void(CProgressDlg&)> m_during;
};

std::vector<ProgressWatch::Shown> Progress(std::initializer_list<const char*> names)
{
    std::vector<ProgressWatch::Shown> shown;
    for (const char* name : names)
        shown.push_back({QStringLiteral("Merging...") + QString::fromUtf8(name), static_cast<int>(shown.size()),
                         static_cast<int>(names.size())});
    return shown;
}

std::string WriteMaster(const TempDir& dir)
{
    return WritePlugin(dir, "master.esp", {MakeList("ex_loot", false, {{1, "a"}, {5, "b"}})});
}

// The master as the window had it before a run that must not change it.
struct MasterBefore
{
    MasterBefore(const Window& w, const std::string& path)
        : w(w), path(path), bytes(ReadBytes(path)), shown(MasterShown(w)), lists(w.dlg.m_pMasterLists.get())
    {
    }
    // The file byte for byte, the master side and the lists in memory are as they were.
    void Expect() const
    {
        QCOMPARE(ReadBytes(path), bytes);
        QCOMPARE(MasterShown(w), shown);
        QCOMPARE(w.dlg.m_pMasterLists.get(), lists);
    }

    const Window& w;
    std::string path;
    std::vector<std::uint8_t> bytes;
    SideShown shown;
    const CLeveledListArray* lists;
};

// An OpenMW installation of the test's own: the user's openmw.cfg and a data
// folder, and no global file.
class OpenMw
{
public:
    explicit OpenMw(const TempDir& dir) : m_dir(dir) {}

    std::vector<quenbrook::OpenMwPlaces> Places() const
    {
        quenbrook::OpenMwPlaces places;
        places.label = "OpenMW";
        places.globalFolder = m_dir.Path("etc/openmw");
        places.userConfigFolder = m_dir.Path("openmw-config");
        places.userConfigFile = m_dir.Path("openmw-config/openmw.cfg");
        places.userDataFolder = m_dir.Path("openmw-data");
        return {places};
    }
    // The user's openmw.cfg, its data folder quoted as the launcher writes it, then `lines`.
    std::string Config(const std::string& lines) const
    {
        return m_dir.Write("openmw-config/openmw.cfg", "data=\"" + m_dir.Path("mods") + "\"\n" + lines);
    }
    std::string Plugin(const std::string& name, std::vector<CLeveledList> lists) const
    {
        return WritePlugin(m_dir, "mods/" + name, std::move(lists));
    }

private:
    const TempDir& m_dir;
};

} // namespace

class MergeAllTest : public QObject
{
    Q_OBJECT

private slots:
    void withoutMasterSaysSo()
    {
        Window w;
        // The button stays disabled until a master is chosen; the command checks for itself too.
        QVERIFY(!w.Button("IDC_MERGE_ALL")->isEnabled());
        w.Button("IDC_MERGE_ALL")->setEnabled(true);
        SeenBox box;
        QCOMPARE(w.ClickReading("IDC_MERGE_ALL", box), QStringList());
        QCOMPARE(box.caption, QStringLiteral("Quenbrook"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.text, QStringLiteral("Please select a master leveled list file before attempting the automatic merge."));
        QVERIFY(!w.dlg.m_pMasterLists);
    }

    // The bundled example game, found through the prefix's registry.
    void mergesTheExampleGame()
    {
        Game game;
        fs::copy(QUENBROOK_EXAMPLES "/game", game.Folder(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const std::string master = game.dir.Path("Example Master.esp");
        fs::copy_file(QUENBROOK_EXAMPLES "/Example Master.esp", master);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        QCOMPARE(w.Choose("IDC_BROWSE_MERGE", Q(game.Data("Better Loot.esp"))), QStringList());
        const SideShown mergeBefore = MergeShown(w);
        const CLeveledListArray* mergeListsBefore = w.dlg.m_pMergeLists.get();

        // During the run, a click on the main window's "Close", given to the
        // window as the window system gives it, is not taken.
        bool clickedDuringRun = false;
        ProgressWatch watch([&](CProgressDlg&) {
            QPushButton* close = w.Button("IDCANCEL");
            QTest::mouseClick(w.win.windowHandle(), Qt::LeftButton, {}, close->mapTo(&w.win, close->rect().center()));
            clickedDuringRun = true;
        });
        PluginsShown plugins;
        SeenBox box;
        SideShown duringBox;
        ModalScript script;
        script.Then(AnswerPlugins(plugins, "IDC_MERGE_ALL")).Then([&](QWidget* shown) {
            duringBox = MasterShown(w);
            return ModalScript::ReadAndClose(shown, box);
        });
        QCOMPARE(w.Click("IDC_MERGE_ALL", script), QStringList());

        QCOMPARE(plugins.title, QStringLiteral("2 plugins currently used"));
        QCOMPARE(plugins.items, (QStringList{"Better Loot.esp", "Wild Creatures.esp"}));
        QCOMPARE(plugins.iniPath, game.Folder() + "/Morrowind.ini");
        QCOMPARE(watch.shown, Progress({"Better Loot.esp", "Wild Creatures.esp"}));
        QVERIFY(watch.modalWithoutClose);
        QVERIFY(clickedDuringRun);
        QVERIFY(w.win.isVisible());
        QCOMPARE(box.caption, QStringLiteral("Quenbrook"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.text, DoneMessage(2, 2));
        const QStringList merged{"ex_cave_dwellers", "ex_creatures_wild", "ex_loot_common", "ex_random_weapons"};
        // The lists were read back before the box; the count shows only after it.
        QCOMPARE(duringBox, (SideShown{"Example Master.esp", merged, "2 Leveled Lists"}));
        QCOMPARE(MasterShown(w), (SideShown{"Example Master.esp", merged, "4 Leveled Lists"}));
        QCOMPARE(ReadLists(master).GetCount(), 4);
        QCOMPARE(Render(*w.dlg.m_pMasterLists->FindList("ex_loot_common", false)),
                 std::string("1 gold_001, 1 misc_com_bottle_01, 2 misc_ex_coin_purse, 3 misc_de_pot_redware_01, "
                             "5 ingred_bread_01, 10 p_restore_health_s"));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!QApplication::activeModalWidget());

        // The plugin side shows the file it showed and still holds its lists:
        // its details and a following "Merge!" are that file's, not the last
        // plugin's of the run.
        QCOMPARE(MergeShown(w), mergeBefore);
        QCOMPARE(w.dlg.m_pMergeLists.get(), mergeListsBefore);
        const QStringList items = w.Items("IDC_MERGE_LISTS");
        SeenBox details;
        ModalScript read;
        read.ReadBox(details);
        QCOMPARE(w.DoubleClick("IDC_MERGE_LISTS", static_cast<int>(items.indexOf("ex_loot_common")), read), QStringList());
        QCOMPARE(details.text, Q(ListDetailsText(*ReadLists(game.Data("Better Loot.esp")).FindList("ex_loot_common", false))));
        SeenBox mergeBox;
        QCOMPARE(w.ClickReading("IDC_MERGE", mergeBox), QStringList());
        QCOMPARE(mergeBox.text, QStringLiteral("Merge successful!\n\n2 Lists Merged\n0 Lists Added"));
    }

    void cancelChangesNothing()
    {
        Game game;
        game.Loads({"a.esp"});
        game.Plugin("a.esp", {MakeList("new", false, {{1, "x"}})});
        const std::string master = WriteMaster(game.dir);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        const MasterBefore before(w, master);
        ProgressWatch watch;
        PluginsShown plugins;
        ModalScript script;
        script.Then(AnswerPlugins(plugins, "IDCANCEL"));
        QCOMPARE(w.Click("IDC_MERGE_ALL", script), QStringList());
        QCOMPARE(plugins.title, QStringLiteral("1 plugins currently used"));
        QVERIFY(watch.shown.empty());
        before.Expect();
        QVERIFY(!w.dlg.m_pMergeLists);
    }

    // The list box sorts; the run follows the INI file, duplicates included:
    // the first plugin to bring a list adds it, later ones merge into it.
    void runFollowsTheIniOrder()
    {
        Game game;
        game.Loads({"Zeta.esp", "alpha.esp", "Zeta.esp"});
        CLeveledList zetaShared = MakeList("shared", false, {{1, "z"}});
        zetaShared.m_nChanceNone = 10;
        CLeveledList alphaShared = MakeList("shared", false, {{2, "a"}});
        alphaShared.m_nChanceNone = 50;
        game.Plugin("Zeta.esp", {zetaShared, MakeList("ex_loot", false, {{3, "c"}})});
        game.Plugin("alpha.esp", {alphaShared, MakeList("alpha_only", true, {{1, "rat"}})});
        const std::string master = WriteMaster(game.dir);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        ProgressWatch watch;
        PluginsShown plugins;
        SeenBox box;
        QCOMPARE(ConfirmRun(w, plugins, box), QStringList());

        QCOMPARE(plugins.items, (QStringList{"alpha.esp", "Zeta.esp", "Zeta.esp"}));
        QCOMPARE(plugins.names, (std::vector<std::string>{"Zeta.esp", "alpha.esp", "Zeta.esp"}));
        QCOMPARE(plugins.title, QStringLiteral("3 plugins currently used"));
        QCOMPARE(watch.shown, Progress({"Zeta.esp", "alpha.esp", "Zeta.esp"}));
        QCOMPARE(box.text, DoneMessage(3, 2));
        const CLeveledListArray written = ReadLists(master);
        QCOMPARE(written.GetCount(), 3);
        QCOMPARE(written.FindList("shared", false)->m_nChanceNone, 10);
        QCOMPARE(Render(*written.FindList("shared", false)), std::string("1 z, 2 a"));
        QCOMPARE(Render(*written.FindList("ex_loot", false)), std::string("1 a, 3 c, 5 b"));
    }

    // Lists that outgrow 64 KiB as the plugins are merged, one plugin's own
    // already larger, are written and read back whole.
    void listsOutgrowing64KiBAreMergedWhole()
    {
        Game game;
        std::vector<std::string> names;
        for (int plugin = 0; plugin < kGrowingPlugins; ++plugin) {
            names.push_back(GrowingPluginName(plugin));
            game.Plugin(names.back(), GrowingLists(plugin));
        }
        game.Loads(names);
        const std::string master = WriteMaster(game.dir);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        PluginsShown plugins;
        SeenBox box;
        QCOMPARE(ConfirmRun(w, plugins, box), QStringList());

        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.text, DoneMessage(kGrowingPlugins, 2));
        QCOMPARE(MasterShown(w), (SideShown{"master.esp", {"ex_loot", "shared_creatures", "shared_items"}, "3 Leveled Lists"}));
        const CLeveledListArray written = ReadLists(master);
        QCOMPARE(written.GetCount(), 3);
        for (bool creature : {false, true}) {
            const CLeveledList* list = written.FindList(creature ? "shared_creatures" : "shared_items", creature);
            QVERIFY(list);
            QVERIFY(ListRecord(*list).size() > 4 * 65536);
            QCOMPARE(GrowingMergeFaults(*list), std::string());
            QCOMPARE(Render(*w.dlg.m_pMasterLists->FindList(list->m_strName, creature)), Render(*list));
        }
    }

    // Names are the INI file's Windows-1252 bytes, shown decoded and found
    // under the UTF-8 spelling Wine gives them on disk.
    void highBytesAreShownDecoded()
    {
        Game game;
        game.Loads({"Caf\xE9.esp"});
        game.Plugin("Caf\xC3\xA9.esp", {MakeList("new", false, {{1, "x"}})});
        const std::string master = WriteMaster(game.dir);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        ProgressWatch watch;
        PluginsShown plugins;
        SeenBox box;
        QCOMPARE(ConfirmRun(w, plugins, box), QStringList());
        QCOMPARE(plugins.items, QStringList{QStringLiteral("Caf\u00E9.esp")});
        QCOMPARE(plugins.names, std::vector<std::string>{"Caf\xE9.esp"});
        QCOMPARE(watch.shown, Progress({"Caf\u00E9.esp"}));
        QCOMPARE(box.text, DoneMessage(1, 1));
    }

    // A plugin that cannot be read stops the run: nothing later is read, the
    // master file and the master side stay as they were, and so do the lists in
    // memory, so that the next run counts what it adds honestly. The error is
    // the stop box's whole text, and OK all it offers.
    void missingPluginStopsTheRun()
    {
        Game game;
        game.Loads({"first.esp", "missing.esp", "last.esp"});
        game.Plugin("first.esp", {MakeList("from_first", false, {{1, "x"}}), MakeList("ex_loot", false, {{2, "f"}})});
        game.Plugin("last.esp", {MakeList("from_last", false, {{1, "y"}})});
        const std::string master = WriteMaster(game.dir);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        const MasterBefore before(w, master);
        ProgressWatch watch;
        PluginsShown plugins;
        SeenBox box;
        QCOMPARE(ConfirmRun(w, plugins, box), QStringList());

        QCOMPARE(box.caption, QStringLiteral("Quenbrook"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, Q(game.Data("missing.esp") + " was not found."));
        QCOMPARE(box.buttons, QMessageBox::Ok);
        QCOMPARE(watch.shown, (std::vector<ProgressWatch::Shown>{{"Merging...first.esp", 0, 3}, {"Merging...missing.esp", 1, 3}}));
        before.Expect();
        QCOMPARE(Render(*before.lists->FindList("ex_loot", false)), std::string("1 a, 5 b"));
        QCOMPARE(before.lists->GetCount(), 1);
        QVERIFY(!QApplication::overrideCursor());
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!DialogOf<CProgressDlg>(top));

        game.Plugin("missing.esp", {});
        QCOMPARE(ConfirmRun(w, plugins, box), QStringList());
        QCOMPARE(box.text, DoneMessage(3, 2));
        QCOMPARE(Render(*ReadLists(master).FindList("ex_loot", false)), std::string("1 a, 2 f, 5 b"));
    }

    // No plugin: nothing is read, and the master file is still rewritten from
    // the master lists (records of other kinds go) and read back.
    // Another program's master written since the window read it stays: no
    // plugin is read and nothing is written.
    void masterChangedSinceReadIsNotOverwritten()
    {
        Game game;
        game.Loads({"first.esp"});
        game.Plugin("first.esp", {MakeList("from_first", false, {{1, "x"}})});
        const std::string master = WriteMaster(game.dir);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        const MasterBefore before(w, master);
        const std::string theirs = WritePlugin(game.dir, "theirs.esp", {MakeList("theirs", false, {{1, "t"}})});
        std::filesystem::rename(theirs, master);
        const auto bytes = ReadBytes(master);
        ProgressWatch watch;
        PluginsShown plugins;
        SeenBox box;
        QCOMPARE(ConfirmRun(w, plugins, box), QStringList());

        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, Q(master + " was changed by another program since it was read; choose it again to merge "
                                      "into it."));
        QVERIFY(watch.shown.empty());
        QCOMPARE(ReadBytes(master), bytes);
        QCOMPARE(w.dlg.m_pMasterLists.get(), before.lists);
    }

    void noPluginLoaded()
    {
        Game game;
        game.Loads({});
        PluginBytes bytes;
        bytes.Tag("TES3").U32(0).U32(0).U32(0);
        bytes.Tag("BOOK").U32(13).U32(0).U32(0).Sub("NAME", 5).Text("book");
        bytes.Append(ListRecordBytes("LEVI", "ex_loot", 0, 0, {{1, "a"}}));
        const std::string master = game.dir.Write("master.esp", bytes.bytes());
        const std::string plugin = WritePlugin(game.dir, "plugin.esp", {MakeList("other", false)});
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        QCOMPARE(w.Choose("IDC_BROWSE_MERGE", Q(plugin)), QStringList());
        const CLeveledListArray* mergeLists = w.dlg.m_pMergeLists.get();
        PluginsShown plugins;
        SeenBox box;
        QCOMPARE(ConfirmRun(w, plugins, box), QStringList());
        QCOMPARE(plugins.title, QStringLiteral("0 plugins currently used"));
        QVERIFY(plugins.items.isEmpty());
        QCOMPARE(box.text, DoneMessage(0, 0));
        QCOMPARE(w.dlg.m_pMergeLists.get(), mergeLists);
        const std::string expected = WritePlugin(game.dir, "expected.esp", {MakeList("ex_loot", false, {{1, "a"}})});
        QCOMPARE(ReadBytes(master), ReadBytes(expected));
    }

    // A master made with "Create New" takes every plugin's lists, and the run
    // clears the mark.
    void createdMasterIsFilled()
    {
        Game game;
        game.Loads({"p.esp"});
        game.Plugin("p.esp", {MakeList("one", false, {{1, "x"}}), MakeList("two", true, {{1, "y"}})});
        Window w;
        QCOMPARE(w.Choose("IDC_CREATE_NEW", Q(game.dir.Path("new.esp"))), QStringList());
        QVERIFY(w.dlg.m_bNewMaster);
        PluginsShown plugins;
        SeenBox box;
        QCOMPARE(ConfirmRun(w, plugins, box), QStringList());
        QCOMPARE(box.text, DoneMessage(1, 2));
        QVERIFY(!w.dlg.m_bNewMaster);
        QCOMPARE(MasterShown(w), (SideShown{"new.esp", {"one", "two"}, "2 Leveled Lists"}));
    }

    // No game where the installers record it: the box names what was looked
    // at, and the user chooses the game folder or its INI file, or neither.
    void gameNotFound_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("game folder") << "folder";
        QTest::newRow("its INI file") << "ini";
        QTest::newRow("nothing") << "";
    }
    void gameNotFound()
    {
        QFETCH(QString, choice);
        TempDir dir;
        fs::create_directories(dir.Path("empty-prefix"));
        PrefixVariable prefix(dir.Path("empty-prefix"));
        // Another case on disk than the usual one, as a game copied from Windows may have.
        dir.Write("Morrowind/morrowind.ini", "[Game Files]\nGameFile0=Morrowind.esm\nGameFile1=p.esp\n");
        WritePlugin(dir, "Morrowind/data files/p.esp", {MakeList("new", false, {{1, "x"}})});
        const std::string master = WriteMaster(dir);
        const auto bytes = ReadBytes(master);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());

        SeenBox told;
        PluginsShown plugins;
        SeenBox done;
        ModalScript script;
        script.ReadBox(told);
        if (choice == "folder")
            script.ChooseFile(Q(dir.Path("Morrowind")));
        else if (choice == "ini")
            script.ChooseFile(Q(dir.Path("Morrowind/morrowind.ini")));
        else
            script.CancelFileDialog();
        script.Then(AnswerPlugins(plugins, choice.isEmpty() ? "IDCANCEL" : "IDC_MERGE_ALL"));
        if (!choice.isEmpty())
            script.ReadBox(done);
        QCOMPARE(w.Click("IDC_MERGE_ALL", script), QStringList());

        QCOMPARE(told.caption, QStringLiteral("Quenbrook"));
        QCOMPARE(told.icon, QMessageBox::Warning);
        QVERIFY2(told.text.startsWith(QStringLiteral("The Morrowind installation was not found. Looked at:\n")),
                 qPrintable(told.text));
        QVERIFY2(told.text.contains(Q(dir.Path("empty-prefix/system.reg"))), qPrintable(told.text));
        if (choice.isEmpty()) {
            QCOMPARE(plugins.title, QStringLiteral("0 plugins currently used"));
            QVERIFY(plugins.items.isEmpty());
            QVERIFY(plugins.iniPath.empty());
            QCOMPARE(ReadBytes(master), bytes);
        } else {
            QCOMPARE(plugins.iniPath, dir.Path("Morrowind/morrowind.ini"));
            QCOMPARE(plugins.items, QStringList{"p.esp"});
            QCOMPARE(done.text, DoneMessage(1, 1));
            QCOMPARE(ReadLists(master).GetCount(), 2);
        }
    }

    // The game chosen by hand is used again without asking for the rest of the
    // window's run, as long as its INI file is there; then the file dialog
    // opens where it was left. A new window asks again.
    void gameChosenByHandIsKeptForTheRun()
    {
        TempDir dir;
        fs::create_directories(dir.Path("empty-prefix"));
        PrefixVariable prefix(dir.Path("empty-prefix"));
        dir.Write("Morrowind/Morrowind.ini", "[Game Files]\nGameFile1=p.esp\n");
        WritePlugin(dir, "Morrowind/Data Files/p.esp", {MakeList("new", false, {{1, "x"}})});
        const std::string master = WriteMaster(dir);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        SeenBox told;
        PluginsShown plugins;
        SeenBox done;
        ModalScript first;
        first.ReadBox(told).ChooseFile(Q(dir.Path("Morrowind"))).Then(AnswerPlugins(plugins, "IDC_MERGE_ALL")).ReadBox(done);
        QCOMPARE(w.Click("IDC_MERGE_ALL", first), QStringList());
        QVERIFY(told.seen);

        PluginsShown again;
        QCOMPARE(ConfirmRun(w, again, done), QStringList());
        QCOMPARE(again.iniPath, dir.Path("Morrowind/Morrowind.ini"));
        QCOMPARE(again.items, QStringList{"p.esp"});
        QCOMPARE(done.text, DoneMessage(1, 0));

        // Told again that nothing was found, the file dialog opening in `folder`,
        // and nothing chosen.
        const auto asksAgain = [&told](Window& window, const QString& folder) {
            SeenBox toldAgain;
            QString opened;
            PluginsShown none;
            ModalScript asked;
            asked.ReadBox(toldAgain).ReadFolder(opened).Then(AnswerPlugins(none, "IDCANCEL"));
            QCOMPARE(window.Click("IDC_MERGE_ALL", asked), QStringList());
            QCOMPARE(toldAgain.text, told.text);
            QCOMPARE(opened, folder);
        };
        {
            Window next;
            QCOMPARE(next.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
            asksAgain(next, QDir::currentPath());
        }
        fs::remove(dir.Path("Morrowind/Morrowind.ini"));
        asksAgain(w, Q(dir.path()));
    }

    // A chosen folder that holds no game: reading its INI file fails, which is
    // said, and nothing can be merged but the empty list.
    void chosenFolderWithoutGame()
    {
        TempDir dir;
        fs::create_directories(dir.Path("empty-prefix"));
        fs::create_directories(dir.Path("elsewhere"));
        PrefixVariable prefix(dir.Path("empty-prefix"));
        const std::string master = WriteMaster(dir);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        SeenBox told;
        SeenBox failed;
        PluginsShown plugins;
        ModalScript script;
        script.ReadBox(told).ChooseFile(Q(dir.Path("elsewhere"))).ReadBox(failed);
        script.Then(AnswerPlugins(plugins, "IDCANCEL"));
        QCOMPARE(w.Click("IDC_MERGE_ALL", script), QStringList());
        QCOMPARE(failed.icon, QMessageBox::Critical);
        QCOMPARE(failed.text, Q(dir.Path("elsewhere/Morrowind.ini") + " was not found."));
        QCOMPARE(plugins.title, QStringLiteral("0 plugins currently used"));
    }

    // Only OpenMW's load order is found: its plugins (masters left out), the
    // file they come from, and no choice. Names are file names, UTF-8; the
    // lists' names and ids show in the load order's encoding from then on, for
    // the rest of the window's run; a new window starts in Windows-1252.
    void mergesOpenMwsLoadOrder()
    {
        TempDir dir;
        fs::create_directories(dir.Path("empty-prefix"));
        PrefixVariable prefix(dir.Path("empty-prefix"));
        OpenMw openmw(dir);
        const std::string cfg = openmw.Config(
            "content=Morrowind.esm\ncontent=Extra.omwaddon\ncontent=Caf\xC3\xA9.esp\nencoding=win1251\n");
        openmw.Plugin("Caf\xC3\xA9.esp", {MakeList("\xC0\xE1", false, {{1, "\xE2"}})});
        openmw.Plugin("Extra.omwaddon", {MakeList("ex_loot", false, {{3, "c"}})});
        const std::string master = WriteMaster(dir);
        {
            Window w;
            w.dlg.m_openMwPlaces = openmw.Places();
            QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
            QCOMPARE(w.Items("IDC_MASTER_LISTS"), QStringList{"ex_loot"});
            ProgressWatch watch;
            PluginsShown plugins;
            SeenBox box;
            QCOMPARE(ConfirmRun(w, plugins, box), QStringList());

            QCOMPARE(plugins.file, Q(cfg));
            QVERIFY(plugins.other.isEmpty());
            QVERIFY(plugins.fileSpansGroup);
            QVERIFY(plugins.iniPath.empty());
            QCOMPARE(plugins.title, QStringLiteral("2 plugins currently used"));
            QCOMPARE(plugins.items, (QStringList{QStringLiteral("Caf\u00E9.esp"), "Extra.omwaddon"}));
            QCOMPARE(plugins.names, (std::vector<std::string>{"Extra.omwaddon", "Caf\xC3\xA9.esp"}));
            QCOMPARE(watch.shown, Progress({"Extra.omwaddon", "Caf\u00E9.esp"}));
            QCOMPARE(box.text, DoneMessage(2, 1));
            QCOMPARE(w.Items("IDC_MASTER_LISTS"), (QStringList{"ex_loot", QStringLiteral("\u0410\u0431")}));
            QCOMPARE(Render(*ReadLists(master).FindList("ex_loot", false)), std::string("1 a, 3 c, 5 b"));

            SeenBox details;
            ModalScript read;
            read.ReadBox(details);
            QCOMPARE(w.DoubleClick("IDC_MASTER_LISTS", 1, read), QStringList());
            QVERIFY2(details.text.contains(QStringLiteral("\u0410\u0431")) && details.text.contains(QStringLiteral("\u0432")),
                     qPrintable(details.text));
            QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
            QCOMPARE(w.Items("IDC_MASTER_LISTS"), (QStringList{"ex_loot", QStringLiteral("\u0410\u0431")}));
        }
        Window next;
        QCOMPARE(next.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        QCOMPARE(next.Items("IDC_MASTER_LISTS"), (QStringList{"ex_loot", QStringLiteral("\u00C0\u00E1")}));
    }

    // Both load orders are found: OpenMW's is shown first, and the button takes
    // the game's. The one merged is shown first the next time in the window's
    // run; one looked at and cancelled is not kept. A new window shows OpenMW's
    // first again.
    void choosesBetweenTwoLoadOrders()
    {
        Game game;
        game.Loads({"mw.esp"});
        game.Plugin("mw.esp", {MakeList("from_morrowind", false, {{1, "m"}})});
        OpenMw openmw(game.dir);
        const std::string cfg = openmw.Config("content=omw.esp\n");
        openmw.Plugin("omw.esp", {MakeList("from_openmw", false, {{1, "o"}})});
        const std::string master = WriteMaster(game.dir);
        const QString ini = Q(game.Folder() + "/Morrowind.ini");
        Window w;
        w.dlg.m_openMwPlaces = openmw.Places();
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());

        PluginsShown first, switched;
        SeenBox box;
        ModalScript script;
        script.Then(AnswerPlugins(first, "IDC_MERGE_ALL", &switched)).ReadBox(box);
        QCOMPARE(w.Click("IDC_MERGE_ALL", script), QStringList());
        QCOMPARE(first.file, Q(cfg));
        QCOMPARE(first.items, QStringList{"omw.esp"});
        QCOMPARE(first.other, QStringLiteral("Use Morrowind.ini"));
        QVERIFY(!first.fileSpansGroup);
        QCOMPARE(switched.file, ini);
        QCOMPARE(Q(switched.iniPath), ini);
        QCOMPARE(switched.items, QStringList{"mw.esp"});
        QCOMPARE(switched.other, QStringLiteral("Use openmw.cfg"));
        QCOMPARE(box.text, DoneMessage(1, 1));
        QVERIFY(ReadLists(master).FindList("from_morrowind", false));
        QVERIFY(!ReadLists(master).FindList("from_openmw", false));

        PluginsShown second, secondSwitched;
        ModalScript cancel;
        cancel.Then(AnswerPlugins(second, "IDCANCEL", &secondSwitched));
        QCOMPARE(w.Click("IDC_MERGE_ALL", cancel), QStringList());
        QCOMPARE(second.file, ini);
        QCOMPARE(secondSwitched.file, Q(cfg));

        PluginsShown third;
        QCOMPARE(ConfirmRun(w, third, box), QStringList());
        QCOMPARE(third.file, ini);
        QCOMPARE(box.text, DoneMessage(1, 0));

        Window next;
        next.dlg.m_openMwPlaces = openmw.Places();
        QCOMPARE(next.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        PluginsShown fresh;
        ModalScript look;
        look.Then(AnswerPlugins(fresh, "IDCANCEL"));
        QCOMPARE(next.Click("IDC_MERGE_ALL", look), QStringList());
        QCOMPARE(fresh.file, Q(cfg));
        QCOMPARE(fresh.other, QStringLiteral("Use Morrowind.ini"));
    }

    // Nothing found: the box says where both were looked for, and an openmw.cfg
    // chosen by hand is read as the user's.
    void openMwConfigChosenByHand()
    {
        TempDir dir;
        fs::create_directories(dir.Path("empty-prefix"));
        PrefixVariable prefix(dir.Path("empty-prefix"));
        const std::string cfg = dir.Write("profiles/main/openmw.cfg", "data=../../mods\ncontent=p.esp\n");
        WritePlugin(dir, "mods/p.esp", {MakeList("from_profile", false, {{1, "x"}})});
        const std::string master = WriteMaster(dir);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        SeenBox told, done;
        PluginsShown plugins;
        ModalScript script;
        script.ReadBox(told).ChooseFile(Q(cfg)).Then(AnswerPlugins(plugins, "IDC_MERGE_ALL")).ReadBox(done);
        QCOMPARE(w.Click("IDC_MERGE_ALL", script), QStringList());
        QVERIFY2(told.text.contains(QStringLiteral("\n\nNo OpenMW load order was found.")), qPrintable(told.text));
        QVERIFY2(told.text.endsWith(QStringLiteral("Choose the game's folder, its Morrowind.ini file, or an openmw.cfg, "
                                                   "in the next window.")),
                 qPrintable(told.text));
        QCOMPARE(plugins.file, Q(cfg));
        QCOMPARE(plugins.items, QStringList{"p.esp"});
        QCOMPARE(done.text, DoneMessage(1, 1));
    }
};

QUENBROOK_GUI_TEST_MAIN(MergeAllTest)
#include "MergeAllTest.moc"
