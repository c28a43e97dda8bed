// The window's commands driven as a user drives them: real clicks, the real
// file dialogs given a path, the message boxes read and closed.

#include "platform/FileError.h"
#include "tests/gui/GuiTestMain.h"
#include "tests/gui/PluginFiles.h"
#include "tests/gui/Window.h"
#include "tests/ListHelpers.h"
#include "tests/PluginBytes.h"

#include <QFileInfo>
#include <QGroupBox>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quenbrook;

namespace {

// Decodes the bytes as UTF-8. That suits the paths made here, but not list names holding
// Windows-1252 bytes, so the test of high bytes spells out its expected text instead.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The example pair: merging the plugin into the master merges one list and adds one.
std::string WriteMaster(const TempDir& dir, const std::string& name = "master.esp")
{
    // `ex_loot` is also in the plugin, where it brings a level 3 entry that belongs between these
    // two. `ex_beasts` is in the master alone and must come through a merge untouched. The tests
    // rely on exactly two lists here.
    return WritePlugin(dir, name, {MakeList("ex_loot", false, {{1, "a"}, {5, "b"}}), MakeList("ex_beasts", true, {{1, "rat"}})});
}
std::string WriteMergePlugin(const TempDir& dir)
{
    // One list shares its name and kind with a master list and one does not, so a first merge
    // counts 1 merged and 1 added. A second merge into the same master finds both there and counts
    // 2 and 0.
    return WritePlugin(dir, "plugin.esp", {MakeList("ex_loot", false, {{3, "c"}}), MakeList("ex_new", false, {{1, "d"}})});
}

// The full text of the box after a merge, with the merged count before the added one. The wording
// does not bend with the number: one of each still reads "1 Lists Merged" and "1 Lists Added".
QString MergeMessage(int merged, int added)
{
    return QStringLiteral("Merge successful!\n\n%1 Lists Merged\n%2 Lists Added").arg(merged).arg(added);
}

// Sets the access and modification times to one fixed second in the past, so that a later write
// shows up as a newer time without the test having to wait for the clock to move on.
void MakeOld(const std::string& path)
{
    struct timespec times[2] = {{946684800, 0}, {946684800, 0}};
    // A failed QCOMPARE returns from the function it stands in. Here that is this helper, so the
    // calling test is marked as failed but goes on with its next line.
    QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}
// The modification time in whole seconds. The fraction can be dropped because the result is
// compared with the far older time `MakeOld` sets, not with another recent write.
time_t WriteTime(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim.tv_sec;
}

// File access of this thread as an ordinary user, so that file permissions
// hold when the tests run as root.
class OrdinaryUserFileAccess
{
public:
    // Hands `paths` to the ordinary user, then makes this thread's file accesses count as that
    // user's until the object is destroyed. The window's code runs on the same thread, so a click
    // made during the object's life meets the permissions set by the test.
    explicit OrdinaryUserFileAccess(const std::vector<std::string>& paths)
    {
        // Without root, permissions already hold and ownership could not be given away. Nothing is
        // changed then, and `m_changed` stays false so that the destructor leaves the ids alone
        // too.
        if (::geteuid() != 0)
            return;
        // The handing over must come before `setfsuid`: once the file system user id is no longer
        // 0, the thread loses the right to change owners. A failure is only warned about, and the
        // test goes on.
        for (const std::string& path : paths)
            if (::chown(path.c_str(), kNobody, kNobody) != 0)
                qWarning("cannot hand %s over", path.c_str());
        ::setfsuid(kNobody);
        ::setfsgid(kNobody);
        m_changed = true;
    }
    // Root's file access comes back at the end of the scope. Tests close that scope before they
    // restore permissions with `chmod`, which only a file's owner or root may do.
    ~OrdinaryUserFileAccess()
    {
        if (m_changed) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }

private:
    static constexpr uid_t kNobody = 65534;
    bool m_changed = false;
};

// Chooses the master, then the plugin. `Choose` returns the problems it met, so an empty list
// means success; if the master fails, the plugin is not tried. Callers wrap this in QVERIFY, as
// the result is only a yes or no.
bool ChooseBoth(Window& w, const std::string& master, const std::string& plugin)
{
    return w.Choose("IDC_BROWSE_MASTER", Q(master)).isEmpty() && w.Choose("IDC_BROWSE_MERGE", Q(plugin)).isEmpty();
}

// What differs between the window's two halves: the names of its controls, the function that reads
// its display, and pointers to the dialog's members. A test picks one of the two constants and
// runs the same body for either half, as in `w.dlg.*side.path`.
struct Side
{
    const char* browse;
    const char* listBox;
    const char* fileName;
    SideShown (*shown)(const Window&);
    std::string CMergeDlg::*path;
    // Points at the owning pointer, not at the array, because choosing a file may replace the
    // array. The pointer is null until a master or plugin has been chosen, so tests choose a file
    // before they look through it.
    std::unique_ptr<CLeveledListArray> CMergeDlg::*lists;
};
const Side kMaster{"IDC_BROWSE_MASTER", "IDC_MASTER_LISTS", "IDC_MASTER_FILE", MasterShown, &CMergeDlg::m_strMasterPath,
                   &CMergeDlg::m_pMasterLists};
const Side kMerge{"IDC_BROWSE_MERGE", "IDC_MERGE_LISTS", "IDC_MERGE_FILE", MergeShown, &CMergeDlg::m_strMergePath,
                  &CMergeDlg::m_pMergeLists};

// Gives a test one row for each half. The test must fetch the column as `QFETCH(bool, master)` and
// select `kMaster` or `kMerge` by it.
void AddSideColumn()
{
    QTest::addColumn<bool>("master");
    QTest::newRow("master side") << true;
    QTest::newRow("merge side") << false;
}

// How a file reaches a side.
enum class Choice { Browse, Drop, DropTwo };

// The master side as the window's states describe it.
enum class MasterState { Opened, Read, Created, Written };

// Checks what the master half shows together with the flags behind it. `Read` and `Written` are
// checked alike; the two names only tell the reader how the state was reached. As in any helper, a
// failed check ends this function and not the calling test.
void ExpectMasterState(const Window& w, MasterState state, const QString& file, const QStringList& items)
{
    // As opened, the file name must be empty whatever the caller passes in `file`, which is why
    // callers give `{}` there.
    const bool opened = state == MasterState::Opened;
    QCOMPARE(w.EditText("IDC_MASTER_FILE"), opened ? QString() : file);
    QCOMPARE(w.Items("IDC_MASTER_LISTS"), items);
    // The count stays empty for a window just opened, where the array does not exist and must not
    // be followed. A created master must say 0 outright; otherwise the number comes from the
    // array, so two lists give "2 Leveled Lists".
    QString count;
    if (state == MasterState::Created)
        count = QStringLiteral("0 Leveled Lists");
    else if (!opened)
        count = QStringLiteral("%1 Leveled Lists").arg(w.dlg.m_pMasterLists->GetCount());
    QCOMPARE(w.StaticText("IDC_MASTER_COUNT"), count);
    // A created master enables the automatic merge just as one read from disk does; only the
    // absence of a master disables it.
    QCOMPARE(w.Button("IDC_MERGE_ALL")->isEnabled(), !opened);
    // The flag holds from creation until the first successful merge. After that the master counts
    // as an ordinary one, which `Written` checks by expecting false.
    QCOMPARE(w.dlg.m_bNewMaster, state == MasterState::Created);
}

} // namespace

