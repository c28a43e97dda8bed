#include "plugin/PluginSequence.h"

#include "platform/InputFile.h"
#include "platform/OpenFolder.h"
#include "platform/Processors.h"
#include "plugin/ChunkedReader.h"
#include "plugin/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>

namespace quenbrook {

namespace {

// More readers than this outrun the merge, which takes the files one by one:
// the rest only hold more read ahead and fault their fresh memory in side by
// side (1,000 small plugins took 0.07 s on 12 readers, 0.05 s on 3 or 4).
constexpr unsigned kMostWorkers = 4;
// What a file read on the calling thread has for the worker that read it.
constexpr unsigned kCaller = UINT_MAX;
// How long a thread with a processor to itself watches for its turn before it
// sleeps: about what opening and reading a small plugin takes.
constexpr std::chrono::microseconds kLinger{50};
// Tries at a lock another thread holds for a moment, before sleeping on it.
constexpr unsigned kTries = 256;

void Relax()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_ia32_pause();
#endif
}

struct FileResult
{
    bool ready = false;
    CLeveledListArray lists;
    // What it holds, in entries, a list counting as two (see mostHeld).
    std::size_t weight = 0;
    std::exception_ptr error;
    unsigned readBy = kCaller;  // the worker that read it
};

struct WorkerState
{
    bool reading = false;
    // Given back while it read: freed once it is done with that file.
    std::vector<CLeveledListArray> spent;
};

std::optional<InputFile> Open(const OpenFolder& folder, const std::string& path, const FileLock* held,
                              FileResult& result)
{
    try {
        return InputFile(folder, path, held);
    } catch (...) {
        result.error = std::current_exception();
        return std::nullopt;
    }
}

void ReadOpened(InputFile file, FileResult& result)
{
    std::size_t entries = 0;
    try {
        // On this thread only: the workers already read files side by side.
        ChunkedReader reader(std::move(file), {std::nullopt, 0U});
        entries = reader.Read(result.lists);
    } catch (...) {
        result.error = std::current_exception();
    }
    if (result.error)
        result.lists = {};  // what was read before the error is not merged
    else
        result.weight = 2 * static_cast<std::size_t>(result.lists.GetCount()) + entries;
}

void ReadOne(const OpenFolder& folder, const std::string& path, const FileLock* held, FileResult& result)
{
    if (std::optional<InputFile> file = Open(folder, path, held, result))
        ReadOpened(std::move(*file), result);
}

} // namespace

struct PluginSequenceReader::Shared
{
    Shared(std::vector<std::string> paths, const ReadAheadSettings& settings, const FileLock* held, unsigned threads)
        : paths(std::move(paths)), folder(this->paths.empty() ? OpenFolder() : OpenFolder::Of(this->paths.front())),
          held(held), results(this->paths.size()),
          ahead(std::max<std::size_t>(settings.filesAhead, 1)), mostHeld(settings.mostHeld), workers(threads),
          linger(threads > 0 && UsableProcessors() > threads + 1)
    {
    }

    // Takes the lock; where every thread has a processor of its own, by
    // trying a while first, for the reason Linger gives.
    void Take(std::unique_lock<std::mutex>& lock) const
    {
        if (linger)
            for (unsigned tries = 0; tries < kTries; ++tries) {
                if (lock.try_lock())
                    return;
                Relax();
            }
        lock.lock();
    }

    void WakeReaders()
    {
        fileFree.notify_one();
        fileReady.notify_one();  // the calling thread may wait to read ahead
    }

    // With the lock held: what a waiting thread waits for may have come.
    void Changed() { changes.fetch_add(1, std::memory_order_release); }

    // With the lock held, before a wait: where every thread has a processor
    // of its own, watches a while for a change, the lock let go, rather than
    // sleep at once. A sleeping thread's processor halts, and waking it there
    // took longer than reading a small plugin: in a load order of thousands of
    // them, the wake-ups were most of the time. Where threads share
    // processors, a watching thread would only hold up the one it waits for.
    void Linger(std::unique_lock<std::mutex>& lock) const
    {
        if (!linger)
            return;
        const std::uint64_t seen = changes.load(std::memory_order_relaxed);
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + kLinger;
        for (unsigned spins = 1; changes.load(std::memory_order_acquire) == seen; ++spins) {
            Relax();
            if (spins % 64 == 0 && std::chrono::steady_clock::now() >= until)
                break;
        }
        Take(lock);
    }

    // With the lock held. The file in turn may always be read; none while a
    // failed one waits for the caller's decision.
    bool CanTake() const
    {
        return !stop && failing == 0 && next < paths.size() && opened == next &&
               (next == taken || (next < taken + ahead && weight < mostHeld));
    }

    // With the lock held and CanTake(): reads the next file, the lock let go
    // meanwhile. The files are opened one after another, each once the one
    // before is open, so that one that cannot be opened holds back every file
    // after it, however many threads read.
    void ReadTaken(std::unique_lock<std::mutex>& lock, unsigned self = kCaller)
    {
        const std::size_t i = next++;
        results[i].readBy = self;
        if (self != kCaller)
            workers[self].reading = true;
        lock.unlock();
        std::optional<InputFile> file = Open(folder, paths[i], held, results[i]);
        Take(lock);
        ++opened;
        Changed();
        if (file) {
            // One woken at a time, each waking the next while there is more to
            // read: a wake-up of every worker for each file taken costs the
            // thread that takes them more than the merge.
            //
            // Where threads try a held lock a while (see Take), they are woken
            // past it: a wake-up made with it held outlasts their tries, and
            // they sleep on it too (3,000 small plugins on 15 processors took
            // 0.09 s, and 0.055 s woken past it). Where threads share
            // processors, under it was 3 % faster.
            const bool more = CanTake();
            if (more && !linger)
                WakeReaders();
            lock.unlock();
            if (more && linger)
                WakeReaders();
            ReadOpened(std::move(*file), results[i]);
            Take(lock);
        }
        weight += results[i].weight;
        results[i].ready = true;
        if (results[i].error)
            ++failing;
        Changed();
    }

