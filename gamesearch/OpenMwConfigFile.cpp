/*
 * Turns the text of an openmw.cfg into settings, in two steps that share no state.
 * ParseOpenMwConfig splits lines into keys and values and leaves quotes in a value as they are;
 * UnquotePath is for the caller to run on those values that are paths. The parser raises an error
 * for a bad line, while UnquotePath reports a missing quote by a flag, since it does not know the
 * line.
 */
#include "gamesearch/OpenMwConfigFile.h"

#include "platform/FileError.h"

namespace quenbrook {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trim(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

std::vector<OpenMwSetting> ParseOpenMwConfig(std::span<const std::string> lines, const std::string& path)
{
    std::vector<OpenMwSetting> settings;
    std::string section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == '#')
            continue;
        const int number = static_cast<int>(i + 1);
        if (line.front() == '[' && line.back() == ']') {
            section = std::string(line.substr(1, line.size() - 2));
            // "[Fog]" gives "Fog." and "[Fog.]" stays "Fog.", so the dot is not doubled.
            if (section.empty() || section.back() != '.')
                section += '.';
            continue;
        }
        // The first "=" splits the line, so a value may hold more of them.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw FileError(FileError::Cause::Other, FullPath(path),
                            "line " + std::to_string(number) +
                                " is neither a comment nor key=value, and OpenMW does not start with that");
        settings.push_back({section + std::string(Trim(line.substr(0, equals))),
                            std::string(Trim(line.substr(equals + 1))), number});
    }
    return settings;
}

UnquotedPath UnquotePath(std::string_view value)
{
    if (!value.starts_with('"'))
        return {std::string(value), {}, false};
    UnquotedPath result;
    std::size_t i = 1;
    while (i < value.size()) {
        const char c = value[i++];
        if (c == '"') {
            result.ignored = std::string(value.substr(i));
            return result;
        }
        if (c == '&') {
            // An "&" at the very end has nothing to stand for and leaves the quote open.
            if (i == value.size())
                break;
            result.path += value[i++];
        } else {
            result.path += c;
        }
    }
    result.unterminated = true;
    return result;
}

} // namespace quenbrook
