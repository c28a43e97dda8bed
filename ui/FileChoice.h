#pragma once

#include <string>

namespace quenbrook {

// What the system's open or save dialog is asked for. Texts are spelled as the
// system spells file names.
struct FileChoice
{
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    // Appended when the user types a name without an extension ("esp").
    std::string defaultExtension;
    // "description|pattern|...||", or empty for no filter.
    std::string filter;
    // The chosen file's folder must exist; the file itself need not.
    bool pathMustExist = false;
    // No read-only check box, where the system's dialog would offer one.
    bool hideReadOnly = false;
    // Ask before an existing file is chosen for saving.
    bool overwritePrompt = false;
    // A folder chosen with Open is the answer, as a file would be. Windows'
    // dialog that picks folders shows no files: there a folder is the only answer.
    bool acceptFolders = false;
};

struct ChosenFile
{
    std::string name;  // without its folder
    std::string path;  // full path
};

} // namespace quenbrook
