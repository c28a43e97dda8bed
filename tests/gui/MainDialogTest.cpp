// The main dialog as it opens: its controls, geometry, tab order, focus, the
// About box, and how the dialog ends.

#include "app/AboutDlg.h"
#include "lists/LeveledListArray.h"
#include "res/Dialogs.h"
#include "res/Resource.h"
#include "tests/gui/GuiTestMain.h"
#include "tests/gui/Window.h"
#include "tests/ListHelpers.h"
#include "ui/DialogUnits.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>

using namespace quenbrook;

// Checks a freshly built main dialog against its dialog template and against fixed texts. Each
// test makes its own Window, so nothing carries over from one test to the next. Expected sizes and
// places come from LoadDialogTemplate, scaled by DialogUnits with the font of the dialog under
// test. Where a menu or another dialog opens, the answers are queued in a ModalScript before the
// action that opens it, and Run hands back a list of problems that must be empty.
class MainDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void opensEmptyWithFocusOnClose()
    {
        Window w;
        QVERIFY(w.exposed());
        for (const char* id : {"IDC_MASTER_FILE", "IDC_MERGE_FILE"})
            QCOMPARE(w.EditText(id), QString());
        // The template's "0 Leveled Lists" is replaced by the first transfer.
        for (const char* id : {"IDC_MASTER_COUNT", "IDC_MERGE_COUNT"})
            QCOMPARE(w.StaticText(id), QString());
        QCOMPARE(w.Items("IDC_MASTER_LISTS"), QStringList());
        QCOMPARE(w.Items("IDC_MERGE_LISTS"), QStringList());
        // Merging all plugins waits for a master file, while the plain merge button is enabled
        // from the start.
        QVERIFY(!w.Button("IDC_MERGE_ALL")->isEnabled());
        QVERIFY(w.Button("IDC_MERGE")->isEnabled());
        QCOMPARE(w.win.focusWidget(), w.Button("IDCANCEL"));
        QCOMPARE(w.win.windowTitle(), QStringLiteral("Quenbrook"));
        QVERIFY(!w.win.windowIcon().isNull());
        QVERIFY(!w.dlg.m_bNewMaster);
        // Null, not an empty array: nothing has been read yet, which differs from a file read and
        // found to hold no lists.
        QVERIFY(!w.dlg.m_pMasterLists && !w.dlg.m_pMergeLists);
    }

    // Every control of the template is there with its id, text and place.
    void controlsFollowTheTemplate()
    {
        Window w;
        const DialogTemplate* t = &LoadDialogTemplate(IDD_MERGE_DIALOG);
        const DialogUnits units(w.win.font());
        QVERIFY(units.baseWidth() > 0 && units.baseHeight() > 0);
        QCOMPARE(w.win.size(), units.Size(t->cx, t->cy));
        // Equal minimum and maximum sizes are how Qt fixes a window's size, so the user cannot
        // resize it.
        QCOMPARE(w.win.minimumSize(), w.win.maximumSize());
        QVERIFY(!(w.win.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.win.windowFlags() & Qt::WindowMinimizeButtonHint);
        for (const ControlTemplate& c : t->controls) {
            QWidget* widget = nullptr;
            if (c.name) {
                widget = w.win.findChild<QWidget*>(QLatin1String(c.name));
            } else {
                // Controls without a name are looked up as group boxes by title. The last match
                // wins, so two nameless boxes with the same title could not be told apart here.
                for (QGroupBox* box : w.win.findChildren<QGroupBox*>())
                    if (box->title() == QLatin1String(c.text))
                        widget = box;
            }
            // A failed check returns from the test, so the lines below never see a null widget;
            // the message names the control by its text.
            QVERIFY2(widget, c.text);
            QCOMPARE(widget->property("controlId").toInt(), c.id);
            QCOMPARE(widget->geometry(), units.Rect(c.x, c.y, c.cx, c.cy));
            if (auto* button = qobject_cast<QPushButton*>(widget)) {
                QCOMPARE(button->text(), QLatin1String(c.text));
                // A default button would take Enter from the list boxes and edits, where
                // dialogEnds expects the dialog to end with kIdOk.
                QVERIFY(!button->isDefault());
            }
        }
        // There is no OK button, although Enter can still end the dialog with kIdOk.
        QVERIFY(!w.win.findChild<QWidget*>(QStringLiteral("IDOK")));
        for (const char* id : {"IDC_MASTER_LISTS", "IDC_MERGE_LISTS"})
            QVERIFY(w.List(id));
    }

    void tabOrderIsTheTemplateOrder()
    {
        Window w;
        QStringList expected;
        // A tab stop without a name would add an empty string here, which the walk below never
        // collects, so the comparison would fail.
        for (const ControlTemplate& c : LoadDialogTemplate(IDD_MERGE_DIALOG).controls)
            if (c.styles & kTabStop)
                expected << QLatin1String(c.name);
        QStringList seen;
        QWidget* at = w.Button("IDCANCEL");
        // The focus chain is a ring, so the walk ends when it is back at its start; the test comes
        // last because it would stop a plain while loop at once. Starting at Close also means that
        // Close must be the template's first tab stop.
        do {
            // The ring also holds the window itself and helper widgets Qt makes inside controls;
            // only named widgets with a controlId count.
            if (at->focusPolicy() & Qt::TabFocus && !at->objectName().isEmpty() &&
                at->property("controlId").isValid())
                seen << at->objectName();
            at = at->nextInFocusChain();
        } while (at != w.Button("IDCANCEL"));
        QCOMPARE(seen, expected);
    }

    void showListsFillsOneSide()
    {
        Window w;
        CLeveledListArray none;
        w.dlg.ShowLists(w.dlg.m_listMerge, none, w.dlg.m_strMergeCount);
        // An empty array still gives one row, a message, so the number of rows is not the number
        // of lists.
        QCOMPARE(w.Items("IDC_MERGE_LISTS"), QStringList{QStringLiteral("No leveled lists found")});
        QCOMPARE(w.dlg.m_strMergeCount, std::string("0 Leveled Lists"));
        // The static shows it only with the next transfer.
        QCOMPARE(w.StaticText("IDC_MERGE_COUNT"), QString());
        // False copies from the dialog's members to its controls.
        w.dlg.UpdateData(false);
        QCOMPARE(w.StaticText("IDC_MERGE_COUNT"), QStringLiteral("0 Leveled Lists"));

        CLeveledListArray lists;
        for (const char* name : {"zeta", "Beta", "alpha", "beta"})
            AddList(lists, MakeList(name, false));
        w.dlg.ShowLists(w.dlg.m_listMaster, lists, w.dlg.m_strMasterCount);
        // Byte order would put "Beta" before "alpha", so this order shows that sorting ignores
        // case.
        QCOMPARE(w.Items("IDC_MASTER_LISTS"), (QStringList{"alpha", "Beta", "beta", "zeta"}));
        QCOMPARE(w.dlg.m_strMasterCount, std::string("4 Leveled Lists"));

        CLeveledListArray one;
        AddList(one, MakeList("only", true));
        w.dlg.ShowLists(w.dlg.m_listMaster, one, w.dlg.m_strMasterCount);
        // The second call replaces the four earlier rows instead of adding to them.
        QCOMPARE(w.Items("IDC_MASTER_LISTS"), QStringList{"only"});
        QCOMPARE(w.dlg.m_strMasterCount, std::string("1 Leveled Lists"));
    }

    void f1OpensTheAboutBox()
    {
        Window w;
        // Qt delivers a shortcut only to the active window, so the key waits for activation.
        QApplication::setActiveWindow(&w.win);
        QVERIFY(QTest::qWaitForWindowActive(&w.win));
        AboutSeen about;
        ModalScript script;
        script.Then(ReadAbout(about, Qt::Key_Escape));
        QCOMPARE(script.Run([&] { QTest::keyClick(&w.win, Qt::Key_F1); }), QStringList());
        QVERIFY(about.seen);
    }

    void contextMenuOffersAbout()
    {
        Window w;
        // With this policy Qt builds the menu from the window's own actions, so the menu item and
        // F1 share one QAction.
        QCOMPARE(w.win.contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(w.win.actions().size(), 1);
        QAction* action = w.win.actions().first();
        QCOMPARE(action->text(), QStringLiteral("&About Quenbrook..."));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F1));

        AboutSeen about;
        ModalScript script;
        script
            .Then([](QWidget* popup) -> QString {
                auto* menu = qobject_cast<QMenu*>(popup);
                if (!menu || menu->actions().size() != 1)
                    return QStringLiteral("expected the context menu with one item");
                // Menu items are not widgets, so the click is aimed at the middle of the item's
                // rectangle within the menu.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
                return {};
            })
            .Then(ReadAbout(about, Qt::Key_Return));
        const QPoint at(5, 5);
        QStringList problems = script.Run([&] {
            // The event is sent straight to the window, and the call returns only once the menu
            // has closed, so the script must already be running.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.win.mapToGlobal(at));
            QApplication::sendEvent(&w.win, &event);
        });
        QCOMPARE(problems, QStringList());
        QVERIFY(about.seen);
    }

    void aboutBoxFollowsItsTemplate()
    {
        Window w;
        CAboutDlgProbe probe(&w.dlg);
        probe.dlg.Create();  // as when it opens
        const QDialog& about = QtWindow(probe.dlg);
        const DialogTemplate* t = &LoadDialogTemplate(IDD_ABOUTBOX);
        const DialogUnits units(about.font());
        QCOMPARE(about.windowTitle(), QStringLiteral("About Quenbrook"));
        QCOMPARE(about.size(), units.Size(t->cx, t->cy));
        auto* ok = about.findChild<QPushButton*>(QStringLiteral("IDOK"));
        QVERIFY(ok && ok->isDefault());
        // Written out in dialog units instead of read from the template, so a change to the
        // template's numbers fails here.
        QCOMPARE(ok->geometry(), units.Rect(200, 7, 50, 16));
        const QList<QLabel*> labels = about.findChildren<QLabel*>();
        // The icon and OK, nothing else.
        QCOMPARE(labels.size(), 1);
        QVERIFY(!labels.first()->pixmap().isNull());
        QCOMPARE(about.findChildren<QWidget*>().size(), 2);
    }

    // Close, Escape, and Enter while no push button has the focus all end the dialog.
    void dialogEnds_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Close") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("Enter in a list box") << 2;
        QTest::newRow("Enter in an edit") << 3;
    }
    void dialogEnds()
    {
        QFETCH(int, how);
        Window w;
        QApplication::setActiveWindow(&w.win);
        QVERIFY(QTest::qWaitForWindowActive(&w.win));
        switch (how) {
        case 0: QTest::mouseClick(w.Button("IDCANCEL"), Qt::LeftButton); break;
        // Escape goes to whichever control has the focus at opening and reaches the dialog from
        // there.
        case 1: QTest::keyClick(w.win.focusWidget(), Qt::Key_Escape); break;
        case 2:
            w.List("IDC_MASTER_LISTS")->setFocus();
            QTest::keyClick(w.List("IDC_MASTER_LISTS"), Qt::Key_Return);
            break;
        case 3:
            w.win.findChild<QLineEdit*>(QStringLiteral("IDC_MERGE_FILE"))->setFocus();
            // Key_Enter is the keypad's key; the list box case uses Key_Return, so both are
            // covered.
            QTest::keyClick(w.win.findChild<QLineEdit*>(QStringLiteral("IDC_MERGE_FILE")), Qt::Key_Enter);
            break;
        }
        QVERIFY(!w.win.isVisible());
        // The row numbers carry the expectation: 0 and 1 must give kIdCancel, 2 and 3 kIdOk. A new
        // row has to fit this split.
        QCOMPARE(w.win.result(), how >= 2 ? kIdOk : kIdCancel);
    }

    void enterPressesTheFocusedButton()
    {
        Window w;
        QApplication::setActiveWindow(&w.win);
        QVERIFY(QTest::qWaitForWindowActive(&w.win));
        w.Button("IDC_BROWSE_MERGE")->setFocus();
        ModalScript script;
        script.CancelFileDialog();
        QCOMPARE(script.Run([&] { QTest::keyClick(w.Button("IDC_BROWSE_MERGE"), Qt::Key_Return); }), QStringList());
        // Enter went to the button alone; it did not also end the dialog, as it does from a list
        // box or an edit.
        QVERIFY(w.win.isVisible());
    }

private:
    struct AboutSeen
    {
        bool seen = false;
    };

    // Checks the About box and ends it with `key`.
    static ModalScript::Step ReadAbout(AboutSeen& about, Qt::Key key)
    {
        // The step runs later, from the script, and holds `about` by reference, so the caller's
        // AboutSeen must outlive the run.
        return [&about, key](QWidget* box) -> QString {
            if (box->windowTitle() != QStringLiteral("About Quenbrook"))
                return QStringLiteral("expected the About box, got %1").arg(box->windowTitle());
            // Set only once the title has matched, so `seen` proves that the right box came up.
            about.seen = true;
            QTest::keyClick(box, key);
            return box->isVisible() ? QStringLiteral("the About box stayed open") : QString();
        };
    }

    struct CAboutDlgProbe
    {
        explicit CAboutDlgProbe(TemplateDialog* parent) : dlg(parent) {}
        CAboutDlg dlg;
    };
};

// The class is declared in a .cpp file, so its generated moc code has to be included after it, or
// the program does not link.
QUENBROOK_GUI_TEST_MAIN(MainDialogTest)
#include "MainDialogTest.moc"
