#include "ui/CommandHandler.h"

#include "ui/MessageBox.h"

#include <exception>

namespace quenbrook {

QString ErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // A file error's text names a path, which is spelled as the system spells file names.
        return QString::fromLocal8Bit(e.what());
    }
}

void RunCommand(QWidget* parent, const std::function<void()>& command)
{
    QString text;
    try {
        command();
        return;
    } catch (const std::exception&) {
        text = ErrorText(std::current_exception());
    }
    // Shown outside the handler so that the command's stack, its wait cursor
    // included, is gone while the box is open.
    ShowMessageBox(parent, text, MessageIcon::Stop);
}

} // namespace quenbrook
