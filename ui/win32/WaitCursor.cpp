#include "ui/WaitCursor.h"

#include "ui/win32/DialogWindow.h"

namespace quenbrook {

namespace {

int g_waitDepth = 0;
HCURSOR g_before = nullptr;

} // namespace

bool win32::Waiting() { return g_waitDepth > 0; }

// The dialogs keep the hourglass while the mouse moves (WM_SETCURSOR) for as
// long as one of these lives.
WaitCursor::WaitCursor()
{
    HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    if (g_waitDepth++ == 0)
        g_before = before;
}

WaitCursor::~WaitCursor()
{
    if (--g_waitDepth == 0)
        ::SetCursor(g_before);
}

} // namespace quenbrook
