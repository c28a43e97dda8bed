// The window's layer over Qt (ui/): 8-bit text, the sorted list box, dialog units,
// file dialogs, message boxes and the command error handler.

#include "platform/FileError.h"
#include "tests/gui/GuiTestMain.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/Window.h"
#include "tests/TempDir.h"
#include "ui/AnsiText.h"
#include "ui/DialogUnits.h"
#include "ui/FileDialog.h"
#include "ui/KeptIcons.h"
#include "ui/SortedListBox.h"
#include "ui/SystemDialogs.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace quenbrook;

namespace {

// The bytes are read as UTF-8, which suits paths and plain ASCII. Item texts in an 8-bit code page
// go through DecodeAnsi instead, since a lone byte such as 0xC4 is not valid UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Runs the file dialog while `script` answers it.
std::optional<ChosenFile> RunDialog(const FileChoice& choice, ModalScript& script, QStringList& problems)
{
    std::optional<ChosenFile> chosen;
    // ChooseFile returns only when its dialog has been closed, so the script must hold all its
    // steps before this call. The result is kept outside the lambda to outlive the run, and it is
    // empty when the dialog was cancelled. The list in `problems` is replaced, not added to.
    problems = script.Run([&] { chosen = ChooseFile(nullptr, choice); });
    return chosen;
}

FileChoice Choice(FileChoice::Kind kind, const char* filter, bool pathMustExist, bool overwritePrompt)
{
    FileChoice choice;
    choice.kind = kind;
    choice.defaultExtension = "esp";
    choice.filter = filter;
    choice.pathMustExist = pathMustExist;
    choice.overwritePrompt = overwritePrompt;
    return choice;
}

// Opening asks for an existing folder but not for an existing file; saving asks before it replaces
// a file and has no filter. The default extension is "esp" for both.
const FileChoice kOpen = Choice(FileChoice::Kind::Open, "*.esp|*.esp||", true, false);
const FileChoice kSave = Choice(FileChoice::Kind::Save, "", false, true);

} // namespace

