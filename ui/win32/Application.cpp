#include "ui/Application.h"

#include "ui/win32/DialogWindow.h"

namespace quenbrook {

// The program's icon and version are in its resources (the resource script),
// where Windows takes them from.
int RunDialogApplication(int, char**, const ApplicationInfo&, const std::function<bool()>& initInstance)
{
    if (!initInstance())
        return 0;
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The keys of a modeless dialog: Tab, Enter, Escape.
        HWND dialog = ::GetAncestor(message.hwnd, GA_ROOT);
        if (dialog && ::IsDialogMessageW(dialog, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace quenbrook
