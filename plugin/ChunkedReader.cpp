#include "plugin/ChunkedReader.h"

#include "platform/InputFile.h"
#include "plugin/Format.h"
#include "plugin/ListRecord.h"
#include "plugin/ListScan.h"
#include "plugin/LittleEndian.h"
#include "plugin/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>

namespace quenbrook {

namespace {

// More than this outruns the one thread that scans what they read.
constexpr unsigned kMostWorkers = 8;
constexpr std::size_t kThreadedChunk = std::size_t{1} << 20;
constexpr std::size_t kCachedChunk = 128 * 1024;
// A file shorter than this many large chunks is read in chunks of a quarter
// the size: the ring is fresh memory, a page fault for every page of it.
constexpr std::uint64_t kLargeChunksAtLeast = 32;

std::size_t DefaultChunk(unsigned threads, std::uint64_t fileSize)
{
    if (threads == 0)
        return kCachedChunk;
    return fileSize < kLargeChunksAtLeast * kThreadedChunk ? kThreadedChunk / 4 : kThreadedChunk;
}

// What a reader asks the system for in one call: small enough to be searched
// while still in the cache, large enough that the calls cost little.
constexpr std::size_t kPiece = 256 * 1024;

// A record start may straddle two chunks; a chunk is read with this many bytes
// of the next, so that its reader sees every one that begins in it.
constexpr std::size_t kOverlap = 3;

// In front of each chunk, room for what a window carries over to the next
// but a large list record, which is gathered apart.
constexpr std::size_t kCarryRoom = kLargestSmallRecord;
// Where each chunk begins in its buffer: at a page, as the file's pieces do.
// The system copies a piece faster to a page than to an odd place, and the
// search's vector loads then take one cache line each, not two.
constexpr std::size_t kChunkAlignment = 4096;
constexpr std::size_t SlotBytes(std::size_t chunkBytes) { return kCarryRoom + kChunkAlignment + chunkBytes + kOverlap; }

// A list record of the chunk parsed by the thread that read it, before the
// scan knows whether it reaches the record: taken if it does.
struct Parsed
{
    std::size_t data = 0;  // where its data begins in the chunk
    std::size_t size = 0;
    bool creature = false;
    std::unique_ptr<CLeveledList> list;  // null: the bytes hold no list
};

// One buffer of the ring: room for the bytes a window carries over, then a
// chunk and the overlap.
struct Slot
{
    std::unique_ptr<std::uint8_t[]> bytes;
    bool ready = false;
    std::size_t length = 0;
    std::size_t overlap = 0;  // bytes of the next chunk read after it
    std::uint64_t beyond = 0; // bytes of the file after the chunk
    bool last = false;        // the file's last chunk
    std::vector<std::size_t> candidates;  // FindCandidates over the chunk
    std::vector<Parsed> parsed;           // in order of their data
    std::size_t taken = 0;                // parsed before this one are passed
    std::exception_ptr error;

    std::uint8_t* chunk() const
    {
        const auto room = reinterpret_cast<std::uintptr_t>(bytes.get()) + kCarryRoom;
        return bytes.get() + kCarryRoom + (-room & (kChunkAlignment - 1));
    }
};

// A chunk to read into a slot.
struct Job
{
    Slot* slot;
    std::uint64_t offset = 0;
};

} // namespace

// Job n uses slot n % size: it is issued only once job n - size is released,
// so the jobs in flight never share a slot.
struct ChunkedReader::Shared
{
    Shared(InputFile file, std::size_t chunkBytes, std::size_t slotCount)
        : file(std::move(file)), chunkBytes(chunkBytes), slots(slotCount)
    {
        const std::size_t size = SlotBytes(chunkBytes);
        for (Slot& slot : slots) {
            if (t_spareSize == size && !t_spare.empty()) {
                slot.bytes = std::move(t_spare.back());
                t_spare.pop_back();
            } else {
                slot.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
            }
        }
    }

    ~Shared()
    {
        const std::size_t size = SlotBytes(chunkBytes);
        if (t_spareSize != size)
            t_spare.clear();
        t_spareSize = size;
        for (Slot& slot : slots)
            t_spare.push_back(std::move(slot.bytes));
    }

    // Buffers kept from one reader on this thread to the next: fresh memory
    // costs the system a page fault for every page read into it, which on
    // few processors costs as much as the reading.
    static thread_local std::vector<std::unique_ptr<std::uint8_t[]>> t_spare;
    static thread_local std::size_t t_spareSize;

    bool CanIssue() const { return !stop && !allIssued && issued < released + slots.size(); }

    // With the lock held: the next chunk in order.
    Job Issue()
    {
        Slot& slot = slots[issued++ % slots.size()];
        slot.ready = false;
        slot.length = 0;
        slot.overlap = 0;
        slot.beyond = 0;
        slot.last = false;
        slot.candidates.clear();
        slot.error = nullptr;
        Job job{&slot, offset};
        slot.length = static_cast<std::size_t>(std::min<std::uint64_t>(chunkBytes, file.size() - offset));
        offset += slot.length;
        slot.beyond = file.size() - offset;
        slot.overlap = static_cast<std::size_t>(std::min<std::uint64_t>(kOverlap, slot.beyond));
        slot.last = slot.beyond == 0;
        allIssued = slot.last;
        return job;
    }

