#include "ui/MessageBox.h"

#include <QMessageBox>

namespace quenbrook {

void ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon)
{
    QMessageBox::Icon shown = QMessageBox::Information;
    switch (icon) {
    case MessageIcon::Information: shown = QMessageBox::Information; break;
    case MessageIcon::Stop: shown = QMessageBox::Critical; break;
    case MessageIcon::Exclamation: shown = QMessageBox::Warning; break;
    }
    QMessageBox box(shown, kApplicationTitle, text, QMessageBox::Ok, parent);
    // Names may hold '<'; they are never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace quenbrook
