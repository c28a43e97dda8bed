#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quenbrook {

// The lines of a text, as a text-mode reader yields them: without their line
// ends, a CR LF ending like a LF; a last line without an end is a line too. Any
// other byte, NUL included, stays as it is.
std::vector<std::string> SplitTextLines(std::string_view text);

// The lines of a file. Raises FileError (with the full path) when it cannot be read.
std::vector<std::string> ReadTextLines(const std::string& path);

} // namespace quenbrook
