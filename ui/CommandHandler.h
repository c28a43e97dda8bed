#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace quenbrook {

// Runs one command of a window. An error raised inside it ends the command and
// is shown in a stop box over `parent`; a wait cursor the command showed is
// restored before the box appears.
void RunCommand(QWidget* parent, const std::function<void()>& command);

// The text of an error as RunCommand shows it.
QString ErrorText(const std::exception_ptr& error);

} // namespace quenbrook
