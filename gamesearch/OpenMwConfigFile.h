#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrook {

// One "key=value" line of an openmw.cfg.
struct OpenMwSetting
{
    std::string key;    // after a "[name]" line, "name." and the key
    std::string value;
    int line = 0;       // from 1
};

// The settings of one openmw.cfg, in file order, as OpenMW's own parser takes
// them: blank lines and lines whose first visible character is "#" are skipped;
// keys and values are trimmed of blanks, tabs, CR and LF; a "[name]" line puts
// "name." before every key below it. Raises FileError naming `path` and the
// line for any other line, which OpenMW refuses to start with.
std::vector<OpenMwSetting> ParseOpenMwConfig(std::span<const std::string> lines, const std::string& path);

// A path setting's value. One that begins with a double quote runs to the next
// double quote, "&" standing for the character after it ("&\"" a quote, "&&" an
// ampersand); whatever follows the closing quote is left out (kept in
// `ignored`). Any other value is the path as it stands.
struct UnquotedPath
{
    std::string path;
    std::string ignored;
    bool unterminated = false;  // the closing quote is missing
};
UnquotedPath UnquotePath(std::string_view value);

} // namespace quenbrook
