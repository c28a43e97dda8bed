// Qt's message boxes and file dialog.

#include "ui/SystemDialogs.h"

#include "ui/AnsiText.h"
#include "ui/DialogWindow.h"
#include "ui/FileDialog.h"

#include <QMessageBox>

namespace quenbrook {

MessageAnswer ShowMessage(const TemplateDialog* owner, const std::string& text, MessageIcon icon,
                          MessageButtons buttons)
{
    QMessageBox::Icon shown = QMessageBox::Information;
    switch (icon) {
    case MessageIcon::Information: shown = QMessageBox::Information; break;
    case MessageIcon::Stop: shown = QMessageBox::Critical; break;
    case MessageIcon::Exclamation: shown = QMessageBox::Warning; break;
    }
    const bool ask = buttons == MessageButtons::YesNo;
    QMessageBox box(shown, QString::fromLatin1(kApplicationName), FromFileName(text),
                    ask ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, qt::WidgetOf(owner));
    // No is the default of a question: Escape and the close box answer it too.
    const QMessageBox::StandardButton byDefault = ask ? QMessageBox::No : QMessageBox::Ok;
    box.setDefaultButton(byDefault);
    box.setEscapeButton(byDefault);
    // Names may hold '<'; they are never markup.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return MessageAnswer::Ok;
    }
}

bool FolderChoiceShowsFiles() { return true; }

std::optional<ChosenFile> ChooseFile(const TemplateDialog* owner, const FileChoice& choice, const std::string& folder)
{
    return RunFileDialog(qt::WidgetOf(owner), choice, folder);
}

} // namespace quenbrook
