#pragma once

#include "ui/DialogTemplate.h"

#include <QDialog>

#include <map>
#include <string>
#include <vector>

class QProgressBar;

namespace quenbrook {

class CDialog;
class SortedListBox;

// One run of a dialog's data exchange, in one direction.
class DataExchange
{
public:
    DataExchange(CDialog& dialog, bool saveAndValidate) : m_dialog(dialog), m_bSaveAndValidate(saveAndValidate) {}

    // The window text of control `id`: read into `value`, or set from it where it differs.
    void Text(int id, std::string& value);
    // The 8-bit text of a static, shown decoded as Windows-1252. The user cannot
    // change a static, so reading it back leaves `value` as it is.
    void AnsiText(int id, std::string& value);
    // The full path of a file as the tooltip of control `id`, which names it;
    // none for an empty path. Shown only.
    void PathToolTip(int id, const std::string& path);
    // Binds `member` to control `id` the first time.
    void Control(int id, SortedListBox*& member);
    void Control(int id, QProgressBar*& member);

private:
    CDialog& m_dialog;
    bool m_bSaveAndValidate;
};

// A dialog built from its template: every control with its id as object name,
// its geometry converted from dialog units with the dialog font's metrics, in
// the template's tab order.
class CDialog : public QDialog
{
public:
    CDialog(const DialogTemplate& dialog, QWidget* parent);

    int DoModal();
    // Initialises the dialog (OnInitDialog) without showing it, for a modeless
    // dialog that its owner then shows and hides.
    void Create();
    // The control of this id; null when the template has none.
    QWidget* GetDlgItem(int id) const;
    // Runs the data exchange: true takes the controls' contents into the
    // members, false shows the members in the controls.
    void UpdateData(bool saveAndValidate = true);
    void SetDlgItemText(int id, const QString& text);
    // Lets the user drop files from a file manager on the dialog: OnDropFiles
    // receives them.
    void DragAcceptFiles();

protected:
    virtual void DoDataExchange(DataExchange& dx);
    // Runs once, before the dialog first appears; true gives the focus to the
    // first control in tab order.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Files dropped on the dialog, by their full paths, at `y` dialog units
    // from its top. Nothing by default.
    virtual void OnDropFiles(const std::vector<std::string>& paths, int y);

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
    void Initialise();

    std::map<int, QWidget*> m_controls;
    QWidget* m_firstTabStop = nullptr;
    bool m_initialised = false;
    int m_baseHeight = 8;  // pixels per eight vertical dialog units
};

} // namespace quenbrook