    // Without the lock: reads the chunk and finds the candidates that begin in it.
    void Run(const Job& job) const
    {
        Slot& slot = *job.slot;
        slot.parsed.clear();  // what the scan did not reach, of the chunk before
        slot.taken = 0;
        try {
            // Piece by piece, so that each is searched while it is still in the cache.
            const std::size_t read = slot.length + slot.overlap;
            std::size_t have = 0;
            std::size_t searched = 0;
            while (have < read) {
                const std::size_t piece = std::min(kPiece, read - have);
                file.ReadAt(job.offset + have, {slot.chunk() + have, piece}, slot.last && have + piece == read);
                have += piece;
                if (have > kOverlap) {
                    const std::size_t until = std::min(slot.length, have - kOverlap);
                    FindCandidates(slot.chunk(), searched, until, slot.candidates);
                    searched = until;
                }
            }
        } catch (...) {
            slot.error = std::current_exception();
        }
        if (!slot.error && parseAhead.load(std::memory_order_relaxed))
            ParseAhead(slot);
    }

    // Parses the small list records that lie wholly in the chunk, as the scan
    // would parse them if it reaches them: where lists are many, parsing them
    // takes longer than reading, and here it is spread over the readers.
    static void ParseAhead(Slot& slot)
    {
        using namespace Format;
        const std::uint8_t* b = slot.chunk();
        std::size_t passed = 0;  // the end of the last record parsed: what lies inside is its data
        try {
            for (std::size_t c : slot.candidates) {
                if (c < passed || c + kRecordHeaderSize > slot.length)
                    continue;
                // Else the scan takes the record, if at all, as one that may be large.
                if (std::any_of(b + c + kLargeSizeOffset, b + c + kRecordHeaderSize,
                                [](std::uint8_t x) { return x != 0; }))
                    continue;
                const std::size_t data = c + kRecordHeaderSize;
                const std::size_t size = LittleEndian::Read<std::size_t>(b + c + kRecordSizeOffset, kSmallSizeWidth);
                if (size > slot.length - data)
                    continue;
                const bool creature = b[c + kKindLetter] == kCreatureLetter;
                slot.parsed.push_back({data, size, creature, ParseListRecord({b + data, size}, creature)});
                passed = data + size;
            }
        } catch (...) {
            // The scan parses whatever is left itself.
        }
    }

    // The list parsed ahead from exactly `data` of the slot, if any; null
    // inside when the bytes hold no list.
    static std::optional<std::unique_ptr<CLeveledList>> TakeParsed(Slot& slot, std::span<const std::uint8_t> data,
                                                                   bool creature)
    {
        if (data.data() < slot.chunk() || data.data() >= slot.chunk() + slot.length)
            return std::nullopt;
        const auto at = static_cast<std::size_t>(data.data() - slot.chunk());
        while (slot.taken < slot.parsed.size() && slot.parsed[slot.taken].data < at)
            ++slot.taken;
        if (slot.taken == slot.parsed.size())
            return std::nullopt;
        Parsed& p = slot.parsed[slot.taken];
        if (p.data != at || p.size != data.size() || p.creature != creature)
            return std::nullopt;
        ++slot.taken;
        return std::move(p.list);
    }

    // With the lock held, after Run.
    void Finish(const Job& job)
    {
        job.slot->ready = true;
        if (job.slot->error)
            allIssued = true;  // the sequence ends there
    }

    void Work()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            slotFree.wait(lock, [&] { return stop || allIssued || CanIssue(); });
            if (!CanIssue())
                return;
            Job job = Issue();
            lock.unlock();
            Run(job);
            lock.lock();
            Finish(job);
            chunkReady.notify_one();
        }
    }

    // The slot of job n, once its chunk is read. While it is not, this thread
    // reads the next chunk due rather than wait: it is one of the readers, and
    // a thread that sleeps for each chunk costs a wake-up each time.
    Slot& Await(std::uint64_t n, bool workers)
    {
        Slot& slot = slots[n % slots.size()];
        std::unique_lock lock(mutex);
        while (!(issued > n && slot.ready)) {
            if (CanIssue()) {
                Job job = Issue();
                lock.unlock();
                Run(job);
                lock.lock();
                Finish(job);
            } else if (workers) {
                chunkReady.wait(lock);
            } else {
                throw std::logic_error("no chunk left to read");
            }
        }
        return slot;
    }

    void Release()
    {
        {
            std::lock_guard lock(mutex);
            ++released;
        }
        slotFree.notify_one();
    }

    void Stop()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        slotFree.notify_all();
    }

    const InputFile file;
    const std::size_t chunkBytes;
    std::vector<Slot> slots;

    std::mutex mutex;
    std::condition_variable slotFree;    // workers wait for a slot to read into
    std::condition_variable chunkReady;  // the scanning thread waits for its chunk
    bool stop = false;
    bool allIssued = false;
    std::uint64_t issued = 0;    // jobs handed out
    std::uint64_t released = 0;  // jobs scanned, their slots free again
    std::uint64_t offset = 0;    // where the next job reads
    bool read = false;           // by the scanning thread, done or failed
    std::atomic<bool> parseAhead{false};  // the readers parse the lists they read
    Slot* scanning = nullptr;    // by the scanning thread: whose parsed lists it may take
};

