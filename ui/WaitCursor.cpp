#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace quenbrook {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

} // namespace quenbrook
