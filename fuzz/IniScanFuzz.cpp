// The game's INI file: any bytes, split into lines as a text-mode reader does,
// then scanned for the plugins it loads.

#include "automerge/IniScan.h"
#include "fuzz/Require.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

using namespace quenbrook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = SplitTextLines(text);
    std::size_t total = 0;
    for (const std::string& line : lines) {
        Require(line.find('\n') == std::string::npos, "no line holds a line end");
        total += line.size() + 1;
    }
    Require(total <= size + 1, "the lines are no longer than the text");
    for (const std::string& name : ScanGameFiles(lines))
        Require(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(name); }),
                "every name is the end of a line");
    return 0;
}
