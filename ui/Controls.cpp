// Controls as Qt's widgets, found in the dialog's window by their ids.

#include "ui/Controls.h"

#include "ui/AnsiText.h"
#include "ui/DialogWindow.h"
#include "ui/SortedListBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace quenbrook {

namespace {

QWidget* Item(const TemplateDialog* dialog, int id)
{
    return dialog && dialog->NativeWindow() ? dialog->NativeWindow()->Item(id) : nullptr;
}

SortedListBox* List(const TemplateDialog* dialog, int id) { return dynamic_cast<SortedListBox*>(Item(dialog, id)); }

QProgressBar* Bar(const TemplateDialog* dialog, int id) { return qobject_cast<QProgressBar*>(Item(dialog, id)); }

QString WindowText(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return widget->windowTitle();
}

void SetWindowText(QWidget* widget, const QString& text)
{
    if (!widget || WindowText(widget) == text)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else
        widget->setWindowTitle(text);
}

} // namespace

Control::operator bool() const { return Item(m_dialog, m_id) != nullptr; }

std::string Control::GetText() const
{
    const QWidget* widget = Item(m_dialog, m_id);
    return widget ? ToFileName(WindowText(widget)) : std::string();
}

void Control::SetText(const std::string& text) const { SetWindowText(Item(m_dialog, m_id), FromFileName(text)); }

void Control::SetAnsiText(const std::string& bytes, CodePage codePage) const
{
    SetWindowText(Item(m_dialog, m_id), DecodeAnsi(bytes, codePage));
}

void Control::Enable(bool enable) const
{
    if (QWidget* widget = Item(m_dialog, m_id))
        widget->setEnabled(enable);
}

bool Control::IsEnabled() const
{
    const QWidget* widget = Item(m_dialog, m_id);
    return widget && widget->isEnabled();
}

void Control::Show(bool show) const
{
    if (QWidget* widget = Item(m_dialog, m_id))
        widget->setVisible(show);
}

// Shown as the system has it: the control's own state, whether or not its dialog is on screen.
bool Control::IsVisible() const
{
    const QWidget* widget = Item(m_dialog, m_id);
    return widget && !widget->isHidden();
}

void Control::SetFocus() const
{
    if (QWidget* widget = Item(m_dialog, m_id))
        widget->setFocus(Qt::OtherFocusReason);
}

void Control::MakeDefault() const
{
    // Qt takes the default from the dialog's other buttons.
    if (auto* button = qobject_cast<QPushButton*>(Item(m_dialog, m_id)))
        button->setDefault(true);
}

void Control::SetWidth(int width) const
{
    QWidget* widget = Item(m_dialog, m_id);
    if (!widget)
        return;
    // From the template's left edge, so that controls of the same edges in
    // dialog units have the same in pixels.
    const DialogUnits& units = m_dialog->NativeWindow()->Units();
    for (const ControlTemplate& c : m_dialog->Template().controls)
        if (c.id == m_id) {
            widget->setFixedWidth(units.Rect(c.x, c.y, width, c.cy).width());
            return;
        }
}

void Control::SetToolTip(const std::string& text) const
{
    if (QWidget* widget = Item(m_dialog, m_id))
        widget->setToolTip(FromFileName(text));
}

void ListBox::ResetContent() const
{
    if (SortedListBox* list = List(m_dialog, m_id))
        list->ResetContent();
}

int ListBox::AddString(const std::string& bytes) const
{
    SortedListBox* list = List(m_dialog, m_id);
    return list ? list->AddString(bytes) : -1;
}

int ListBox::AddString(const std::string& bytes, const std::string& shown) const
{
    SortedListBox* list = List(m_dialog, m_id);
    return list ? list->AddString(bytes, FromFileName(shown)) : -1;
}

void ListBox::AddStrings(const std::vector<std::string_view>& bytes) const
{
    if (SortedListBox* list = List(m_dialog, m_id))
        list->AddStrings(bytes);
}

void ListBox::SetCodePage(CodePage codePage) const
{
    if (SortedListBox* list = List(m_dialog, m_id))
        list->SetCodePage(codePage);
}

int ListBox::GetCount() const
{
    const SortedListBox* list = List(m_dialog, m_id);
    return list ? list->GetCount() : 0;
}

int ListBox::GetCurSel() const
{
    const SortedListBox* list = List(m_dialog, m_id);
    return list ? list->GetCurSel() : -1;
}

void ListBox::SetCurSel(int index) const
{
    if (SortedListBox* list = List(m_dialog, m_id))
        list->SetCurSel(index);
}

std::string ListBox::GetText(int index) const
{
    const SortedListBox* list = List(m_dialog, m_id);
    return list ? list->GetText(index) : std::string();
}

std::string ListBox::GetShownText(int index) const
{
    const SortedListBox* list = List(m_dialog, m_id);
    return list ? ToFileName(list->GetShownText(index)) : std::string();
}

void ProgressBar::SetRange(int lower, int upper) const
{
    if (QProgressBar* bar = Bar(m_dialog, m_id))
        bar->setRange(lower, upper);
}

void ProgressBar::SetPos(int position) const
{
    if (QProgressBar* bar = Bar(m_dialog, m_id))
        bar->setValue(position);
}

int ProgressBar::GetPos() const
{
    const QProgressBar* bar = Bar(m_dialog, m_id);
    return bar ? bar->value() : 0;
}

} // namespace quenbrook
