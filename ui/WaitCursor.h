#pragma once

namespace quenbrook {

enum class CursorShape { Wait, Arrow };

// A cursor over the whole application for as long as the object lives; an
// error leaving a command restores the previous cursor on its way out.
class ScopedCursor
{
public:
    explicit ScopedCursor(CursorShape shape);
    ~ScopedCursor();
    ScopedCursor(const ScopedCursor&) = delete;
    ScopedCursor& operator=(const ScopedCursor&) = delete;
};

// The wait cursor, while a command works.
class WaitCursor : public ScopedCursor
{
public:
    WaitCursor() : ScopedCursor(CursorShape::Wait) {}
};

// The usual arrow again within a wait cursor's life: for a box that asks the
// user something in the middle of a command.
class ArrowCursor : public ScopedCursor
{
public:
    ArrowCursor() : ScopedCursor(CursorShape::Arrow) {}
};

} // namespace quenbrook
