/*
 * Shows modal message boxes: both public functions go through RunBox, which blocks until the user
 * answers and returns the button that closed the box.
 */
#include "ui/MessageBox.h"

#include <QMessageBox>

namespace quenbrook {

namespace {

QMessageBox::StandardButton RunBox(QWidget* parent, const QString& text, MessageIcon icon,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault)
{
    QMessageBox::Icon shown = QMessageBox::Information;
    switch (icon) {
    case MessageIcon::Information: shown = QMessageBox::Information; break;
    case MessageIcon::Stop: shown = QMessageBox::Critical; break;
    case MessageIcon::Exclamation: shown = QMessageBox::Warning; break;
    }
    QMessageBox box(shown, kApplicationTitle, text, buttons, parent);
    // `byDefault` must be among `buttons`, as Qt ignores a default or escape button that the box
    // lacks.
    box.setDefaultButton(byDefault);
    box.setEscapeButton(byDefault);
    // Names may hold '<'; they are never markup.
    box.setTextFormat(Qt::PlainText);
    // The cast holds while the box has standard buttons only; with a custom button exec() returns
    // an opaque value.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon)
{
    RunBox(parent, text, icon, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskMessageBox(QWidget* parent, const QString& text, MessageIcon icon)
{
    return RunBox(parent, text, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace quenbrook
