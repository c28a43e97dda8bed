/*
 * Pushes a shape on Qt's stack of override cursors and pops it on destruction, so nested objects
 * must end in reverse order.
 */
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace quenbrook {

ScopedCursor::ScopedCursor(CursorShape shape)
{
    QApplication::setOverrideCursor(shape == CursorShape::Wait ? Qt::WaitCursor : Qt::ArrowCursor);
}

ScopedCursor::~ScopedCursor() { QApplication::restoreOverrideCursor(); }

} // namespace quenbrook
