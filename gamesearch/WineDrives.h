#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenbrook {

// The folder on this system that a Windows path of a Wine prefix names: its drive
// through the prefix's dosdevices links ("c:" -> "../drive_c", "z:" -> "/"), each
// following part found whatever its case. Nothing, with the reason in `why`, when
// the path has no drive letter, the drive is not mapped or a part is missing.
std::optional<std::string> WindowsPathInPrefix(const std::string& prefix, std::string_view windowsPath,
                                               std::string& why);

} // namespace quenbrook
