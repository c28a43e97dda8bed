// Dialogs as Qt Widgets makes them: a QDialog with a widget per control of
// the template, placed from dialog units.

#include "ui/DialogWindow.h"

#include "ui/AnsiText.h"
#include "ui/SystemDialogs.h"
#include "ui/SortedListBox.h"
#include "ui/StaticText.h"

#include <QAction>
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
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace quenbrook {

namespace {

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
        QAbstractItemView* list = nullptr;
        if (c.styles & kSort)
            list = new SortedListBox(parent);
        else
            list = new QListWidget(parent);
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
            const QIcon picture = qt::IconResource(c.resource);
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

QFont TemplateFont(const DialogTemplate& dialog)
{
    QFont font(QString::fromLatin1(dialog.fontFace));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(dialog.pointSize);
    return font;
}

} // namespace

namespace qt {

QWidget* WidgetOf(const TemplateDialog* dialog) { return dialog ? dialog->NativeWindow() : nullptr; }

QIcon IconResource(int id)
{
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace qt

TemplateDialog::TemplateDialog(const DialogTemplate& dialog, TemplateDialog* parent)
    : m_template(dialog), m_parent(parent), m_window(std::make_unique<Window>(*this, qt::WidgetOf(parent)))
{
}

TemplateDialog::~TemplateDialog() = default;

int TemplateDialog::DoModal() { return m_window->exec(); }

void TemplateDialog::Create() { m_window->Initialise(); }

void TemplateDialog::Show()
{
    m_window->setWindowModality(m_blockOthers ? Qt::ApplicationModal : Qt::NonModal);
    m_window->show();
}

void TemplateDialog::Hide() { m_window->hide(); }

bool TemplateDialog::IsVisible() const { return m_window->isVisible(); }

void TemplateDialog::BlockOtherWindows() { m_blockOthers = true; }

void TemplateDialog::EndDialog(int result) { m_window->done(result); }

// Events that wait are handled, paint events among them, but no click and no
// key: the modal boxes that follow a command block those held back here.
void TemplateDialog::RepaintNow() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void TemplateDialog::AddSystemMenuCommand(int command, const std::string& text, std::function<void()> handler)
{
    m_menuCommands.push_back({command, text, std::move(handler)});
    m_window->ApplyMenuCommand(m_menuCommands.back());
}

void TemplateDialog::SetIcon(int resource)
{
    m_icon = resource;
    m_window->ApplyIcon(resource);
}

void TemplateDialog::AcceptDroppedFiles()
{
    m_acceptDrops = true;
    m_window->setAcceptDrops(true);
}

TemplateDialog::Window::Window(TemplateDialog& owner, QWidget* parent)
    : QDialog(parent), m_owner(owner), m_units(TemplateFont(owner.Template()))
{
    Build(owner.Template());
}

void TemplateDialog::Window::Build(const DialogTemplate& dialog)
{
    setFont(TemplateFont(dialog));
    setWindowFlags(WindowFlags(dialog.styles));
    setWindowTitle(QString::fromLatin1(dialog.caption));
    setFixedSize(m_units.Size(dialog.cx, dialog.cy));

    QWidget* previous = nullptr;
    for (const ControlTemplate& c : dialog.controls) {
        QWidget* widget = MakeControl(c, m_units, this);
        // A group box is drawn around the controls, never over them.
        if (c.styles & kGroupBox)
            widget->lower();
        if (c.styles & kTabStop) {
            if (previous)
                setTabOrder(previous, widget);
            else
                m_firstTabStop = widget;
            previous = widget;
        }
        if (c.id == kIdStatic)
            continue;
        m_controls.emplace(c.id, widget);
        const int id = c.id;
        if (auto* button = qobject_cast<QPushButton*>(widget))
            connect(button, &QPushButton::clicked, this, [this, id] { m_owner.Dispatch(id, Notification::Clicked); });
        else if (auto* list = qobject_cast<QAbstractItemView*>(widget))
            connect(list, &QAbstractItemView::doubleClicked, this,
                    [this, id] { m_owner.Dispatch(id, Notification::DoubleClicked); });
    }
}

QWidget* TemplateDialog::Window::Item(int id) const
{
    auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

void TemplateDialog::Window::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    bool focusFirst = true;
    // An error here is shown like a command's; the dialog still opens.
    RunCommand(&m_owner, [&] { focusFirst = m_owner.OnInitDialog(); });
    if (focusFirst && m_firstTabStop)
        m_firstTabStop->setFocus(Qt::OtherFocusReason);
}

// Linux window managers own the system menu: its commands are on the window's
// context menu instead, the first also on F1.
void TemplateDialog::Window::ApplyMenuCommand(const MenuCommand& item)
{
    if (item.text.empty())
        return;
    auto* action = new QAction(FromFileName(item.text), this);
    if (!m_menuCommandAdded)
        action->setShortcut(QKeySequence(Qt::Key_F1));
    m_menuCommandAdded = true;
    const int command = item.command;
    connect(action, &QAction::triggered, this, [this, command] { m_owner.DispatchSystemCommand(command); });
    addAction(action);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TemplateDialog::Window::ApplyIcon(int resource) { setWindowIcon(qt::IconResource(resource)); }

void TemplateDialog::Window::reject() { m_owner.Dispatch(kIdCancel, Notification::Clicked); }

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

void TemplateDialog::Window::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void TemplateDialog::Window::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> paths = DroppedFiles(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    m_owner.DispatchDrop(paths, event->position().toPoint().y() * 8 / m_units.baseHeight());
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

void TemplateDialog::Window::setVisible(bool visible)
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

void TemplateDialog::Window::showEvent(QShowEvent* event)
{
    Initialise();
    QDialog::showEvent(event);
}

void TemplateDialog::Window::keyPressEvent(QKeyEvent* event)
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
        m_owner.Dispatch(kIdOk, Notification::Clicked);
        return;
    }
    if (event->key() == Qt::Key_Escape && !event->modifiers()) {
        m_owner.Dispatch(kIdCancel, Notification::Clicked);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quenbrook