thread_local std::vector<std::unique_ptr<std::uint8_t[]>> ChunkedReader::Shared::t_spare;
thread_local std::size_t ChunkedReader::Shared::t_spareSize = 0;

ChunkedReader::ChunkedReader(InputFile file, Settings settings)
{
    const unsigned threads = settings.threads ? *settings.threads : HelperCount(file.size(), kMostWorkers);
    const std::size_t chunkBytes =
        std::max(settings.chunkBytes.value_or(DefaultChunk(threads, file.size())), kCarryRoom);
    // Two at the least: the one being scanned and the next, which receives what it carries over.
    const std::size_t slots = 2 + 2 * std::size_t{threads};
    m_shared = std::make_unique<Shared>(std::move(file), chunkBytes, slots);
    m_workers = StartWorkers(threads, [shared = m_shared.get()] { shared->Work(); });
}

ChunkedReader::~ChunkedReader()
{
    m_shared->Stop();
    m_workers.clear();
}

std::size_t ChunkedReader::Read(CLeveledListArray& lists)
{
    Shared& s = *m_shared;
    // With no other reader the scan parses as soon, and each list once.
    s.parseAhead = !m_workers.empty();
    std::size_t entries = 0;
    Read([&](std::span<const std::uint8_t> data, bool creature) {
        std::unique_ptr<CLeveledList> list;
        if (auto parsed = s.scanning ? Shared::TakeParsed(*s.scanning, data, creature) : std::nullopt)
            list = std::move(*parsed);
        else
            list = ParseListRecord(data, creature);
        // Counted here, still in the cache, not by a walk through the lists after.
        if (list) {
            entries += list->m_entries.size();
            lists.AddJustMade(std::move(list));
        }
    });
    return entries;
}

void ChunkedReader::Read(const ListFound& found)
{
    Shared& s = *m_shared;
    if (s.read)
        throw std::logic_error("the file was read already");
    s.read = true;
    try {
        // The window's candidates, those of the bytes carried over first.
        std::vector<std::size_t> candidates;
        // Bytes carried over in front of the next chunk; or, while a large
        // record is gathered, all of the window, and how much to gather
        // before it is looked at again.
        std::size_t carried = 0;
        std::vector<std::uint8_t> gathered;
        bool gathering = false;
        std::size_t enough = 0;
        for (;;) {
            const std::uint64_t n = s.released;
            Slot& slot = s.Await(n, !m_workers.empty());
            if (slot.error)
                std::rethrow_exception(slot.error);
            // Once released, the slot is a worker's again.
            const bool last = slot.last;
            const std::uint64_t beyond = slot.beyond;
            std::uint8_t* window;
            std::size_t length;
            s.scanning = gathering ? nullptr : &slot;
            if (gathering) {
                for (std::size_t c : slot.candidates)
                    candidates.push_back(c + gathered.size());
                gathered.insert(gathered.end(), slot.chunk(), slot.chunk() + slot.length);
                s.Release();
                if (!last && gathered.size() < enough)
                    continue;
                window = gathered.data();
                length = gathered.size();
            } else {
                for (std::size_t c : slot.candidates)
                    candidates.push_back(c + carried);
                window = slot.chunk() - carried;
                length = carried + slot.length;
            }
            const WindowEnd end = ScanWindow(window, length, beyond, candidates, found);
            if (last) {
                if (!gathering)
                    s.Release();
                break;
            }
            auto kept = std::lower_bound(candidates.begin(), candidates.end(), end.resume);
            std::transform(kept, candidates.end(), candidates.begin(), [&](std::size_t c) { return c - end.resume; });
            candidates.resize(static_cast<std::size_t>(candidates.end() - kept));
            const std::size_t rest = length - end.resume;
            if (end.need <= kCarryRoom) {
                // The rest goes in front of the next chunk.
                std::memcpy(s.slots[(n + 1) % s.slots.size()].chunk() - rest, window + end.resume, rest);
                carried = rest;
                if (gathering)
                    gathered = {};
                else
                    s.Release();
                gathering = false;
            } else {
                // A large list record, or what may be one. Looked at again
                // each time the bytes gathered double, so that one that is not
                // is told early, and every byte is looked at a few times only.
                if (gathering) {
                    gathered.erase(gathered.begin(), gathered.begin() + static_cast<std::ptrdiff_t>(end.resume));
                } else {
                    gathered.assign(window + end.resume, window + length);
                    s.Release();
                }
                gathering = true;
                enough = static_cast<std::size_t>(
                    std::min<std::uint64_t>(end.need, std::max(2 * rest, rest + s.chunkBytes)));
                // Whole chunks are added until there is enough: room for no more.
                gathered.reserve(enough + s.chunkBytes);
            }
        }
    } catch (...) {
        s.Stop();
        throw;
    }
}

} // namespace quenbrook
