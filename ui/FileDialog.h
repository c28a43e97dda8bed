#pragma once

#include "ui/FileChoice.h"

#include <QStringList>

#include <optional>
#include <string>

class QWidget;

namespace quenbrook {

// Qt's own file dialog for `choice`, run modally; nothing when the user
// cancels it. It opens in `folder` when that is one, else in the working folder.
std::optional<ChosenFile> RunFileDialog(QWidget* parent, const FileChoice& choice, const std::string& folder);

// The filter in Qt's form: one "description (pattern)" per pair.
QStringList NameFilters(const QString& filter);

} // namespace quenbrook
