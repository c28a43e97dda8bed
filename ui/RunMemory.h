#pragma once

#include <optional>
#include <string>

namespace quenbrook {

// The two load orders "Merge All Loaded Plugins" can merge.
enum class LoadOrderKind { Morrowind, OpenMw };

// What the window learns in one run and keeps for the rest of it, in memory
// only: nothing is read at the start and nothing is saved at the end, so every
// run starts afresh. Paths are spelled as the system spells file names; empty
// text is nothing learnt yet.
struct RunMemory
{
    // The folder each file dialog was last left in with a file chosen.
    std::string masterOpenFolder;
    std::string mergeOpenFolder;
    std::string createNewFolder;
    std::string gameFolder;
    // The game folder, its Morrowind.ini or an openmw.cfg chosen by hand when
    // no load order was found, once a merge of it was confirmed.
    std::string chosenGame;
    // The load order confirmed last when both were found.
    std::optional<LoadOrderKind> loadOrder;
};

} // namespace quenbrook