// Each test makes its own folder and window, so no state passes from one to the next. `Choose`,
// `Click`, `Drop` and `DoubleClick` return the problems met while the scripted dialogs and boxes
// were handled, and comparing with an empty `QStringList` demands that the script fitted what
// appeared. Qt Test runs a slot once for each row made by the slot of the same name ending in
// `_data`.
class CommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // ---- Browse

    void browseListsNamesInOrder_data() { AddSideColumn(); }
    void browseListsNamesInOrder()
    {
        QFETCH(bool, master);
        const Side& side = master ? kMaster : kMerge;
        TempDir dir;
        // The file order differs from the order expected on screen, and item and creature lists
        // are mixed, so the display must be sorted by name alone, with neither file order nor kind
        // showing through.
        const std::string path = WritePlugin(dir, "some.esp",
            {MakeList("zeta", false), MakeList("Alpha", false), MakeList("beta", true), MakeList("alpha", true)});
        Window w;
        QCOMPARE(w.Choose(side.browse, Q(path)), QStringList());
        QCOMPARE(side.shown(w), (SideShown{"some.esp", {"Alpha", "alpha", "beta", "zeta"}, "4 Leveled Lists"}));
        QCOMPARE(w.dlg.*side.path, path);
        // The name is shown; the full path is its tooltip.
        QCOMPARE(w.win.findChild<QWidget*>(QLatin1String(side.fileName))->toolTip(), Q(path));
        QCOMPARE((w.dlg.*side.lists)->GetCount(), 4);
        // Only the master side enables the automatic merge.
        QCOMPARE(w.Button("IDC_MERGE_ALL")->isEnabled(), master);
        QVERIFY(!w.dlg.m_bNewMaster);
        // No wait cursor may be left over once the file is read; an override cursor stays on the
        // whole application until it is taken off again.
        QVERIFY(!QApplication::overrideCursor());
    }

    void browseCountWording_data()
    {
        QTest::addColumn<int>("lists");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("count");
        QTest::newRow("none") << 0 << QStringList{"No leveled lists found"} << "0 Leveled Lists";
        QTest::newRow("one") << 1 << QStringList{"list_0"} << "1 Leveled Lists";
        // The -1 is a marker for the test body, not a number of lists. Such a file is accepted
        // without an error box and shown just like a plugin that has no lists.
        QTest::newRow("not a plugin") << -1 << QStringList{"No leveled lists found"} << "0 Leveled Lists";
    }
    void browseCountWording()
    {
        QFETCH(int, lists);
        QFETCH(QStringList, items);
        QFETCH(QString, count);
        TempDir dir;
        std::string path;
        // Writes plain text under a plugin's extension, so it is the content and not the name that
        // holds no lists.
        if (lists < 0) {
            path = dir.Write("notes.esp", "just some text, no records");
        } else {
            std::vector<CLeveledList> made;
            for (int i = 0; i < lists; ++i)
                made.push_back(MakeList("list_" + std::to_string(i), false));
            path = WritePlugin(dir, "p.esp", made);
        }
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MERGE", Q(path)), QStringList());
        QCOMPARE(w.Items("IDC_MERGE_LISTS"), items);
        QCOMPARE(w.StaticText("IDC_MERGE_COUNT"), count);
    }

    // The second choice must replace the first, not add to it: the display, the count of 1 and the
    // failed search for "one" together show that nothing of the first file is left on screen or in
    // memory.
    void browseAgainReplacesTheSide()
    {
        TempDir dir;
        const std::string first = WritePlugin(dir, "first.esp", {MakeList("one", false), MakeList("two", false)});
        const std::string second = WritePlugin(dir, "second.esp", {MakeList("three", true)});
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(first)), QStringList());
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(second)), QStringList());
        QCOMPARE(MasterShown(w), (SideShown{"second.esp", {"three"}, "1 Leveled Lists"}));
        QCOMPARE(w.dlg.m_pMasterLists->GetCount(), 1);
        QVERIFY(!w.dlg.m_pMasterLists->FindListByName("one"));
    }

    void cancelledDialogChangesNothing_data() { AddSideColumn(); }
    void cancelledDialogChangesNothing()
    {
        QFETCH(bool, master);
        const Side& side = master ? kMaster : kMerge;
        TempDir dir;
        const std::string path = WriteMaster(dir);
        Window w;
        // A file is chosen first so that there is something to lose; cancelling in an empty window
        // would prove little.
        QCOMPARE(w.Choose(side.browse, Q(path)), QStringList());
        const SideShown before = side.shown(w);
        // The address is kept as well as the display, because reading the same file again would
        // look the same on screen yet replace the array.
        const CLeveledListArray* lists = (w.dlg.*side.lists).get();
        ModalScript script;
        script.CancelFileDialog();
        QCOMPARE(w.Click(side.browse, script), QStringList());
        QCOMPARE(side.shown(w), before);
        QCOMPARE((w.dlg.*side.lists).get(), lists);
    }

    // A file that cannot be read leaves the side with its previous file, lists
    // and display, whether chosen with "Browse" or dropped on the side's half;
    // so does a drop of more than one file.
    void unreadableFileKeepsTheSide_data()
    {
        QTest::addColumn<bool>("master");
        QTest::addColumn<Choice>("choice");
        QTest::newRow("master side, Browse") << true << Choice::Browse;
        QTest::newRow("merge side, Browse") << false << Choice::Browse;
        QTest::newRow("master side, dropped") << true << Choice::Drop;
        QTest::newRow("merge side, dropped") << false << Choice::Drop;
        QTest::newRow("merge side, two files dropped") << false << Choice::DropTwo;
    }
    void unreadableFileKeepsTheSide()
    {
        QFETCH(bool, master);
        QFETCH(Choice, choice);
        const Side& side = master ? kMaster : kMerge;
        TempDir dir;
        const std::string good = WriteMaster(dir);
        const std::string missing = dir.Path("missing.esp");
        Window w;
        QCOMPARE(w.Choose(side.browse, Q(good)), QStringList());
        const SideShown before = side.shown(w);
        const CLeveledListArray* lists = (w.dlg.*side.lists).get();

        SeenBox box;
        ModalScript script;
        // With "Browse" the file dialog comes first and the box after it. A drop opens no file
        // dialog, so its script holds the box alone.
        if (choice == Choice::Browse) {
            script.ChooseFile(Q(missing)).ReadBox(box);
            QCOMPARE(w.Click(side.browse, script), QStringList());
        } else {
            script.ReadBox(box);
            // Both files of the double drop can be read, so the refusal can come only from their
            // number, and neither of them may be taken.
            const QStringList dropped = choice == Choice::Drop ? QStringList{Q(missing)}
                                                               : QStringList{Q(good), Q(WriteMergePlugin(dir))};
            QCOMPARE(w.Drop(dropped, w.CentreOf(side.listBox), script), QStringList());
        }
        QCOMPARE(box.caption, QStringLiteral("Quenbrook"));
        if (choice == Choice::DropTwo) {
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.text, QStringLiteral("Please drop one plugin file at a time."));
        } else {
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.text, Q(missing + " was not found."));
        }
        QCOMPARE(side.shown(w), before);
        QCOMPARE(w.dlg.*side.path, good);
        // The address is compared before the pointer is followed. If the array had been replaced,
        // QCOMPARE would end the test here and the next line would not touch a freed object.
        QCOMPARE((w.dlg.*side.lists).get(), lists);
        QCOMPARE(lists->GetCount(), 2);
        QVERIFY(!QApplication::overrideCursor());
    }

    // The counterpart of keeping the previous file when there is none: the failed choice must not
    // leave an empty array or a file name behind, since a null array is what marks a side without
    // a file.
    void unreadableFirstChoiceLeavesTheSideOpened()
    {
        TempDir dir;
        Window w;
        SeenBox box;
        ModalScript script;
        script.ChooseFile(Q(dir.Path("missing.esp"))).ReadBox(box);
        QCOMPARE(w.Click("IDC_BROWSE_MASTER", script), QStringList());
        QVERIFY(box.seen);
        ExpectMasterState(w, MasterState::Opened, {}, {});
        QVERIFY(!w.dlg.m_pMasterLists);
        QVERIFY(w.dlg.m_strMasterFile.empty() && w.dlg.m_strMasterPath.empty());
    }

    // ---- Drag and drop

    // A plugin dropped on a half is chosen for it: the window ends as "Browse" on that half leaves it.
    void dropChoosesAsBrowseDoes_data()
    {
        QTest::addColumn<bool>("master");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("leftOf");  // pixels left of the control's left edge, on its group; 0: its centre
        QTest::newRow("on the master's list box") << true << "IDC_MASTER_LISTS" << 0;
        QTest::newRow("on the master's group beside its count") << true << "IDC_MASTER_COUNT" << 6;
        QTest::newRow("on the plugin's file name") << false << "IDC_MERGE_FILE" << 0;
        QTest::newRow("on the plugin's group beside its list box") << false << "IDC_MERGE_LISTS" << 6;
    }
    void dropChoosesAsBrowseDoes()
    {
        QFETCH(bool, master);
        QFETCH(QString, control);
        QFETCH(int, leftOf);
        const Side& side = master ? kMaster : kMerge;
        const Side& other = master ? kMerge : kMaster;
        TempDir dir;
        const std::string path = WriteMaster(dir);
        SideShown browsed;
        bool mergeAllBrowsed = false;
        {
            // "Browse" in a window of its own supplies the expected values. That window is gone
            // before the second one opens, so the drop starts from a fresh state.
            Window w;
            QCOMPARE(w.Choose(side.browse, Q(path)), QStringList());
            browsed = side.shown(w);
            mergeAllBrowsed = w.Button("IDC_MERGE_ALL")->isEnabled();
        }
        Window w;
        const SideShown otherBefore = other.shown(w);
        const QByteArray id = control.toLatin1();
        QPoint at = w.CentreOf(id.constData());
        // Moves the point from the control onto the group box around it, keeping the height of the
        // control's centre. With the left edge at x = 100 and `leftOf` 6, the drop lands at x =
        // 94.
        if (leftOf > 0) {
            const QWidget* c = w.win.findChild<QWidget*>(control);
            at.setX(c->mapTo(&w.win, QPoint(0, 0)).x() - leftOf);
            // Makes sure that the point really hits the group box. If the layout changed and
            // another widget lay there, the row would pass or fail for the wrong reason.
            QVERIFY(qobject_cast<QGroupBox*>(w.win.childAt(at)));
        }
        ModalScript none;
        QCOMPARE(w.Drop({Q(path)}, at, none), QStringList());
        QCOMPARE(side.shown(w), browsed);
        QCOMPARE(w.dlg.*side.path, path);
        QCOMPARE(w.win.findChild<QWidget*>(QLatin1String(side.fileName))->toolTip(), Q(path));
        QCOMPARE((w.dlg.*side.lists)->GetCount(), 2);
        // The drop position alone decides the half, so the other one must look exactly as it did
        // before.
        QCOMPARE(other.shown(w), otherBefore);
        QCOMPARE(w.Button("IDC_MERGE_ALL")->isEnabled(), mergeAllBrowsed);
        QVERIFY(!w.dlg.m_bNewMaster);
    }

    // ---- Create New

    void createNewEmptiesAnExistingFileAtOnce()
    {
        TempDir dir;
        const std::string path = WriteMaster(dir);
        Window w;
        ModalScript script;
        // The file exists, so a question follows the file dialog, and Yes agrees to replace it.
        script.ChooseFile(Q(path)).Answer(QMessageBox::Yes);
        // The problems are joined into the failure message so that they can be read in the test
        // log.
        const QStringList problems = w.Click("IDC_CREATE_NEW", script);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // The file is already empty on disk although nothing has been merged yet, so a user who
        // stops here has given up the old content.
        QCOMPARE(std::filesystem::file_size(path), 0u);
        // The single item is a placeholder in the list box. The array behind it exists and holds
        // no lists, as the last check of this test confirms.
        ExpectMasterState(w, MasterState::Created, "master.esp", {"Empty master list"});
        QCOMPARE(w.dlg.m_strMasterPath, path);
        QCOMPARE(w.dlg.m_pMasterLists->GetCount(), 0);
    }

    void createNewDeclinedLeavesTheFile()
    {
        TempDir dir;
        const std::string path = WriteMaster(dir);
        const auto bytes = ReadBytes(path);
        Window w;
        ModalScript script;
        // Answering No leads back to the file dialog, which is still open and has to be cancelled.
        // Without the third step the script would leave it waiting.
        script.ChooseFile(Q(path)).Answer(QMessageBox::No).CancelFileDialog();
        QCOMPARE(w.Click("IDC_CREATE_NEW", script), QStringList());
        QCOMPARE(ReadBytes(path), bytes);
        ExpectMasterState(w, MasterState::Opened, {}, {});
    }

    void createNewAddsTheExtension()
    {
        TempDir dir;
        Window w;
        // The path is given without an extension; "fresh" must become "fresh.esp" on disk, in the
        // display and in the stored path alike.
        QCOMPARE(w.Choose("IDC_CREATE_NEW", Q(dir.Path("fresh"))), QStringList());
        QVERIFY(std::filesystem::exists(dir.Path("fresh.esp")));
        QCOMPARE(w.EditText("IDC_MASTER_FILE"), QStringLiteral("fresh.esp"));
        QCOMPARE(w.dlg.m_strMasterPath, dir.Path("fresh.esp"));
    }

    // A file that cannot be made is reported, and the previous master stays chosen.
    void createNewFailureKeepsThePreviousMaster()
    {
        TempDir dir;
        const std::string master = WriteMaster(dir);
        // The folder "gone" does not exist, so the file cannot be made there. The error then reads
        // "was not found", although the file was to be created and not read.
        const std::string cannot = dir.Path("gone/new.esp");
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        const SideShown before = MasterShown(w);
        SeenBox box;
        ModalScript script;
        script.ChooseFile(Q(cannot)).ReadBox(box);
        QCOMPARE(w.Click("IDC_CREATE_NEW", script), QStringList());
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, Q(cannot + " was not found."));
        QCOMPARE(MasterShown(w), before);
        QCOMPARE(w.dlg.m_strMasterPath, master);
        QVERIFY(!w.dlg.m_bNewMaster);
    }

    // ---- Update

    // Nothing is shown: a box would be an unexpected window.
    void updateWithoutMasterDoesNothing()
    {
        Window w;
        QCOMPARE(w.Click("IDC_UPDATE"), QStringList());
        ExpectMasterState(w, MasterState::Opened, {}, {});
    }

    void updateKeepsTheBytesAndRenewsTheTime_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("master read") << false;
        QTest::newRow("master created, no byte") << true;
    }
    void updateKeepsTheBytesAndRenewsTheTime()
    {
        QFETCH(bool, empty);
        TempDir dir;
        // For the created master only a path is made here; the file itself appears when "Create
        // New" runs.
        const std::string path = empty ? dir.Path("new.esp") : WriteMaster(dir);
        Window w;
        QCOMPARE(w.Choose(empty ? "IDC_CREATE_NEW" : "IDC_BROWSE_MASTER", Q(path)), QStringList());
        const auto bytes = ReadBytes(path);
        const SideShown before = MasterShown(w);
        // The time is set back only after the window has read or created the file. The file is
        // moments old, and without this step the check of its time would pass even if Update did
        // nothing.
        MakeOld(path);
        QCOMPARE(w.Click("IDC_UPDATE"), QStringList());
        QCOMPARE(ReadBytes(path), bytes);
        // Guards the rows themselves: the created master must really have no byte, as that is the
        // case in which rewriting the content has nothing to write.
        QCOMPARE(bytes.empty(), empty);
        QVERIFY(WriteTime(path) > 946684800);
        QCOMPARE(MasterShown(w), before);
    }

    void updateReportsAMissingFile()
    {
        TempDir dir;
        const std::string path = WriteMaster(dir);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(path)), QStringList());
        // Removed behind the window's back, after it was chosen. Update must report this and, as
        // the last check shows, must not bring the file back as a new one.
        std::filesystem::remove(path);
        SeenBox box;
        QCOMPARE(w.ClickReading("IDC_UPDATE", box), QStringList());
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, Q(path + " was not found."));
        QVERIFY(!std::filesystem::exists(path));
    }

    // ---- Merge!

    void mergeNeedsBothFiles_data()
    {
        QTest::addColumn<bool>("withMaster");
        QTest::addColumn<bool>("withPlugin");
        QTest::newRow("neither") << false << false;
        QTest::newRow("master only") << true << false;
        QTest::newRow("plugin only") << false << true;
    }
    // Nothing is merged, written or shown: a box would be an unexpected window.
    void mergeNeedsBothFiles()
    {
        QFETCH(bool, withMaster);
        QFETCH(bool, withPlugin);
        TempDir dir;
        // Both files are written in every row, even where the window is not told of them, so the
        // check that the master's bytes stay the same applies to all three rows.
        const std::string master = WriteMaster(dir);
        const std::string plugin = WriteMergePlugin(dir);
        const auto bytes = ReadBytes(master);
        Window w;
        if (withMaster)
            QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        if (withPlugin)
            QCOMPARE(w.Choose("IDC_BROWSE_MERGE", Q(plugin)), QStringList());
        const SideShown before = MasterShown(w);
        const SideShown mergeBefore = MergeShown(w);
        // Null in the rows without a master. The later comparison then demands that the click did
        // not create an array either.
        const CLeveledListArray* lists = w.dlg.m_pMasterLists.get();
        QCOMPARE(w.Click("IDC_MERGE"), QStringList());
        QCOMPARE(ReadBytes(master), bytes);
        QCOMPARE(MasterShown(w), before);
        QCOMPARE(MergeShown(w), mergeBefore);
        QCOMPARE(w.dlg.m_pMasterLists.get(), lists);
    }

    void mergeWritesReadsBackAndCounts()
    {
        TempDir dir;
        const std::string master = WriteMaster(dir);
        const std::string plugin = WriteMergePlugin(dir);
        Window w;
        QVERIFY(ChooseBoth(w, master, plugin));
        ExpectMasterState(w, MasterState::Read, "master.esp", {"ex_beasts", "ex_loot"});
        const SideShown mergeBefore = MergeShown(w);

        SeenBox box;
        QStringList itemsDuringBox;
        QString countDuringBox;
        ModalScript script;
        // Runs while the message box is open, so it catches what the window shows behind the box.
        // It then hands the box on to be read and closed; without that the click would not return.
        script.Then([&](QWidget* shown) {
            itemsDuringBox = w.Items("IDC_MASTER_LISTS");
            countDuringBox = w.StaticText("IDC_MASTER_COUNT");
            return ModalScript::ReadAndClose(shown, box);
        });
        QCOMPARE(w.Click("IDC_MERGE", script), QStringList());
        QCOMPARE(box.caption, QStringLiteral("Quenbrook"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.text, MergeMessage(1, 1));
        // The list box changed before the box appeared, the count only after it closed.
        QCOMPARE(itemsDuringBox, (QStringList{"ex_beasts", "ex_loot", "ex_new"}));
        QCOMPARE(countDuringBox, QStringLiteral("2 Leveled Lists"));
        ExpectMasterState(w, MasterState::Written, "master.esp", {"ex_beasts", "ex_loot", "ex_new"});
        QCOMPARE(MergeShown(w), mergeBefore);

        // Read anew from disk, so what is checked is the file written and not the lists in memory.
        CLeveledListArray written = ReadLists(master);
        QCOMPARE(written.GetCount(), 3);
        // The plugin's entry at level 3 lands between the levels 1 and 5: entries are kept in
        // order of level, not appended.
        QCOMPARE(Render(*written.FindList("ex_loot", false)), std::string("1 a, 3 c, 5 b"));

        // The plugin's lists are all in the master now.
        QCOMPARE(w.ClickReading("IDC_MERGE", box), QStringList());
        // `ex_loot` and `ex_new` now both find their match, hence 2 merged and 0 added. The file
        // still has three lists, the third being `ex_beasts`, which the plugin does not have.
        QCOMPARE(box.text, MergeMessage(2, 0));
        QCOMPARE(ReadLists(master).GetCount(), 3);
    }

    void mergeIntoCreatedMasterCopiesThePlugin()
    {
        TempDir dir;
        // Two lists of the same name and kind, with their entries out of level order across the
        // two. Merging one into the other would give a single list "1 y, 2 x", which the byte
        // comparison below would expose.
        const std::string plugin = WritePlugin(dir, "plugin.esp",
            {MakeList("twice", false, {{2, "x"}}), MakeList("twice", false, {{1, "y"}})});
        Window w;
        QCOMPARE(w.Choose("IDC_CREATE_NEW", Q(dir.Path("new.esp"))), QStringList());
        QCOMPARE(w.Choose("IDC_BROWSE_MERGE", Q(plugin)), QStringList());
        QVERIFY(w.dlg.m_bNewMaster);
        SeenBox box;
        QCOMPARE(w.ClickReading("IDC_MERGE", box), QStringList());
        QCOMPARE(box.text, MergeMessage(0, 2));
        ExpectMasterState(w, MasterState::Written, "new.esp", {"twice", "twice"});
        // Written as they are, without merging one into the other.
        QCOMPARE(ReadBytes(dir.Path("new.esp")), ReadBytes(plugin));

        QCOMPARE(w.ClickReading("IDC_MERGE", box), QStringList());
        // The master is no longer new, so the ordinary merge applies: each of the plugin's two
        // lists finds one of its name and counts as merged.
        QCOMPARE(box.text, MergeMessage(2, 0));
    }

    void mergeLeavesOnlyTheListsInTheMaster()
    {
        TempDir dir;
        PluginBytes bytes;
        bytes.Tag("TES3").U32(0).U32(0).U32(0);
        // A record that is not a leveled list. Its size of 13 covers the 8 bytes of the
        // subrecord's tag and length and the 5 bytes of its data.
        bytes.Tag("BOOK").U32(13).U32(0).U32(0).Sub("NAME", 5).Text("book");
        bytes.Append(ListRecordBytes("LEVI", "ex_loot", 0, 0, {{1, "a"}}));
        const std::string master = dir.Write("master.esp", bytes.bytes());
        const std::string plugin = WriteMergePlugin(dir);
        Window w;
        QVERIFY(ChooseBoth(w, master, plugin));
        SeenBox box;
        QCOMPARE(w.ClickReading("IDC_MERGE", box), QStringList());
        QCOMPARE(box.text, MergeMessage(1, 1));
        // The expected file is built from the lists alone. Equal bytes therefore prove both that
        // the book record is gone and that the entries are merged as "1 a, 3 c".
        const std::string expected = WritePlugin(dir, "expected.esp",
            {MakeList("ex_loot", false, {{1, "a"}, {3, "c"}}), MakeList("ex_new", false, {{1, "d"}})});
        QCOMPARE(ReadBytes(master), ReadBytes(expected));
    }

    // Each of the two lists meets itself. Entries already present are not added a second time, so
    // the count is 2 merged and 0 added while the bytes stay the same.
    void mergeOfTheMasterIntoItself()
    {
        TempDir dir;
        const std::string master = WriteMaster(dir);
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
        QCOMPARE(w.Choose("IDC_BROWSE_MERGE", Q(master)), QStringList());
        const auto bytes = ReadBytes(master);
        SeenBox box;
        QCOMPARE(w.ClickReading("IDC_MERGE", box), QStringList());
        QCOMPARE(box.text, MergeMessage(2, 0));
        QCOMPARE(ReadBytes(master), bytes);
    }

    // A failed write leaves the file, the display and the lists in memory as
    // they were, so that the next run counts honestly.
    void failedWriteKeepsTheMaster()
    {
        TempDir dir;
        // The master gets a subfolder of its own, so that this folder can be closed to new files
        // while the rest of the test folder keeps its permissions.
        const std::string master = WriteMaster(dir, "sub/master.esp");
        const std::string plugin = WriteMergePlugin(dir);
        const auto bytes = ReadBytes(master);
        Window w;
        QVERIFY(ChooseBoth(w, master, plugin));
        const SideShown before = MasterShown(w);
        // The master stays readable, its folder takes no new file.
        ::chmod(dir.path().c_str(), 0755);
        ::chmod(dir.Path("sub").c_str(), 0555);

        SeenBox box;
        {
            // No path is handed over: the files must stay root's, so that the ordinary user may
            // read the master but not write to its folder. The scope ends before the folder is
            // opened again, as that takes the owner's or root's rights.
            OrdinaryUserFileAccess user({});
            QCOMPARE(w.ClickReading("IDC_MERGE", box), QStringList());
        }
        ::chmod(dir.Path("sub").c_str(), 0755);
        QCOMPARE(box.icon, QMessageBox::Critical);
        if (::geteuid() == 0)
            QCOMPARE(box.text, Q("Access to " + master + " was denied."));
        QCOMPARE(ReadBytes(master), bytes);
        QCOMPARE(MasterShown(w), before);
        // The entry "3 c" must not have stayed in memory after the failed write.
        QCOMPARE(Render(*w.dlg.m_pMasterLists->FindList("ex_loot", false)), std::string("1 a, 5 b"));
        QVERIFY(!QApplication::overrideCursor());

        QCOMPARE(w.ClickReading("IDC_MERGE", box), QStringList());
        // Shows why the lists in memory matter. Had the failed run left its result there, `ex_new`
        // would already be present and this run would report 2 and 0 instead of 1 and 1.
        QCOMPARE(box.text, MergeMessage(1, 1));
    }

    // Another program's change to the master since the window read it is not
    // lost to a write from the lists read before; nor is a removed master made again.
    void masterChangedSinceReadIsNotOverwritten_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("rewritten") << false;
        QTest::newRow("removed") << true;
    }
    void masterChangedSinceReadIsNotOverwritten()
    {
        QFETCH(bool, removed);
        TempDir dir;
        const std::string master = WriteMaster(dir);
        const std::string plugin = WriteMergePlugin(dir);
        Window w;
        QVERIFY(ChooseBoth(w, master, plugin));
        const SideShown before = MasterShown(w);
        // Written in the same folder as the master, so the rename below puts a different file in
        // the master's place in one step, as a program does that saves to a new file and then
        // swaps it in.
        const std::string other = WritePlugin(dir, "other.esp", {MakeList("theirs", false, {{1, "x"}})});
        if (removed)
            std::filesystem::remove(master);
        else
            std::filesystem::rename(other, master);

        SeenBox box;
        QCOMPARE(w.ClickReading("IDC_MERGE", box), QStringList());
        QCOMPARE(box.icon, QMessageBox::Critical);
        // The two rows need different messages: a changed master can be chosen again, a removed
        // one is simply reported as not found.
        QCOMPARE(box.text, Q(removed ? master + " was not found."
                                     : master + " was changed by another program since it was read; choose it "
                                                "again to merge into it."));
        // The window goes on showing the lists it read before; it does not load the other
        // program's file by itself.
        QCOMPARE(MasterShown(w), before);
        if (removed) {
            QVERIFY(!std::filesystem::exists(master));
        } else {
            // The one list is "theirs", so the refused merge wrote nothing over it.
            QCOMPARE(ReadLists(master).GetCount(), 1);
            // Chosen again, the master merges.
            QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(master)), QStringList());
            QCOMPARE(w.ClickReading("IDC_MERGE", box), QStringList());
            // The newly read master has neither `ex_loot` nor `ex_new`, so both are added and none
            // is merged, unlike the 1 and 1 the lists read earlier would have given.
            QCOMPARE(box.text, MergeMessage(0, 2));
        }
    }

    // A master the user may write but not read: the writer, which must lock
    // and check the file it replaces, refuses; the file, the side and the
    // lists in memory stay as they were.
    void masterThatCannotBeReadIsNotReplaced()
    {
        TempDir dir;
        const std::string master = WriteMaster(dir);
        const std::string plugin = WriteMergePlugin(dir);
        Window w;
        QVERIFY(ChooseBoth(w, master, plugin));
        const SideShown before = MasterShown(w);
        const CLeveledListArray* lists = w.dlg.m_pMasterLists.get();
        // Read before the permissions change, since the test itself could not read the file
        // afterwards unless it ran as root.
        const auto bytes = ReadBytes(master);
        ::chmod(master.c_str(), 0200);

        SeenBox box;
        {
            // Mode 0200 speaks only for the owner, so the master has to belong to the ordinary
            // user. The folder is handed over too, so that it accepts new files and only the
            // unreadable master can cause the refusal.
            OrdinaryUserFileAccess user({dir.path(), master});
            QCOMPARE(w.ClickReading("IDC_MERGE", box), QStringList());
        }
        ::chmod(master.c_str(), 0600);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, Q("Access to " + master + " was denied."));
        QCOMPARE(MasterShown(w), before);
        QCOMPARE(w.dlg.m_pMasterLists.get(), lists);
        QCOMPARE(w.dlg.m_strMasterPath, master);
        QVERIFY(ReadBytes(master) == bytes);
    }

    // ---- List details

    void doubleClickShowsTheDetails_data() { AddSideColumn(); }
    void doubleClickShowsTheDetails()
    {
        QFETCH(bool, master);
        const Side& side = master ? kMaster : kMerge;
        TempDir dir;
        // Two entries share level 1, so the box must keep them in the order of the list: "c_first"
        // before "c_second".
        CLeveledList example = MakeList("c_example", true, {{1, "c_first"}, {1, "c_second"}, {4, "c_third"}});
        // The flag adds the line about all levels to the text. The tests with lists that leave it
        // unset expect no such line.
        example.m_bAllLevels = 1;
        example.m_nChanceNone = 25;
        const std::string path = WritePlugin(dir, "p.esp", {MakeList("a_before", false), example});
        Window w;
        QCOMPARE(w.Choose(side.browse, Q(path)), QStringList());
        SeenBox box;
        ModalScript script;
        script.ReadBox(box);
        // Row 1 is the example because names are sorted and "a_before" takes row 0. A lookup that
        // always took the first list would show the wrong details.
        QCOMPARE(w.DoubleClick(side.listBox, 1, script), QStringList());
        QCOMPARE(box.caption, QStringLiteral("Quenbrook"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.text, QStringLiteral("c_example\nLeveled Creature List\nCalcluate from all levels <= PC level\n"
                                          "Chance None: 25\n\n1 - c_first\n1 - c_second\n4 - c_third"));
    }

    // Names are shown decoded from Windows-1252 and found again by their bytes.
    void highBytesAreFoundByDoubleClick()
    {
        TempDir dir;
        const std::string name = "caf\xE9_\x80";
        // The first list is a decoy: its bytes are the UTF-8 form of the text that the second
        // shows when decoded from Windows-1252. Turning the shown text back into UTF-8 would find
        // the decoy, which has no entries.
        const std::string path = WritePlugin(dir, "p.esp",
            {MakeList("caf\xC3\xA9_\xE2\x82\xAC", false), MakeList(name, false, {{1, "\x8Aword"}})});
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MERGE", Q(path)), QStringList());
        const QString shown = QStringLiteral("caf\u00E9_\u20AC");
        const QStringList items = w.Items("IDC_MERGE_LISTS");
        QCOMPARE(items.size(), 2);
        // The row is searched by its text, so the test does not depend on where names with
        // accented letters are sorted.
        const int row = items.indexOf(shown);
        QVERIFY(row >= 0);
        // The list box still gives the original bytes for the row, not the decoded text, and it is
        // by these bytes that the list is found.
        QCOMPARE(w.dlg.m_listMerge.GetText(row), name);
        SeenBox box;
        ModalScript script;
        script.ReadBox(box);
        QCOMPARE(w.DoubleClick("IDC_MERGE_LISTS", row, script), QStringList());
        // Entry names are decoded in the same way: the byte 8A becomes U+0160.
        QCOMPARE(box.text, shown + QStringLiteral("\nLeveled Item List\nChance None: 0\n\n1 - \u0160word"));
    }

    // The box looks a list up by name, and the name alone does not tell the two apart. Both rows
    // therefore lead to the first in the file, even though the second is of the other kind.
    void sameNameShowsTheFirstInFileOrder()
    {
        TempDir dir;
        CLeveledList first = MakeList("dup", false, {{1, "from_first"}});
        // A chance of its own marks the first list in the box, beside the name of its entry.
        first.m_nChanceNone = 10;
        CLeveledList second = MakeList("dup", true, {{1, "from_second"}});
        const std::string path = WritePlugin(dir, "p.esp", {first, second});
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MASTER", Q(path)), QStringList());
        QCOMPARE(w.Items("IDC_MASTER_LISTS"), (QStringList{"dup", "dup"}));
        for (int row : {0, 1}) {
            SeenBox box;
            ModalScript script;
            script.ReadBox(box);
            QCOMPARE(w.DoubleClick("IDC_MASTER_LISTS", row, script), QStringList());
            QCOMPARE(box.text, QStringLiteral("dup\nLeveled Item List\nChance None: 10\n\n1 - from_first"));
        }
    }

    void placeholdersShowNothing()
    {
        TempDir dir;
        const std::string empty = WritePlugin(dir, "empty.esp", {});
        Window w;
        QCOMPARE(w.Choose("IDC_BROWSE_MERGE", Q(empty)), QStringList());
        QCOMPARE(w.Choose("IDC_CREATE_NEW", Q(dir.Path("new.esp"))), QStringList());
        ModalScript none;
        // Row 0 of each list box holds a line of text where no list exists. The script is empty,
        // so a box opened for either line would be reported as a problem.
        QCOMPARE(w.DoubleClick("IDC_MERGE_LISTS", 0, none), QStringList());
        QCOMPARE(w.DoubleClick("IDC_MASTER_LISTS", 0, none), QStringList());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code Qt's moc generates for it has to be
// included after the class, in this same file.
QUENBROOK_GUI_TEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
