#pragma once

#include "CodePage.h"

#include <optional>

// What the window remembers between runs, in the platform's usual place for
// settings (QSettings: a file under ~/.config on Linux, the registry on Windows).

enum class LoadOrderKind { Morrowind, OpenMw };

// The load order last merged when both were found; nothing before the first time.
std::optional<LoadOrderKind> RememberedLoadOrder();
void RememberLoadOrder(LoadOrderKind kind);

// The code page of the load order last merged, in which the window shows list names and ids.
quenbrook::CodePage RememberedCodePage();
void RememberCodePage(quenbrook::CodePage codePage);
