// An openmw.cfg: any bytes, split into lines, parsed as OpenMW's parser takes
// them (a line it refuses is an error, not a finding), every value then read
// as a path would be.

#include "fuzz/Require.h"
#include "gamesearch/OpenMwConfigFile.h"
#include "platform/TextLines.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

using namespace quenbrook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> lines = SplitTextLines({reinterpret_cast<const char*>(data), size});
    std::vector<quenbrook::OpenMwSetting> settings;
    try {
        settings = quenbrook::ParseOpenMwConfig(lines, "openmw.cfg");
    } catch (const std::runtime_error&) {
        return 0;
    }
    int previous = 0;
    for (const quenbrook::OpenMwSetting& s : settings) {
        Require(s.line > previous && s.line <= static_cast<int>(lines.size()), "lines in order, within the file");
        previous = s.line;
        const std::string& line = lines[static_cast<std::size_t>(s.line - 1)];
        Require(line.find(s.value) != std::string::npos, "the value stands in its line");
        Require(s.value.empty() || (s.value.front() != ' ' && s.value.back() != ' '), "values are trimmed");
        const quenbrook::UnquotedPath path = quenbrook::UnquotePath(s.value);
        Require(path.path.size() + path.ignored.size() <= s.value.size(), "unquoting only takes away");
        Require(!path.unterminated || path.ignored.empty(), "nothing follows a quote that does not end");
    }
    return 0;
}
