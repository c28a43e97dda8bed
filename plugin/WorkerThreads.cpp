#include "plugin/WorkerThreads.h"

#include "platform/Processors.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

namespace quenbrook {

namespace {

constexpr std::uint64_t kBytesPerWorker = std::uint64_t{8} << 20;

} // namespace

std::uint64_t GuessBytes(const std::vector<std::string>& paths, std::uint64_t enough)
{
    std::uint64_t total = 0;
    for (const auto& path : paths) {
        if (total >= enough)
            break;
        std::error_code error;
        auto size = std::filesystem::file_size(PathFromUtf8(path), error);
        if (!error)
            total += size;
    }
    return total;
}

unsigned WorkerCount(std::uint64_t bytes, unsigned most)
{
    // The thread that takes their work mostly waits for it: all the
    // processors read, but one alone is left to the calling thread.
    const unsigned processors = UsableProcessors();
    most = std::min(most, processors > 1 ? processors : 0);
    return static_cast<unsigned>(std::min<std::uint64_t>(most, bytes / kBytesPerWorker));
}

namespace {

// The calling thread takes a processor of its own.
unsigned MostHelpers(unsigned most) { return std::min(most, UsableProcessors() - 1); }

} // namespace

unsigned HelperCount(std::uint64_t bytes, unsigned most)
{
    return static_cast<unsigned>(std::min<std::uint64_t>(MostHelpers(most), bytes / kBytesPerWorker));
}

std::uint64_t BytesForMostHelpers(unsigned most) { return std::uint64_t{MostHelpers(most)} * kBytesPerWorker; }

std::vector<std::jthread> StartWorkers(unsigned count, const std::function<void()>& work)
{
    std::vector<std::jthread> workers;
    workers.reserve(count);
    const int caller = CurrentProcessor();
    // The calling thread waits until each has left its processor: else a new
    // thread may wait there for the calling thread's turn to end, which took
    // up to 4 ms, a tenth of a load order's reading on two processors.
    struct Started
    {
        std::mutex mutex;
        std::condition_variable moved;
        unsigned count = 0;
    };
    const auto started = std::make_shared<Started>();
    try {
        for (unsigned i = 0; i < count; ++i)
            workers.emplace_back([work, caller, started] {
                LeaveProcessor(caller);
                {
                    std::lock_guard lock(started->mutex);
                    ++started->count;
                }
                started->moved.notify_one();
                work();
            });
    } catch (const std::system_error&) {
    }
    std::unique_lock lock(started->mutex);
    started->moved.wait(lock, [&] { return started->count == workers.size(); });
    return workers;
}

void InParts(std::size_t count, std::size_t part, const std::function<void(std::size_t begin, std::size_t end)>& work)
{
    std::atomic<std::size_t> next{0};
    auto take = [&] {
        for (std::size_t begin; (begin = next.fetch_add(part)) < count;)
            work(begin, std::min(count, begin + part));
    };
    const auto helpers = static_cast<unsigned>(std::min<std::size_t>(MostHelpers(UINT_MAX), count / part));
    const std::vector<std::jthread> helping = StartWorkers(helpers, take);
    take();
}

void SideBySide(const std::function<void()>& first, const std::function<void()>& beside)
{
    std::exception_ptr besideError;
    const auto runBeside = [&] {
        try {
            beside();
        } catch (...) {
            besideError = std::current_exception();
        }
    };
    std::vector<std::jthread> thread = StartWorkers(1, runBeside);
    std::exception_ptr firstError;
    try {
        first();
    } catch (...) {
        firstError = std::current_exception();
    }
    if (thread.empty() && !firstError)
        runBeside();
    thread.clear();
    if (firstError)
        std::rethrow_exception(firstError);
    if (besideError)
        std::rethrow_exception(besideError);
}

} // namespace quenbrook
