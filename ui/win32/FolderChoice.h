#pragma once

#include "ui/FileChoice.h"

#include <windows.h>

#include <optional>
#include <string>

namespace quenbrook::win32 {

// The system's folder dialog (the common item dialog picking folders), modal
// over `owner`, opening in `folder` (the system's choice when empty); nothing
// when the user cancels it.
std::optional<ChosenFile> ChooseFolder(HWND owner, bool pathMustExist, const std::string& folder);

} // namespace quenbrook::win32
