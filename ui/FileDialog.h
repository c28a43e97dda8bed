#pragma once

#include "ui/FileChoice.h"

#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace quenbrook {

struct FileDialogOptions
{
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    // Appended when the user types a name without an extension.
    QString defaultExtension;
    // "description|pattern|...||", or empty for no filter.
    QString filter;
    // The chosen file's folder must exist; the file itself need not.
    bool pathMustExist = false;
    // Ask before an existing file is chosen for saving.
    bool overwritePrompt = false;
    // A folder chosen with Open is the answer, as a file would be, rather than
    // a place to go into (double-clicking still goes into it).
    bool acceptFolders = false;
};

// Runs the file dialog modally; nothing when the user cancels it. With
// `lastFolder`, it opens there (else in the working folder), and a file chosen
// leaves its folder there.
std::optional<ChosenFile> RunFileDialog(QWidget* parent, const FileDialogOptions& options,
                                        std::string* lastFolder = nullptr);

// The filter in Qt's form: one "description (pattern)" per pair.
QStringList NameFilters(const QString& filter);

} // namespace quenbrook