// Qt Test calls each slot once, or once for each row of the slot of the same name ending in _data,
// with the columns fetched by name. Code that opens a modal box blocks, so those tests first fill
// a ModalScript and then make the call inside its Run. An empty list from Run means that the steps
// went as planned; the results are compared only after that.
class UiLayerTest : public QObject
{
    Q_OBJECT

private slots:
    void decodesWindows1252_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("ex_loot 1") << QStringLiteral("ex_loot 1");
        QTest::newRow("euro") << QByteArray("\x80") << QStringLiteral("\u20AC");
        QTest::newRow("unassigned 0x81 keeps its value") << QByteArray("\x81") << QStringLiteral("\u0081");
        QTest::newRow("S caron") << QByteArray("\x8A") << QStringLiteral("\u0160");
        QTest::newRow("Y diaeresis, last of the table") << QByteArray("\x9F") << QStringLiteral("\u0178");
        // From 0xA0 up, Windows-1252 agrees with Latin-1, so each byte becomes the code point of
        // the same number.
        QTest::newRow("latin-1 half") << QByteArray("\xA0\xE9\xFF") << QStringLiteral("\u00A0\u00E9\u00FF");
        // Read as UTF-8, these two bytes would be the single letter U+00E9. Here they must give
        // two characters, one for each byte.
        QTest::newRow("utf-8 bytes are not utf-8 here") << QByteArray("\xC3\xA9") << QStringLiteral("\u00C3\u00A9");
    }
    void decodesWindows1252()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeAnsi(bytes.toStdString()), text);
    }

    // Added one by one, all at once, or some of each: the same order.
    void listBoxSortsCaseInsensitivelyAndKeepsBytes_data()
    {
        QTest::addColumn<int>("oneByOne");
        // There are six names, so 6 leaves an empty batch for AddStrings and 0 gives the whole
        // list to an empty box.
        QTest::newRow("one by one") << 6;
        QTest::newRow("all at once") << 0;
        QTest::newRow("three, then the rest at once") << 3;
    }
    void listBoxSortsCaseInsensitivelyAndKeepsBytes()
    {
        QFETCH(int, oneByOne);
        const std::vector<std::string> names{"beta", "ALPHA", "alpha2", "Alpha", "gamma", "\xC4rger"};
        SortedListBox list;
        for (int i = 0; i < oneByOne; ++i)
            list.AddString(names[static_cast<std::size_t>(i)]);
        // "ALPHA" and "Alpha" are equal but for their case and stand at places 1 and 3 of the
        // input. With three added first, one is already in the box and the other comes in the
        // batch, so their order must hold across the two ways of adding as well.
        list.AddStrings({names.begin() + oneByOne, names.end()});
        const QStringList shown = Window::ItemsOf(&list);
        // Equal texts keep the order they came in.
        QCOMPARE(shown, (QStringList{"ALPHA", "Alpha", "alpha2", "beta", "gamma", "\u00C4rger"}));
        for (int i = 0; i < list.GetCount(); ++i)
            QCOMPARE(DecodeAnsi(list.GetText(i)), shown[i]);
        // The item comes back as the byte it was given, 0xC4, not as the UTF-8 form of the letter
        // shown.
        QCOMPARE(list.GetText(5), std::string("\xC4rger"));
        // An index outside the rows gives an empty text. As -1 is also what GetCurSel returns
        // without a selection, its result can be passed straight to GetText.
        QCOMPARE(list.GetText(-1), std::string());
        QCOMPARE(list.GetText(99), std::string());
        QCOMPARE(list.GetCurSel(), -1);
        list.SetCurSel(3);
        QCOMPARE(list.GetCurSel(), 3);
        list.ResetContent();
        QCOMPARE(list.GetCount(), 0);
    }

    // Tens of thousands at once, sorted in pieces and merged: the order of adding
    // them one by one, down to equal texts of other bytes ("aB", "Ab", "\xC0").
    void listBoxTakesManyAtOnceAsOneByOne_data()
    {
        QTest::addColumn<int>("oneByOne");
        QTest::addColumn<int>("atOnce");
        QTest::addColumn<int>("codePage");
        QTest::newRow("many at once") << 0 << 30000 << int(CodePage::Windows1252);
        // Here the batch meets rows that are already sorted, so equal texts must keep their order
        // between old rows and new ones, not just within the batch.
        QTest::newRow("some one by one, then many") << 700 << 20000 << int(CodePage::Windows1252);
        QTest::newRow("many in Windows-1251") << 0 << 20000 << int(CodePage::Windows1251);
        QTest::newRow("two pieces") << 0 << 8200 << int(CodePage::Windows1252);
        QTest::newRow("many in Windows-1250") << 0 << 20000 << int(CodePage::Windows1250);
        QTest::newRow("some one by one in Windows-1250, then many") << 500 << 9000 << int(CodePage::Windows1250);
    }
    void listBoxTakesManyAtOnceAsOneByOne()
    {
        QFETCH(int, oneByOne);
        QFETCH(int, atOnce);
        QFETCH(int, codePage);
        // Few letters, short: most texts are shared by several byte strings.
        // Of the 8-bit letters, pairs of cases (\x8A, \x9A; \x9F, \xFF; \xA5, \xB9),
        // some without a case (\xB5, \xDF) and some of no character (\x81).
        const char letters[] = {'a', 'A', 'b', 'B', '\xC0', '\xE0', '_', '\x8A', '\x9A', '\x9F', '\xFF', '\xA5', '\xB9', '\xB5', '\xDF', '\x81'};
        std::vector<std::string> names;
        // A fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same names on
        // every run, so a failing row can be found again.
        std::uint32_t seed = 12345;
        for (int i = 0; i < oneByOne + atOnce; ++i) {
            std::string name;
            seed = seed * 1103515245u + 12345u;
            // The upper bits are used because the low bits of such a generator repeat after a few
            // steps. Names have 0 to 3 letters: the first step gives 3554416254, whose upper half
            // is 54236, and 54236 % 4 is 0, so the first name is empty. With 16 letters there are
            // 1 + 16 + 256 + 4096 = 4369 possible names, so thousands of items must bring many
            // repeats.
            for (std::uint32_t n = (seed >> 16) % 4; n > 0; --n) {
                seed = seed * 1103515245u + 12345u;
                name += letters[(seed >> 16) % sizeof letters];
            }
            names.push_back(name);
        }
        // `plain` is the yardstick: it gets every name by itself, while `list` gets the first
        // `oneByOne` names that way and the rest in one call. Both see the names in the same
        // order, without which the order of equal texts could not be compared. The code page is
        // set while the boxes are still empty, so nothing has to be decoded anew.
        SortedListBox plain;
        SortedListBox list;
        plain.SetCodePage(CodePage(codePage));
        list.SetCodePage(CodePage(codePage));
        // Some of those added one by one come with their text given (the text
        // their bytes show), which is sorted by that text, not by the bytes.
        const auto addOne = [&](SortedListBox& box, int i) {
            const std::string& name = names[static_cast<std::size_t>(i)];
            // Both boxes take their first names through this helper, so the same items come with a
            // given text in each. The names after them have no given text in either box, as
            // AddStrings is handed bytes alone.
            if (i % 5 == 0)
                box.AddString(name, DecodeAnsi(name, CodePage(codePage)));
            else
                box.AddString(name);
        };
        for (int i = 0; i < oneByOne + atOnce; ++i)
            if (i < oneByOne)
                addOne(plain, i);
            else
                plain.AddString(names[static_cast<std::size_t>(i)]);
        for (int i = 0; i < oneByOne; ++i)
            addOne(list, i);
        list.AddStrings({names.begin() + oneByOne, names.end()});
        QCOMPARE(list.GetCount(), oneByOne + atOnce);
        const QStringList shown = Window::ItemsOf(&list);
        QCOMPARE(shown, Window::ItemsOf(&plain));
        // Matching texts do not prove that the bytes behind them moved along, so the bytes of each
        // row are compared too. Plain conditions are used so that a message is built only for a
        // row that fails; QFAIL then leaves the test.
        for (int i = 0; i < list.GetCount(); ++i) {
            if (list.GetText(i) != plain.GetText(i))
                QFAIL(qPrintable(QStringLiteral("item %1 holds other bytes").arg(i)));
            // Sorted and merged, each row's bytes still those its text shows.
            if (DecodeAnsi(list.GetText(i), CodePage(codePage)) != shown[i] || list.GetShownText(i) != shown[i])
                QFAIL(qPrintable(QStringLiteral("item %1 shows other bytes than it holds").arg(i)));
        }
    }

    // Another code page decodes the 8-bit items anew and sorts them again; the
    // selection stays on the same bytes, and a text given as it is stays.
    void listBoxTakesAnotherCodePage()
    {
        SortedListBox list;
        // The literal is split because "b" is a hexadecimal digit and would otherwise be taken
        // into the \x escape.
        list.AddString("\xC0" "b");
        list.AddString("\xE0" "a");
        // The bytes "file" and the text shown have nothing in common, which makes it visible
        // whether a row was decoded from its bytes or kept its given text.
        list.AddString("file", QStringLiteral("\u00DCber.esp"));
        QCOMPARE(Window::ItemsOf(&list), (QStringList{"\u00E0a", "\u00C0b", "\u00DCber.esp"}));
        list.SetCurSel(1);
        // In Windows-1251 the bytes 0xC0 and 0xE0 are the Cyrillic letter a in its two cases,
        // which sorts after Latin letters. The given text therefore moves up to row 0, and the
        // selected item goes from row 1 to row 2. A selection kept by row number would now be on
        // the wrong item.
        list.SetCodePage(quenbrook::CodePage::Windows1251);
        QCOMPARE(Window::ItemsOf(&list), (QStringList{"\u00DCber.esp", "\u0430a", "\u0410b"}));
        QCOMPARE(list.GetText(list.GetCurSel()), std::string("\xC0" "b"));
        QCOMPARE(list.GetText(0), std::string("file"));
        // An item added after the change is decoded with the new code page: 0xC1 becomes U+0411,
        // which sorts behind the other rows and so is the last.
        list.AddString("\xC1");
        QCOMPARE(list.GetShownText(list.GetCount() - 1), QStringLiteral("\u0411"));
    }

    // The user's keys and clicks select the rows as shown, and a selection
    // stays on its item when another is added above it, or goes with the items.
    void listBoxSelectsAsShown()
    {
        SortedListBox list;
        list.AddStrings({"delta", "Bravo", "charlie", "alpha"});
        list.resize(200, 200);
        list.show();
        // The click below is aimed at the place of a row in the viewport, so the box has to be on
        // the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, Window::CentreOfItem(&list, 2));
        QCOMPARE(list.GetText(list.GetCurSel()), std::string("charlie"));
        // The new item becomes row 0 and pushes "charlie" from row 2 to row 3, and the selection
        // must follow it.
        list.AddString("Aardvark");
        QCOMPARE(list.GetCurSel(), 3);
        QCOMPARE(list.GetText(3), std::string("charlie"));
        QTest::keyClick(&list, Qt::Key_End);
        QCOMPARE(list.GetText(list.GetCurSel()), std::string("delta"));
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(list.GetText(list.GetCurSel()), std::string("charlie"));
        // The two letters are typed without a pause and are searched as one beginning, "br", which
        // finds "Bravo" whatever the case.
        QTest::keyClicks(&list, QStringLiteral("br"));
        QCOMPARE(list.GetText(list.GetCurSel()), std::string("Bravo"));
        QTest::keyClick(&list, Qt::Key_Home);
        QCOMPARE(list.GetCurSel(), 0);
        // A row that does not exist clears the selection instead of leaving the old one or going
        // to the last row.
        list.SetCurSel(99);
        QCOMPARE(list.GetCurSel(), -1);
        // Row 4 is the last of the five. Selecting it first makes sure that ResetContent has a
        // selection to drop.
        list.SetCurSel(4);
        list.ResetContent();
        QCOMPARE(list.GetCurSel(), -1);
        QCOMPARE(Window::ItemsOf(&list), QStringList());
    }

    // A message box's icons are made once and look as the style's own; the
    // style stays of its kind, icons of a direction are not kept, and another
    // icon theme has them made anew.
    void standardIconsAreKeptAsTheStyleMakesThem()
    {
        KeepStandardIcons();  // kept already, as in the program: the same style stays
        QStyle* style = QApplication::style();
        // A second call must find its own style in place and leave it, not wrap it in another one.
        KeepStandardIcons();
        QCOMPARE(QApplication::style(), style);
        const auto* kept = qobject_cast<QProxyStyle*>(style);
        QVERIFY(kept);
        // A fresh style of the same kind, without the kept icons, shows what the icons should look
        // like.
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(kept->baseStyle()->name()));
        QVERIFY(plain);
        for (const QStyle::StandardPixmap which : {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                   QStyle::SP_MessageBoxCritical, QStyle::SP_DialogOkButton}) {
            const QIcon icon = style->standardIcon(which);
            // The same cache key means that the same icon was handed out twice. Against the fresh
            // style only the pixels can be compared, since icons made separately have different
            // keys.
            QCOMPARE(style->standardIcon(which).cacheKey(), icon.cacheKey());
            QVERIFY(!icon.isNull());
            QCOMPARE(icon.pixmap(32).toImage(), plain->standardIcon(which).pixmap(32).toImage());
        }
        // The back arrow depends on the direction of the layout, so two requests must give two
        // separately made icons.
        QVERIFY(style->standardIcon(QStyle::SP_ArrowBack).cacheKey() !=
                style->standardIcon(QStyle::SP_ArrowBack).cacheKey());
        const QIcon before = style->standardIcon(QStyle::SP_MessageBoxInformation);
        const QString theme = QIcon::themeName();
        QIcon::setThemeName(QStringLiteral("quenbrook-test-theme"));
        const QIcon other = style->standardIcon(QStyle::SP_MessageBoxInformation);
        // The theme is put back before the check, because a failing QVERIFY leaves the function at
        // once and later tests would run with the test's theme.
        QIcon::setThemeName(theme);
        QVERIFY(other.cacheKey() != before.cacheKey());
    }

    void dialogUnitsFollowTheFont_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("8 pt") << 8;
        QTest::newRow("16 pt") << 16;
    }
    void dialogUnitsFollowTheFont()
    {
        QFETCH(int, pointSize);
        QFont font(QStringLiteral("MS Shell Dlg"));
        font.setPointSize(pointSize);
        // The expected values are measured from the same font object, so the test holds whatever
        // font the machine puts in place of the named one.
        const QFontMetrics metrics(font);
        const DialogUnits units(font);
        const int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // The base width is the mean width of the 52 letters; adding 26, half of 52, rounds it to
        // the nearest pixel. A total of 338 gives 364 / 52 = 7, while 337 gives 363 / 52 = 6.
        QCOMPARE(units.baseWidth(), (letters + 26) / 52);
        QCOMPARE(units.baseHeight(), metrics.height());
        // A horizontal unit is a quarter of the base width, and a vertical unit an eighth of the
        // base height.
        QCOMPARE(units.X(4), units.baseWidth());
        QCOMPARE(units.Y(8), units.baseHeight());
        QCOMPARE(units.Size(265, 270), QSize(units.X(265), units.Y(270)));
        // Controls that touch in dialog units touch in pixels.
        QCOMPARE(units.Rect(21, 25, 7, 3).right() + 1, units.Rect(28, 25, 5, 3).left());
        QCOMPARE(units.Rect(21, 25, 7, 3).bottom() + 1, units.Rect(21, 28, 7, 3).top());
    }

    void filterInQtForm()
    {
        // The text holds pairs of a label and its patterns, separated by bars and closed by two
        // bars. Qt wants the patterns in brackets after the label, with spaces where the text has
        // semicolons.
        QCOMPARE(NameFilters(QStringLiteral("*.esp|*.esp||")), QStringList{"*.esp (*.esp)"});
        QCOMPARE(NameFilters(QStringLiteral("Plugins|*.esp;*.esm|All|*||")),
                 (QStringList{"Plugins (*.esp *.esm)", "All (*)"}));
        QCOMPARE(NameFilters(QString()), QStringList());
    }

    void openDialogAcceptsAMissingFileInAnExistingFolder()
    {
        TempDir dir;
        QStringList filters;
        bool nonNative = false;
        ModalScript look;
        // This script is never run itself. Its step is called by the step of `choose` below, so
        // that the dialog's filters and options are read before the name is entered, and whatever
        // the step returns is passed on.
        look.ChooseFile(Q(dir.Path("absent")));
        ModalScript choose;
        choose.Then([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            filters = dialog->nameFilters();
            nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
            return look.ReadyStep()(w);
        }, &QFileDialog::staticMetaObject);
        QStringList problems;
        auto chosen = RunDialog(kOpen, choose, problems);
        QCOMPARE(filters, QStringList{"*.esp (*.esp)"});
        // The script works on Qt's own widgets, which a dialog of the platform would not offer.
        QVERIFY(nonNative);
        QCOMPARE(problems, QStringList());
        // This check must come before the fields are read, as an empty optional may not be
        // dereferenced.
        QVERIFY(chosen);
        // The default extension is added to a name typed without one.
        QCOMPARE(chosen->name, std::string("absent.esp"));
        QCOMPARE(chosen->path, dir.Path("absent.esp"));
    }

    void openDialogRefusesAMissingFolder()
    {
        TempDir dir;
        SeenBox refused;
        ModalScript script;
        // The refusal only closes the warning; the file dialog stays open behind it. The last step
        // cancels it, since the call would not return otherwise, and this is why no file is
        // chosen.
        script.ChooseFile(Q(dir.Path("gone/x.esp"))).ReadBox(refused).CancelFileDialog();
        QStringList problems;
        auto chosen = RunDialog(kOpen, script, problems);
        QCOMPARE(problems, QStringList());
        QVERIFY(!chosen);
        QVERIFY(refused.text.contains(QStringLiteral("does not exist")));
        QCOMPARE(refused.icon, QMessageBox::Warning);
    }

    void saveDialogAsksBeforeReplacing()
    {
        TempDir dir;
        // The file has to exist beforehand, or there would be no question for the second step to
        // answer.
        const std::string path = dir.Write("master.esp", "x");
        ModalScript script;
        script.ChooseFile(Q(path)).Answer(QMessageBox::Yes);
        QStringList problems;
        auto chosen = RunDialog(kSave, script, problems);
        QCOMPARE(problems, QStringList());
        QVERIFY(chosen);
        QCOMPARE(chosen->path, path);
    }

    void messageBoxCaptionAndIcon_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("shown");
        QTest::newRow("information") << int(MessageIcon::Information) << int(QMessageBox::Information);
        QTest::newRow("stop") << int(MessageIcon::Stop) << int(QMessageBox::Critical);
        QTest::newRow("exclamation") << int(MessageIcon::Exclamation) << int(QMessageBox::Warning);
    }
    void messageBoxCaptionAndIcon()
    {
        QFETCH(int, icon);
        QFETCH(int, shown);
        SeenBox box;
        ModalScript script;
        script.ReadBox(box);
        // The tags and the line break must reach the box unchanged, neither escaped nor dropped.
        QCOMPARE(script.Run([&] { ShowMessage(nullptr, "<b>a</b>\nb", MessageIcon(icon)); }), QStringList());
        QCOMPARE(box.caption, QStringLiteral("Quenbrook"));
        QCOMPARE(int(box.icon), shown);
        QCOMPARE(box.text, QStringLiteral("<b>a</b>\nb"));
    }

    // The question box: Yes and No, No the default; only Yes answers true. The
    // arrow shows while it is asked within a wait.
    void askBoxAnswers_data()
    {
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("No") << int(QMessageBox::No) << false;
    }
    void askBoxAnswers()
    {
        QFETCH(int, press);
        QFETCH(bool, yes);
        SeenBox box;
        // A shape that differs from the expected arrow, so that the later comparison fails if the
        // step never ran.
        Qt::CursorShape during = Qt::BlankCursor;
        ModalScript script;
        script.Then([&](QWidget* w) {
            during = QApplication::overrideCursor()->shape();
            return ModalScript::ReadAndClose(w, box, QMessageBox::StandardButton(press));
        });
        // Starts as the opposite of the expected answer, so the test passes only if the box's
        // answer was really stored.
        bool answer = !yes;
        QCOMPARE(script.Run([&] {
            // Override cursors form a stack: the arrow is laid over the wait cursor, and leaving
            // the lambda removes them in reverse order. The final check for no override cursor
            // shows that both are gone.
            WaitCursor wait;
            const ArrowCursor arrow;
            answer = ShowMessage(nullptr, "Go on?", MessageIcon::Stop, MessageButtons::YesNo) == MessageAnswer::Yes;
        }), QStringList());
        QCOMPARE(answer, yes);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.byDefault, QMessageBox::No);
        QCOMPARE(box.caption, QStringLiteral("Quenbrook"));
        QCOMPARE(during, Qt::ArrowCursor);
        QVERIFY(!QApplication::overrideCursor());
    }

    void commandErrorsEndInAStopBox_data()
    {
        QTest::addColumn<bool>("fileError");
        QTest::newRow("file error") << true;
        QTest::newRow("other error") << false;
    }
    void commandErrorsEndInAStopBox()
    {
        QFETCH(bool, fileError);
        SeenBox box;
        // A pointer value that is neither null nor ever followed. The comparison with nullptr at
        // the end can then succeed only if the step really read the cursor while the box was open.
        const QCursor* cursorDuringBox = reinterpret_cast<const QCursor*>(1);
        bool ranOn = false;
        ModalScript script;
        script.Then([&](QWidget* w) {
            cursorDuringBox = QApplication::overrideCursor();
            return ModalScript::ReadAndClose(w, box);
        });
        QCOMPARE(script.Run([&] {
            RunCommand(nullptr, [&] {
                // The wait cursor belongs to the command itself, so the exception destroys it on
                // its way out to RunCommand. The box must therefore open with no override cursor
                // left.
                WaitCursor wait;
                if (fileError)
                    throw FileError(FileError::Cause::DiskFull, "/games/master.esp");
                throw std::runtime_error("something else");
                ranOn = true;
            });
        }), QStringList());
        QVERIFY(!ranOn);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.caption, QStringLiteral("Quenbrook"));
        // A FileError is worded from its cause and its path, while another exception shows its own
        // message as it stands.
        QCOMPARE(box.text, fileError ? QStringLiteral("Disk full while accessing /games/master.esp.")
                                     : QStringLiteral("something else"));
        QCOMPARE(cursorDuringBox, nullptr);
        QVERIFY(!QApplication::overrideCursor());
    }

    void commandWithoutErrorShowsNothing()
    {
        bool ran = false;
        ModalScript none;
        // The script has no steps, as no box is expected. `ran` shows that the command was really
        // called, which the empty list of problems alone would not.
        QCOMPARE(none.Run([&] { RunCommand(nullptr, [&] { ran = true; }); }), QStringList());
        QVERIFY(ran);
    }
};

QUENBROOK_GUI_TEST_MAIN(UiLayerTest)
#include "UiLayerTest.moc"
