#include "ui/Dialog.h"

#include "ui/AnsiText.h"
#include "ui/DialogUnits.h"
#include "ui/SortedListBox.h"

#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace quenbrook {

namespace {

// The program's icon resource `id`: the Qt resource of that number, as the
// program's resource library registers it; null when there is none.
QIcon IconResource(int id)
{
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QWidget* MakeControl(const ControlTemplate& c, const DialogUnits& units, QWidget* parent)
{
    const QString text = QString::fromLatin1(c.text);
    QWidget* widget = nullptr;
    switch (c.kind) {
    case ControlClass::Button:
        if (c.styles & kGroupBox) {
            widget = new QGroupBox(text, parent);
        } else {
            auto* button = new QPushButton(text, parent);
            // Qt would otherwise make the first button the default; Enter is
            // handled by the dialog, as it goes to the focused button.
            button->setAutoDefault(false);
            button->setDefault(c.styles & kDefPushButton);
            widget = button;
        }
        break;
    case ControlClass::Edit: {
        auto* edit = new QLineEdit(text, parent);
        edit->setReadOnly(c.styles & kReadOnly);
        edit->setFrame(c.styles & kBorder);
        widget = edit;
        break;
    }
    case ControlClass::ListBox: {
        auto* list = c.styles & kSort ? new SortedListBox(parent) : new QListWidget(parent);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(c.styles & kVScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (!(c.styles & kBorder))
            list->setFrameShape(QFrame::NoFrame);
        widget = list;
        break;
    }
    case ControlClass::Static: {
        auto* label = new QLabel(parent);
        if (c.styles & kIcon) {
            const QRect box = units.Rect(c.x, c.y, c.cx, c.cy);
            const int side = std::min(box.width(), box.height());
            const QIcon icon = IconResource(c.resource);
            if (!icon.isNull())
                label->setPixmap(icon.pixmap(side, side));
        } else {
            label->setText(text);
            label->setTextFormat(Qt::PlainText);
        }
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
    }
    case ControlClass::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
        widget = bar;
        break;
    }
    }
    widget->setGeometry(units.Rect(c.x, c.y, c.cx, c.cy));
    if (c.name)
        widget->setObjectName(QString::fromLatin1(c.name));
    widget->setProperty("controlId", c.id);
    if (c.kind == ControlClass::Static || c.kind == ControlClass::ProgressBar || (c.styles & kGroupBox))
        widget->setFocusPolicy(Qt::NoFocus);
    else if (!(c.styles & kTabStop))
        widget->setFocusPolicy(Qt::ClickFocus);
    return widget;
}

Qt::WindowFlags WindowFlags(std::uint32_t styles)
{
    Qt::WindowFlags flags = (styles & kAppWindow) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint;
    if (styles & kCaption)
        flags |= Qt::WindowTitleHint;
    if (styles & kSysMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (styles & kMinimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (styles & kMaximizeBox)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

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
    if (WindowText(widget) == text)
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

void DataExchange::Text(int id, std::string& value)
{
    QWidget* control = m_dialog.GetDlgItem(id);
    if (!control)
        return;
    // These texts are file names and counts, spelled as the system spells file names.
    if (m_bSaveAndValidate)
        value = ToFileName(WindowText(control));
    else
        SetWindowText(control, FromFileName(value));
}

void DataExchange::AnsiText(int id, std::string& value)
{
    if (QWidget* control = m_dialog.GetDlgItem(id); control && !m_bSaveAndValidate)
        SetWindowText(control, DecodeAnsi(value));
}

void DataExchange::Control(int id, SortedListBox*& member)
{
    if (!member)
        member = dynamic_cast<SortedListBox*>(m_dialog.GetDlgItem(id));
}

void DataExchange::Control(int id, QProgressBar*& member)
{
    if (!member)
        member = qobject_cast<QProgressBar*>(m_dialog.GetDlgItem(id));
}

CDialog::CDialog(const DialogTemplate& dialog, QWidget* parent) : QDialog(parent)
{
    Build(dialog);
}

void CDialog::Build(const DialogTemplate& dialog)
{
    QFont font(QString::fromLatin1(dialog.fontFace));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(dialog.pointSize);
    setFont(font);
    const DialogUnits units(font);

    setWindowFlags(WindowFlags(dialog.styles));
    setWindowTitle(QString::fromLatin1(dialog.caption));
    setFixedSize(units.Size(dialog.cx, dialog.cy));

    QWidget* previous = nullptr;
    for (const ControlTemplate& c : dialog.controls) {
        QWidget* widget = MakeControl(c, units, this);
        // A group box is drawn around the controls, never over them.
        if (c.styles & kGroupBox)
            widget->lower();
        if (c.id != kIdStatic)
            m_controls.emplace(c.id, widget);
        if (c.styles & kTabStop) {
            if (previous)
                setTabOrder(previous, widget);
            else
                m_firstTabStop = widget;
            previous = widget;
        }
        if (c.id == kIdOk)
            if (auto* button = qobject_cast<QPushButton*>(widget))
                connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
        if (c.id == kIdCancel)
            if (auto* button = qobject_cast<QPushButton*>(widget))
                connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
    }
}

int CDialog::DoModal() { return exec(); }

void CDialog::Create() { Initialise(); }

void CDialog::SetDlgItemText(int id, const QString& text)
{
    if (QWidget* control = GetDlgItem(id))
        SetWindowText(control, text);
}

QWidget* CDialog::GetDlgItem(int id) const
{
    auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

void CDialog::UpdateData(bool saveAndValidate)
{
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
}

void CDialog::DoDataExchange(DataExchange&) {}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    UpdateData(true);
    accept();
}

void CDialog::OnCancel() { reject(); }

void CDialog::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    if (OnInitDialog() && m_firstTabStop)
        m_firstTabStop->setFocus(Qt::OtherFocusReason);
}

void CDialog::showEvent(QShowEvent* event)
{
    Initialise();
    QDialog::showEvent(event);
}

void CDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // Enter presses the push button that has the focus, else the default one;
        // with neither it is the OK command, as on the OK button.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
            focused->click();
            return;
        }
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible()) {
                if (button->isEnabled())
                    button->click();
                return;
            }
        }
        OnOK();
        return;
    }
    if (event->key() == Qt::Key_Escape && !event->modifiers()) {
        OnCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quenbrook
