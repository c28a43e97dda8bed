#include "ui/Dialog.h"

#include "ui/AnsiText.h"
#include "ui/DialogUnits.h"
#include "ui/SortedListBox.h"
#include "ui/StaticText.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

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
        if (c.styles & kIcon) {
            auto* icon = new QLabel(parent);
            const QRect box = units.Rect(c.x, c.y, c.cx, c.cy);
            const int side = std::min(box.width(), box.height());
            const QIcon picture = IconResource(c.resource);
            if (!picture.isNull())
                icon->setPixmap(picture.pixmap(side, side));
            icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            widget = icon;
        } else {
            auto* label = new StaticText(parent);
            label->setText(text);
            widget = label;
        }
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

void DataExchange::PathToolTip(int id, const std::string& path)
{
    if (QWidget* control = m_dialog.GetDlgItem(id); control && !m_bSaveAndValidate)
        control->setToolTip(FromFileName(path));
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
    m_baseHeight = units.baseHeight();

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

void CDialog::DragAcceptFiles() { setAcceptDrops(true); }

void CDialog::OnDropFiles(const std::vector<std::string>&, int) {}

namespace {

// The local files a drag carries; empty when it carries anything else too.
std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.push_back(ToFileName(QDir::toNativeSeparators(url.toLocalFile())));
    }
    return paths;
}

} // namespace

void CDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CDialog::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> paths = DroppedFiles(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    OnDropFiles(paths, event->position().toPoint().y() * 8 / m_baseHeight);
}

void CDialog::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    if (OnInitDialog() && m_firstTabStop)
        m_firstTabStop->setFocus(Qt::OtherFocusReason);
}

namespace {

// The frame the window manager will draw around a window, guessed before the
// window has one: that of another window of the program that has one, else a
// title bar as high as the style's and no border. A guess too large only moves
// the window up a little; its frame's real extents are known once it is shown.
QMargins GuessedFrame(const QWidget* window)
{
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && other->frameGeometry() != other->geometry())
            return {other->geometry().left() - other->frameGeometry().left(),
                    other->geometry().top() - other->frameGeometry().top(),
                    other->frameGeometry().right() - other->geometry().right(),
                    other->frameGeometry().bottom() - other->geometry().bottom()};
    return {0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0};
}

} // namespace

void CDialog::setVisible(bool visible)
{
    if (visible && !parentWidget() && !testAttribute(Qt::WA_Moved) && !isVisible()) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect room = screen->availableGeometry();
            const QMargins frame = GuessedFrame(this);
            const QSize whole = size().grownBy(frame);
            // Centred, the frame's top left corner never above or left of the room.
            const QPoint at(std::max(room.left(), room.left() + (room.width() - whole.width()) / 2),
                            std::max(room.top(), room.top() + (room.height() - whole.height()) / 2));
            // Where the frame goes, as a window that is not yet shown takes it.
            move(at);
        }
    }
    QDialog::setVisible(visible);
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
