#pragma once

// Answers the modal windows that a command opens, one after another, as a user
// would: reads message boxes, types a path into a file dialog, cancels.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

struct SeenBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;
    QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
};

class ModalScript
{
public:
    // A step returns what went wrong, or empty text.
    using Step = std::function<QString(QWidget*)>;

    // `expects`: the class of window the step answers; any window when null.
    ModalScript& Then(Step step, const QMetaObject* expects = nullptr)
    {
        m_steps.push_back({expects, std::move(step)});
        return *this;
    }

    // Reads the message box into `into` and presses its OK button, or `which`.
    ModalScript& ReadBox(SeenBox& into, QMessageBox::StandardButton which = QMessageBox::Ok)
    {
        return Then([&into, which](QWidget* w) { return ReadAndClose(w, into, which); },
                    &QMessageBox::staticMetaObject);
    }

    static QString ReadAndClose(QWidget* w, SeenBox& into, QMessageBox::StandardButton which = QMessageBox::Ok)
    {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return QStringLiteral("expected a message box, got %1").arg(w->metaObject()->className());
        into = {box->windowTitle(), box->text(), box->icon(), true, box->standardButtons(),
                box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton};
        QAbstractButton* button = box->button(which);
        if (!button)
            return QStringLiteral("message box without the button to press: %1").arg(box->text());
        button->click();
        return {};
    }

    // Presses a button of a question box (the file dialog's overwrite prompt).
    ModalScript& Answer(QMessageBox::StandardButton which)
    {
        return Then([which](QWidget* w) -> QString {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->button(which))
                return QStringLiteral("expected a question box, got %1").arg(w->metaObject()->className());
            box->button(which)->click();
            return {};
        }, &QMessageBox::staticMetaObject);
    }

    // Types `path` into the file dialog's name field and presses Open or Save.
    ModalScript& ChooseFile(const QString& path, QFileDialog::AcceptMode* seenMode = nullptr)
    {
        return Then([path, seenMode](QWidget* w) -> QString {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return QStringLiteral("expected a file dialog, got %1").arg(w->metaObject()->className());
            if (seenMode)
                *seenMode = dialog->acceptMode();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (!name || !buttons)
                return QStringLiteral("file dialog without name field or buttons");
            name->setText(path);
            QPushButton* accept = buttons->button(
                dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
            if (!accept || !accept->isEnabled())
                return QStringLiteral("file dialog's accept button is not there or disabled");
            accept->click();
            return {};
        }, &QFileDialog::staticMetaObject);
    }

    // Presses Cancel in a file dialog.
    ModalScript& CancelFileDialog()
    {
        return Then([](QWidget* w) -> QString {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
            if (!buttons)
                return QStringLiteral("expected a file dialog, got %1").arg(w->metaObject()->className());
            buttons->button(QDialogButtonBox::Cancel)->click();
            return {};
        }, &QFileDialog::staticMetaObject);
    }

    // Reads the folder a file dialog opened in into `into`, and cancels it.
    ModalScript& ReadFolder(QString& into)
    {
        return Then([&into](QWidget* w) -> QString {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return QStringLiteral("expected a file dialog, got %1").arg(w->metaObject()->className());
            into = dialog->directory().absolutePath();
            dialog->reject();
            return {};
        }, &QFileDialog::staticMetaObject);
    }

    // `window`, itself modal, is where the commands start (the main window as
    // the program runs it): never a window to answer.
    ModalScript& Behind(QWidget* window)
    {
        m_behind = window;
        return *this;
    }

    // The first step not yet run, for a step that wraps it.
    Step ReadyStep() const { return m_steps.front().run; }

    // Runs `action`, answering each modal window it opens with the next step.
    // Returns what went wrong: a failed step, a window no step was left for
    // (closed, so that the test goes on), or steps left over.
    QStringList Run(const std::function<void()>& action)
    {
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
        timer.start();
        action();
        timer.stop();
        if (!m_steps.empty())
            m_problems << QStringLiteral("%1 step(s) left over: the window did not open").arg(m_steps.size());
        m_steps.clear();
        return m_problems;
    }

private:
    void Poll()
    {
        // A popup menu first: it opens over whatever modal window is active.
        QWidget* w = QApplication::activePopupWidget();
        if (!w) {
            w = QApplication::activeModalWidget();
            // A modal window with nothing to press (a command's progress) is no
            // question to answer; it goes away by itself.
            if (w && w->findChildren<QAbstractButton*>().isEmpty())
                return;
        }
        if (!w || w == m_last.data() || w == m_behind.data())
            return;
        // A window answered before may still be on its way out (a file dialog
        // closing after its overwrite prompt); it is offered again only to a
        // step that answers its kind.
        const bool answeredBefore = std::any_of(m_answered.begin(), m_answered.end(),
                                                [w](const QPointer<QWidget>& p) { return p.data() == w; });
        const bool fits = !m_steps.empty() &&
                          (!m_steps.front().expects || w->metaObject()->inherits(m_steps.front().expects));
        if (!fits && answeredBefore)
            return;
        m_last = w;
        m_answered.push_back(w);
        if (!fits) {
            auto* box = qobject_cast<QMessageBox*>(w);
            m_problems << QStringLiteral("unexpected window %1: %2")
                              .arg(w->metaObject()->className(), box ? box->text() : w->windowTitle());
            if (!m_steps.empty())
                m_steps.pop_front();
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            return;
        }
        Step step = std::move(m_steps.front().run);
        m_steps.pop_front();
        // Run from a timer of its own: a step may open the next window (a click
        // that triggers a command), which this poll must then be free to answer.
        QPointer<QWidget> target = w;
        QTimer::singleShot(0, [this, step = std::move(step), target] {
            if (!target) {
                m_problems << QStringLiteral("the window closed before it was answered");
                return;
            }
            QString problem = step(target);
            if (!problem.isEmpty()) {
                m_problems << problem;
                if (auto* dialog = qobject_cast<QDialog*>(target.data()))
                    dialog->reject();
            }
        });
    }

    struct Pending
    {
        const QMetaObject* expects;
        Step run;
    };
    std::deque<Pending> m_steps;
    QPointer<QWidget> m_last;
    QPointer<QWidget> m_behind;
    std::vector<QPointer<QWidget>> m_answered;
    QStringList m_problems;
};
