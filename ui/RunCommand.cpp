// The handler that shows a command's error, the same on every system.

#include "ui/SystemDialogs.h"

#include <exception>

namespace quenbrook {

void RunCommand(const TemplateDialog* owner, const std::function<void()>& command)
{
    std::string text;
    try {
        command();
        return;
    } catch (const std::exception& e) {
        // A file error's text names a path, which is spelled as the system spells file names.
        text = e.what();
    }
    // Shown outside the handler so that the command's stack, its wait cursor
    // included, is gone while the box is open.
    ShowMessage(owner, text, MessageIcon::Stop);
}

} // namespace quenbrook
