/*
 * Collects plugin names in one forward pass: the outer loop seeks a section line, the inner one
 * takes the entries after it, and both advance the same index.
 */
#include "automerge/IniScan.h"

#include "platform/TextLines.h"

namespace quenbrook {

namespace {

bool Contains(const std::string& line, const char* text)
{
    return line.find(text) != std::string::npos;
}

} // namespace

std::vector<std::string> ScanGameFiles(std::span<const std::string> lines)
{
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < lines.size()) {
        if (Contains(lines[i++], "[Game Files]")) {
            for (; i < lines.size() && Contains(lines[i], "GameFile"); ++i) {
                const std::string& line = lines[i];
                // An entry for another kind of file, such as an .esm, is passed over without
                // ending the run.
                if (!Contains(line, ".esp"))
                    continue;
                std::size_t equals = line.find('=');
                // "GameFile0=A.esp" gives "A.esp".
                names.push_back(equals == std::string::npos ? line : line.substr(equals + 1));
            }
            // The line that ended the run is dropped unseen.
            ++i;
        }
    }
    return names;
}

std::vector<std::string> ReadLoadedPlugins(const std::string& iniPath)
{
    return ScanGameFiles(ReadTextLines(iniPath));
}

} // namespace quenbrook
