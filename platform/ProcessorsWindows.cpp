#ifdef _WIN32

#include "platform/Processors.h"

#include "platform/WindowsFile.h"

#include <bit>
#include <thread>

namespace quenbrook {

unsigned UsableProcessors()
{
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    const unsigned machine = std::thread::hardware_concurrency();
    return machine > 0 ? machine : 1;
}

int CurrentProcessor()
{
    return static_cast<int>(GetCurrentProcessorNumber());
}

// Windows spreads new threads over idle processors itself.
void LeaveProcessor(int) {}

} // namespace quenbrook

#endif
