#pragma once

#include "ui/FileChoice.h"

#include <windows.h>

#include <optional>

namespace quenbrook::win32 {

// The system's folder dialog (the common item dialog picking folders), modal
// over `owner`; nothing when the user cancels it.
std::optional<ChosenFile> ChooseFolder(HWND owner, bool pathMustExist);

} // namespace quenbrook::win32
