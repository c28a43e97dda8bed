#include "ui/CommandHandler.h"

#include "platform/FileError.h"
#include "ui/MessageBox.h"

#include <exception>

namespace quenbrook {

void RunCommand(QWidget* parent, const std::function<void()>& command)
{
    QString text;
    try {
        command();
        return;
    } catch (const FileError& e) {
        // The text names a path, which is spelled as the system spells file names.
        text = QString::fromLocal8Bit(e.what());
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    }
    // Shown outside the handler so that the command's stack, its wait cursor
    // included, is gone while the box is open.
    ShowMessageBox(parent, text, MessageIcon::Stop);
}

} // namespace quenbrook
