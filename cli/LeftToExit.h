#pragma once

#include "lists/LeveledListArray.h"

#include <memory>
#include <vector>

namespace quenbrook {

// Hands the command's last arrays to the end of the process, which gives their
// memory back whole: freeing a master of a million entries list by list only
// delays the exit. They are held where nothing destroys them, yet reachable,
// so that a leak checker does not count them as lost.
inline void LeaveToExit(std::unique_ptr<CLeveledListArray> lists)
{
    union Held
    {
        Held() : arrays() {}
        ~Held() {}  // never destroys `arrays`
        std::vector<std::unique_ptr<CLeveledListArray>> arrays;
    };
    static Held held;
    held.arrays.push_back(std::move(lists));
}

} // namespace quenbrook
