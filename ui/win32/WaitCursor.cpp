#include "ui/WaitCursor.h"

#include "ui/win32/DialogWindow.h"

#include <vector>

namespace quenbrook {

namespace {

// The cursors that live now, the innermost last, and the cursor before them.
std::vector<CursorShape> g_shapes;
HCURSOR g_before = nullptr;

HCURSOR Cursor(CursorShape shape) { return ::LoadCursorW(nullptr, shape == CursorShape::Wait ? IDC_WAIT : IDC_ARROW); }

} // namespace

bool win32::Waiting() { return !g_shapes.empty() && g_shapes.back() == CursorShape::Wait; }

// The dialogs keep the hourglass while the mouse moves (WM_SETCURSOR) for as
// long as the innermost of these is a wait cursor.
ScopedCursor::ScopedCursor(CursorShape shape)
{
    HCURSOR before = ::SetCursor(Cursor(shape));
    if (g_shapes.empty())
        g_before = before;
    g_shapes.push_back(shape);
}

ScopedCursor::~ScopedCursor()
{
    g_shapes.pop_back();
    ::SetCursor(g_shapes.empty() ? g_before : Cursor(g_shapes.back()));
}

} // namespace quenbrook
