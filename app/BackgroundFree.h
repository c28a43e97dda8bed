#pragma once

#include "lists/LeveledListArray.h"

#include <memory>
#include <thread>

// Frees the lists a command replaced on a thread of its own: tens of thousands
// of lists take a noticeable while to free, which the window need not wait for.
// One free runs at a time; the next, and the destructor, wait for it.
class BackgroundFree
{
public:
    BackgroundFree() = default;
    BackgroundFree(const BackgroundFree&) = delete;
    BackgroundFree& operator=(const BackgroundFree&) = delete;
    ~BackgroundFree();

    void Free(std::unique_ptr<CLeveledListArray> lists);

private:
    std::thread m_thread;
};