    void Work()
    {
        std::unique_lock lock(mutex, std::defer_lock);
        Take(lock);
        const unsigned self = started++;
        for (;;) {
            const auto due = [&] { return stop || next >= paths.size() || CanTake(); };
            if (!due())
                Linger(lock);
            fileFree.wait(lock, due);
            if (!CanTake())
                return;
            ReadTaken(lock, self);
            fileReady.notify_one();
            FreeSpent(lock, self);
        }
    }

    // With the lock held, after a file is read: what was given back meanwhile
    // is freed, the lock let go; from then on GiveBack frees what it is given.
    void FreeSpent(std::unique_lock<std::mutex>& lock, unsigned self)
    {
        WorkerState& worker = workers[self];
        worker.reading = false;
        if (worker.spent.empty())
            return;
        std::vector<CLeveledListArray> spent = std::move(worker.spent);
        worker.spent.clear();
        lock.unlock();
        spent.clear();
        Take(lock);
    }

    // The file in turn, once read. While it is not, this thread reads the
    // next file due rather than wait: it is one of the readers, and a thread
    // that sleeps for each file costs a wake-up each time.
    FileResult& Await(std::size_t i)
    {
        std::unique_lock lock(mutex, std::defer_lock);
        Take(lock);
        while (!results[i].ready) {
            if (CanTake()) {
                ReadTaken(lock);
            } else {
                Linger(lock);
                if (!results[i].ready && !CanTake())
                    fileReady.wait(lock);
            }
        }
        return results[i];
    }

    void Stop()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
            Changed();
        }
        fileFree.notify_all();
    }

    const std::vector<std::string> paths;
    // Where a load order's plugins lie, all of them as a rule.
    const OpenFolder folder;
    const FileLock* const held;
    std::vector<FileResult> results;
    const std::size_t ahead;
    const std::size_t mostHeld;
    std::vector<WorkerState> workers;
    const bool linger;  // see Linger

    std::mutex mutex;
    std::atomic<std::uint64_t> changes{0};  // by Changed
    std::condition_variable fileFree;   // workers wait for room to read ahead
    std::condition_variable fileReady;  // the calling thread waits for its file
    bool stop = false;
    std::size_t next = 0;   // the next file to hand out
    std::size_t opened = 0;  // files handed out whose opening is over, well or not
    std::size_t taken = 0;  // files handed back by ReadNext
    std::size_t weight = 0;  // of the files read and not yet taken
    std::size_t failing = 0;  // files read ahead, failed and not yet skipped
    bool failed = false;  // ReadNext raised the error of the file in turn
    unsigned started = 0;  // workers begun, each its index in `workers`
    unsigned lastReadBy = kCaller;  // of the file ReadNext returned last
};

PluginSequenceReader::PluginSequenceReader(std::vector<std::string> paths, Settings settings, const FileLock* held)
{
    const unsigned threads = settings.threads
                                 ? *settings.threads
                                 : HelperCount(GuessBytes(paths, BytesForMostHelpers(kMostWorkers)), kMostWorkers);
    m_shared = std::make_unique<Shared>(std::move(paths), settings, held, threads);
    m_workers = StartWorkers(threads, [shared = m_shared.get()] { shared->Work(); });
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
    if (m_workers.empty())
        ReadOne(s.folder, s.paths[i], s.held, result);
    else
        s.Await(i);
    if (result.error) {
        s.failed = true;
        std::rethrow_exception(result.error);
    }
    CLeveledListArray lists = std::move(result.lists);
    {
        std::unique_lock lock(s.mutex, std::defer_lock);
        s.Take(lock);
        ++s.taken;
        s.Changed();
        s.lastReadBy = result.readBy;
        if (!m_workers.empty())
            s.weight -= result.weight;  // counted only when read ahead
    }
    s.fileFree.notify_one();
    return lists;
}

bool PluginSequenceReader::NextReadWell() const
{
    Shared& s = *m_shared;
    if (m_workers.empty() || s.taken >= s.paths.size())
        return false;
    std::lock_guard lock(s.mutex);
    const FileResult& next = s.results[s.taken];
    return next.ready && !next.error;
}

void PluginSequenceReader::GiveBack(CLeveledListArray spent)
{
    Shared& s = *m_shared;
    std::lock_guard lock(s.mutex);
    // Otherwise `spent` is freed on return, past the lock: the thread that
    // read it allocates nothing now, so its heap's lock is free.
    if (s.lastReadBy != kCaller && s.workers[s.lastReadBy].reading) {
        try {
            s.workers[s.lastReadBy].spent.push_back(std::move(spent));
        } catch (const std::bad_alloc&) {
            // then freed here after all
        }
    }
}

void PluginSequenceReader::SkipFailed()
{
    Shared& s = *m_shared;
    if (!s.failed)
        throw std::logic_error("no failed plugin to skip");
    s.failed = false;
    {
        std::lock_guard lock(s.mutex);
        ++s.taken;
        if (!m_workers.empty())
            --s.failing;
        s.Changed();
    }
    s.fileFree.notify_all();
}

} // namespace quenbrook
