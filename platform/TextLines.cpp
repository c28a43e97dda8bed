#include "platform/TextLines.h"

#include "platform/InputFile.h"

namespace quenbrook {

std::vector<std::string> SplitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (end < text.size() && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> ReadTextLines(const std::string& path)
{
    FileBytes file = ReadWholeFile(path);
    return SplitTextLines({reinterpret_cast<const char*>(file.data.get()), file.size});
}

} // namespace quenbrook
