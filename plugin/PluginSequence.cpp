#include "PluginSequence.h"

#include "ChunkedReader.h"
#include "WorkerThreads.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>

namespace {

// Below this much to read for each worker, starting one costs more than it saves.
constexpr std::uint64_t kBytesPerWorker = std::uint64_t{8} << 20;
constexpr unsigned kMostWorkers = 12;

struct FileResult
{
    bool ready = false;
    CLeveledListArray lists;
    std::exception_ptr error;
};

void ReadOne(const std::string& path, FileResult& result)
{
    try {
        // On this thread only: the workers already read files side by side.
        ChunkedReader reader({path}, {std::nullopt, 0U});
        reader.ReadNext(result.lists);
    } catch (...) {
        result.error = std::current_exception();
    }
}

} // namespace

struct PluginSequenceReader::Shared
{
    Shared(std::vector<std::string> paths, std::size_t ahead)
        : paths(std::move(paths)), results(this->paths.size()), ahead(std::max<std::size_t>(ahead, 1))
    {
    }

    // With the lock held.
    bool CanTake() const { return !stop && next < paths.size() && next < taken + ahead; }

    void Work()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            fileFree.wait(lock, [&] { return stop || next >= paths.size() || CanTake(); });
            if (!CanTake())
                return;
            const std::size_t i = next++;
            lock.unlock();
            ReadOne(paths[i], results[i]);
            lock.lock();
            results[i].ready = true;
            if (results[i].error)
                next = paths.size();  // the sequence ends there
            fileReady.notify_one();
        }
    }

    void Stop()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        fileFree.notify_all();
    }

    const std::vector<std::string> paths;
    std::vector<FileResult> results;
    const std::size_t ahead;

    std::mutex mutex;
    std::condition_variable fileFree;   // workers wait for room to read ahead
    std::condition_variable fileReady;  // the calling thread waits for its file
    bool stop = false;
    std::size_t next = 0;   // the next file to hand out
    std::size_t taken = 0;  // files handed back by ReadNext
    bool failed = false;
};

PluginSequenceReader::PluginSequenceReader(std::vector<std::string> paths, Settings settings)
{
    const unsigned threads =
        settings.threads ? *settings.threads : WorkerThreads(GuessBytes(paths), kBytesPerWorker, kMostWorkers);
    m_shared = std::make_unique<Shared>(std::move(paths), settings.filesAhead);
    m_workers.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        m_workers.emplace_back([shared = m_shared.get()] { shared->Work(); });
}

PluginSequenceReader::~PluginSequenceReader()
{
    m_shared->Stop();
    m_workers.clear();
}

CLeveledListArray PluginSequenceReader::ReadNext()
{
    Shared& s = *m_shared;
    if (s.failed || s.taken >= s.paths.size())
        throw std::logic_error("no plugin left to read");
    const std::size_t i = s.taken;
    FileResult& result = s.results[i];
    if (m_workers.empty()) {
        ReadOne(s.paths[i], result);
    } else {
        std::unique_lock lock(s.mutex);
        s.fileReady.wait(lock, [&] { return result.ready; });
    }
    if (result.error) {
        s.failed = true;
        s.Stop();
        std::rethrow_exception(result.error);
    }
    CLeveledListArray lists = std::move(result.lists);
    {
        std::lock_guard lock(s.mutex);
        ++s.taken;
    }
    s.fileFree.notify_one();
    return lists;
}
