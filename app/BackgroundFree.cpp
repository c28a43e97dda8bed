#include "app/BackgroundFree.h"

#include <system_error>

BackgroundFree::~BackgroundFree()
{
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundFree::Free(std::unique_ptr<CLeveledListArray> lists)
{
    if (!lists)
        return;
    if (m_thread.joinable())
        m_thread.join();
    try {
        m_thread = std::thread([spent = std::move(lists)]() mutable { spent.reset(); });
    } catch (const std::system_error&) {
        // No thread to be had: the lists went with the failed start, freed
        // here; the command that replaced them has still succeeded.
    }
}
