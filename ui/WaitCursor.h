#pragma once

#include <QApplication>
#include <QCursor>

namespace quenbrook {

// A cursor over the whole application for as long as the object lives; an
// error leaving a command restores the previous cursor on its way out.
class ScopedCursor
{
public:
    explicit ScopedCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~ScopedCursor() { QApplication::restoreOverrideCursor(); }
    ScopedCursor(const ScopedCursor&) = delete;
    ScopedCursor& operator=(const ScopedCursor&) = delete;
};

// The wait cursor, while a command works.
class WaitCursor : public ScopedCursor
{
public:
    WaitCursor() : ScopedCursor(Qt::WaitCursor) {}
};

// The usual arrow again within a wait cursor's life: for a box that asks the
// user something in the middle of a command.
class ArrowCursor : public ScopedCursor
{
public:
    ArrowCursor() : ScopedCursor(Qt::ArrowCursor) {}
};

} // namespace quenbrook
