#pragma once

#include <string>
#include <vector>

namespace quenbrook {

// What a search for the game's install folder found, and where it looked.
struct GameSearch
{
    std::string folder;                 // the game's folder on this system; empty when not found
    std::string source;                 // where the path was read
    std::vector<std::string> lookedAt;  // each place looked at, with what it held

    bool Found() const { return !folder.empty(); }
    // For the user when nothing was found: what was looked for, and where.
    std::string Describe() const;
};

} // namespace quenbrook
