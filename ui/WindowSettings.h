#pragma once

#include "platform/CodePage.h"

#include <optional>
#include <string>

namespace quenbrook {

// The two load orders "Merge All Loaded Plugins" can merge.
enum class LoadOrderKind { Morrowind, OpenMw };

// What the window remembers from one run to the next, kept where the platform
// keeps a program's settings (on Linux ~/.config/Quenbrook/Quenbrook.conf, on
// Windows the registry under HKEY_CURRENT_USER\Software\Quenbrook), one key
// per thing. Paths are spelled as the system spells file names; nothing
// remembered is empty text.
namespace WindowSettings {

// The master leveled-list file last chosen or created.
std::string LastMaster();
void SetLastMaster(const std::string& path);

// The folder each file dialog was last left in with a file chosen.
enum class Folder { MasterOpen, MergeOpen, CreateNew, Game };
std::string LastFolder(Folder dialog);
void SetLastFolder(Folder dialog, const std::string& folder);

// The game folder, or its Morrowind.ini, chosen by hand when the game was not
// found where its installers record it.
std::string ChosenGame();
void SetChosenGame(const std::string& path);

// The load order last merged when both were found; nothing before the first time.
std::optional<LoadOrderKind> RememberedLoadOrder();
void RememberLoadOrder(LoadOrderKind kind);

// The code page of the load order last merged, in which the window shows list names and ids.
CodePage RememberedCodePage();
void RememberCodePage(CodePage codePage);

} // namespace WindowSettings

} // namespace quenbrook
