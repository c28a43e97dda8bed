#pragma once

// The main dialog shown for one test, with its controls found by their ids.

#include "app/MergeDlg.h"
#include "tests/gui/ModalScript.h"
#include "ui/DialogWindow.h"
#include "ui/SortedListBox.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

// The Qt window of a dialog of the layer.
inline QDialog& QtWindow(const quenbrook::TemplateDialog& dialog) { return *dialog.NativeWindow(); }

// The dialog whose window `w` is, when it is a D; else null.
template <class D>
D* DialogOf(QWidget* w)
{
    auto* window = dynamic_cast<quenbrook::TemplateDialog::Window*>(w);
    return window ? dynamic_cast<D*>(&window->Owner()) : nullptr;
}

class Window
{
public:
    Window()
    {
        // No OpenMW unless a test gives it one.
        dlg.m_openMwPlaces.clear();
        dlg.Create();
        dlg.Show();
        m_exposed = QTest::qWaitForWindowExposed(&win);
    }
    bool exposed() const { return m_exposed; }

    QPushButton* Button(const char* id) const { return win.findChild<QPushButton*>(QLatin1String(id)); }
    quenbrook::SortedListBox* List(const char* id) const { return ListIn(win, id); }
    static quenbrook::SortedListBox* ListIn(const QWidget& window, const char* id)
    {
        return dynamic_cast<quenbrook::SortedListBox*>(window.findChild<QAbstractItemView*>(QLatin1String(id)));
    }
    QString EditText(const char* id) const { return win.findChild<QLineEdit*>(QLatin1String(id))->text(); }
    QString StaticText(const char* id) const { return win.findChild<QLabel*>(QLatin1String(id))->text(); }

    // The shown texts of a list box, top to bottom, as its view has them to paint.
    QStringList Items(const char* id) const { return ItemsOf(List(id)); }
    static QStringList ItemsOf(const QAbstractItemView* list)
    {
        const QAbstractItemModel* rows = list->model();
        QStringList items;
        for (int i = 0; i < rows->rowCount(); ++i)
            items << rows->index(i, 0).data(Qt::DisplayRole).toString();
        return items;
    }
    // The centre of item `row` as the list box paints it, in its viewport.
    static QPoint CentreOfItem(const QAbstractItemView* list, int row)
    {
        return list->visualRect(list->model()->index(row, 0)).center();
    }

    // A real click on the button while `script` answers the windows it opens.
    QStringList Click(const char* id, ModalScript& script)
    {
        return script.Run([&] { QTest::mouseClick(Button(id), Qt::LeftButton); });
    }
    QStringList Click(const char* id)
    {
        ModalScript none;
        return Click(id, none);
    }

    // A real double click on item `row` of the list box.
    QStringList DoubleClick(const char* id, int row, ModalScript& script)
    {
        QAbstractItemView* list = List(id);
        const QPoint at = CentreOfItem(list, row);
        return script.Run([&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        });
    }

    // A click that shows one message box, read into `box` and closed.
    QStringList ClickReading(const char* id, SeenBox& box)
    {
        ModalScript script;
        script.ReadBox(box);
        return Click(id, script);
    }

    // Files dropped from a file manager at `at` (the dialog's coordinates), as
    // Qt delivers them: to the control there, which passes them to the dialog.
    QStringList Drop(const QStringList& paths, QPoint at, ModalScript& script)
    {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        QMimeData data;
        data.setUrls(urls);
        QWidget* target = win.childAt(at);
        if (!target)
            target = &win;
        const QPointF local = target->mapFrom(&win, at);
        return script.Run([&] {
            QDragEnterEvent enter(local.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &enter);
            if (!enter.isAccepted())
                return;
            QDropEvent drop(local, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &drop);
        });
    }
    // The centre of control `id`, in the dialog's coordinates.
    QPoint CentreOf(const char* id) const
    {
        const QWidget* control = win.findChild<QWidget*>(QLatin1String(id));
        return control->mapTo(&win, control->rect().center());
    }

    // "Browse" (or "Create New") with the file dialog given `path`.
    QStringList Choose(const char* id, const QString& path)
    {
        ModalScript script;
        script.ChooseFile(path);
        return Click(id, script);
    }

    CMergeDlg dlg;
    QDialog& win = QtWindow(dlg);

private:
    bool m_exposed = false;
};

// What one side of the window shows.
struct SideShown
{
    QString file;
    QStringList items;
    QString count;
    bool operator==(const SideShown&) const = default;
};

inline SideShown MasterShown(const Window& w)
{
    return {w.EditText("IDC_MASTER_FILE"), w.Items("IDC_MASTER_LISTS"), w.StaticText("IDC_MASTER_COUNT")};
}
inline SideShown MergeShown(const Window& w)
{
    return {w.EditText("IDC_MERGE_FILE"), w.Items("IDC_MERGE_LISTS"), w.StaticText("IDC_MERGE_COUNT")};
}
