#pragma once

#include "ui/DialogUnits.h"
#include "ui/TemplateDialog.h"

#include <QDialog>
#include <QIcon>

#include <map>

namespace quenbrook {

// The dialog's window on Qt: a QDialog built from the template, every control
// with its id as object name, its geometry converted from dialog units with
// the dialog font's metrics, in the template's tab order. What happens to it
// goes to its TemplateDialog: clicks and double clicks, Enter and Escape, the
// close box, dropped files.
class TemplateDialog::Window : public QDialog
{
public:
    Window(TemplateDialog& owner, QWidget* parent);

    TemplateDialog& Owner() const { return m_owner; }
    // The control of this id; null when the template has none.
    QWidget* Item(int id) const;
    const DialogUnits& Units() const { return m_units; }

    // Runs OnInitDialog, once, before the dialog first appears.
    void Initialise();
    void ApplyMenuCommand(const MenuCommand& item);
    void ApplyIcon(int resource);

    // Escape and the close box are the Cancel command, which may keep the
    // dialog open.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // A dialog of its own, with no owner, is placed wholly on its screen, its
    // title bar and frame included (the window system would centre it without
    // its frame); one with an owner is placed over it, as Qt does.
    void setVisible(bool visible) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Build(const DialogTemplate& dialog);

    TemplateDialog& m_owner;
    DialogUnits m_units;
    std::map<int, QWidget*> m_controls;
    QWidget* m_firstTabStop = nullptr;
    bool m_initialised = false;
    bool m_menuCommandAdded = false;
};

namespace qt {

// The window of `dialog`; null for none.
QWidget* WidgetOf(const TemplateDialog* dialog);

// The program's icon resource `id`: the Qt resource of that number,
// ":/icons/ID.svg", which the program links in; null when there is none.
QIcon IconResource(int id);

} // namespace qt

} // namespace quenbrook
