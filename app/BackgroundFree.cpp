#include "app/BackgroundFree.h"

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
    m_thread = std::thread([spent = std::move(lists)]() mutable { spent.reset(); });
}
