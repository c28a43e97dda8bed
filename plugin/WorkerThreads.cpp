#include "plugin/WorkerThreads.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quenbrook {

std::uint64_t GuessBytes(const std::vector<std::string>& paths)
{
    std::uint64_t total = 0;
    for (const auto& path : paths) {
        std::error_code error;
        auto size = std::filesystem::file_size(path, error);
        if (!error)
            total += size;
    }
    return total;
}

unsigned WorkerThreads(std::uint64_t bytes, std::uint64_t bytesPerWorker, unsigned most)
{
    const unsigned machine = std::thread::hardware_concurrency();
    most = std::min(most, machine > 1 ? machine - 1 : 0U);
    return static_cast<unsigned>(std::min<std::uint64_t>(most, bytes / bytesPerWorker));
}

std::vector<std::jthread> StartWorkers(unsigned count, const std::function<void()>& work)
{
    std::vector<std::jthread> workers;
    workers.reserve(count);
    try {
        for (unsigned i = 0; i < count; ++i)
            workers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    return workers;
}

} // namespace quenbrook
