#pragma once

#include "ui/FileChoice.h"
#include "ui/MessageKinds.h"

#include <functional>
#include <optional>
#include <string>

namespace quenbrook {

class TemplateDialog;

// A modal message box over `owner` (none: over the whole program), captioned
// with the application title; returns the button that closed it.
MessageAnswer ShowMessage(const TemplateDialog* owner, const std::string& text, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok);

// The system's open or save dialog, modal over `owner`; nothing when the user
// cancels it. It opens in `folder` when there is one of that name; else in the
// working folder, or where the system's dialog itself would open.
std::optional<ChosenFile> ChooseFile(const TemplateDialog* owner, const FileChoice& choice,
                                     const std::string& folder = {});

// Whether that dialog, asked to accept folders, shows files beside them
// (Windows' dialog that picks folders shows folders only).
bool FolderChoiceShowsFiles();

// Runs one command of a window. An error raised inside it ends the command and
// is shown in a stop box over `owner`, after the command's wait cursor is gone.
void RunCommand(const TemplateDialog* owner, const std::function<void()>& command);

} // namespace quenbrook
