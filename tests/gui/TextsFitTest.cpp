// Every text of every dialog fits its control, at its longest: counts of a
// million lists or plugins read whole. Run at the screen scale the test
// process was started with (ctest runs it at 1 and at 2).

#include "app/AboutDlg.h"
#include "automerge/dialogs/AutoMergeDlg.h"
#include "tests/gui/GuiTestMain.h"
#include "app/MergeDlg.h"
#include "automerge/dialogs/ProgressDlg.h"
#include "res/Resource.h"
#include "tests/gui/Window.h"
#include "ui/StaticText.h"

#include <QGroupBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include <memory>

using namespace quenbrook;

namespace {

// What is wrong with `control`'s text, or empty text when it fits.
QString Misfit(QWidget* control)
{
    // Widths are measured in the control's own font, as a control may be given another font than
    // its dialog.
    const QFontMetricsF metrics(control->font());
    const QString name = control->objectName().isEmpty() ? control->metaObject()->className() : control->objectName();
    auto tooWide = [&](const QString& text, qreal room) {
        return QStringLiteral("%1: \"%2\" needs %3 px, has %4").arg(name, text).arg(metrics.horizontalAdvance(text)).arg(room);
    };
    // The first misfit found is returned, so a control whose text is too wide is not also reported
    // for its height or place.
    if (auto* label = dynamic_cast<StaticText*>(control)) {
        const QRect room = label->contentsRect();
        if (metrics.horizontalAdvance(label->shownText()) > room.width())
            return tooWide(label->shownText(), room.width());
        // The height of a single line is compared, so this does not show that several lines would
        // fit.
        if (metrics.height() > room.height())
            return QStringLiteral("%1: a line is %2 px high, has %3").arg(name).arg(metrics.height()).arg(room.height());
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The style is asked for the area left to the text inside the button's border; measuring
        // against the whole button would let text run over the border and still pass.
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        if (metrics.horizontalAdvance(button->text()) > room.width())
            return tooWide(button->text(), room.width());
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // Two ways to fail: the label's rectangle leaves the group box, or it stays inside but is
        // narrower than the title. The room reported runs from the label's left edge to the
        // group's right edge.
        if (!group->rect().contains(label) || metrics.horizontalAdvance(group->title()) > label.width())
            return tooWide(group->title(), group->rect().right() - label.left());
    }
    // Every kind of control gets here, including edits and lists, whose text is not measured
    // above. The geometry is in the parent's coordinates, as is the parent's rect, so the two
    // compare directly; the control must have a parent.
    if (!control->parentWidget()->rect().contains(control->geometry()))
        return QStringLiteral("%1 reaches outside its dialog").arg(name);
    return {};
}

QStringList Misfits(const TemplateDialog& dlg)
{
    QStringList misfits;
    // Direct children only: widgets nested inside a control, such as a list's viewport, belong to
    // that control and are not laid out by the dialog.
    for (QWidget* control : QtWindow(dlg).findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (const QString misfit = Misfit(control); !misfit.isEmpty())
            misfits << misfit;
    return misfits;
}

} // namespace

// Each test fills a dialog, then compares its misfits with an empty list, so that a failure prints
// the text and the pixels concerned. The dialogs need not be shown for this.
class TextsFitTest : public QObject
{
    Q_OBJECT

private slots:
    void countsOfTheMainDialog_data()
    {
        QTest::addColumn<QString>("count");
        // The row is named by the bare number while its value is the whole text, as in "6002
        // Leveled Lists".
        for (const char* count : {"0", "10", "6002", "60000", "999999", "1000000"})
            QTest::newRow(count) << QStringLiteral("%1 Leveled Lists").arg(count);
    }
    void countsOfTheMainDialog()
    {
        QFETCH(QString, count);
        CMergeDlg dlg;
        dlg.m_strMasterCount = dlg.m_strMergeCount = count.toStdString();
        dlg.m_strMasterFile = dlg.m_strMergeFile = "A plugin with a name longer than its edit can show at once.esp";
        // Passing false copies the fields into the controls; without it the new texts would not be
        // there to measure.
        dlg.UpdateData(false);
        QCOMPARE(Misfits(dlg), QStringList());
        // A text that had been shortened to its room would pass the fit check, so the counts must
        // also be shown whole.
        for (const char* id : {"IDC_MASTER_COUNT", "IDC_MERGE_COUNT"})
            QCOMPARE(QtWindow(dlg).findChild<StaticText*>(QLatin1String(id))->shownText(), count);
    }

    void pluginsCount()
    {
        quenbrook::RunMemory memory;
        CAutoMergeDlg dlg(memory);
        const QString title = QStringLiteral("1000000 plugins currently used");
        dlg.SetDlgItemText(IDC_PLUGIN_COUNT, title.toStdString());
        // The title is read back first, because a group box still holding a shorter title would
        // fit and prove nothing.
        QCOMPARE(QtWindow(dlg).findChild<QGroupBox*>(QStringLiteral("IDC_PLUGIN_COUNT"))->title(), title);
        QCOMPARE(Misfits(dlg), QStringList());
    }

    // A plugin's name of any length: both of its ends stay in view.
    void progressText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << "Better Loot.esp";
        QTest::newRow("long") << "Tamriel Rebuilt - Sacred East and Old Ebonheart, with every patch, 24.12.esp";
    }
    void progressText()
    {
        QFETCH(QString, name);
        CProgressDlg dlg;
        dlg.Create();
        dlg.m_strProgressText = "Merging..." + name.toStdString();
        dlg.UpdateData(false);
        QCOMPARE(Misfits(dlg), QStringList());
        const QString shown = QtWindow(dlg).findChild<StaticText*>(QStringLiteral("IDC_PROGRESS_TEXT"))->shownText();
        // The middle of a long name may be left out, but a text cut at its end would fit and still
        // fail here, having lost ".esp".
        QVERIFY2(shown.startsWith(QStringLiteral("Merging...")) && shown.endsWith(QStringLiteral(".esp")),
                 qPrintable(shown));
    }

    void aboutBox()
    {
        // The texts are measured as the constructor leaves them, with no field to fill in first.
        CAboutDlg dlg;
        QCOMPARE(Misfits(dlg), QStringList());
    }
};

QUENBROOK_GUI_TEST_MAIN(TextsFitTest)
#include "TextsFitTest.moc"
