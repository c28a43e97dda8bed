#include "plugin/RecordBlocks.h"

#include "plugin/ListPrefetch.h"
#include "plugin/WorkerThreads.h"
#include "plugin/Writer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quenbrook {

namespace {

// The file takes one write at a time: more builders only wait for it.
constexpr unsigned kMostBuilders = 2;

} // namespace

bool HasMarks(const CLeveledList& list)
{
    // Without a branch per entry: the builders ask it of every list, just
    // written and still in the cache.
    bool marked = false;
    for (const auto entry : list.m_entries)
        marked |= entry.m_bAdded != 0;
    return marked;
}

RecordPlaces PlaceRecords(const CLeveledListArray& lists)
{
    RecordPlaces places;
    places.starts.reserve(static_cast<std::size_t>(lists.GetCount()) + 1);
    for (std::int32_t i = 0; i < lists.GetCount(); ++i)
        places.starts.push_back(places.starts.back() + ListRecordSize(*lists.GetAt(i)));
    return places;
}

void BuildRecordBlocks(const CLeveledListArray& lists, const RecordBlocking& how,
                       const std::function<void(std::span<const std::uint8_t> block)>& take)
{
    RecordPlaces places = PlaceRecords(lists);
    BuildRecordBlocks(lists, places, how, take);
}

namespace {

// The records placed, cut into blocks, each ending with the first record
// that brings it to the size asked for; any block built on its own.
class BlockPlan
{
public:
    BlockPlan(const CLeveledListArray& lists, RecordPlaces& places, const RecordBlocking& how)
        : m_lists(lists), m_places(places), m_refuseLevels(how.refuseLevelsOutOfRange)
    {
        const std::uint64_t blockBytes = how.blockBytes;
        const std::vector<std::uint64_t>& at = places.starts;
        const auto listCount = at.size() - 1;
        places.readBack.assign(listCount, 0);
        places.marked.assign(listCount, 0);
        for (std::size_t i = 0; i + 1 < listCount; ++i)
            if (at[i + 1] - at[m_starts.back()] >= blockBytes)
                m_starts.push_back(i + 1);
        m_starts.push_back(listCount);
    }

    std::size_t count() const { return m_starts.size() - 1; }
    std::uint64_t bytes() const { return m_places.starts.back(); }
    // Where block `b` begins, counted as the places count.
    std::uint64_t begin(std::size_t b) const { return m_places.starts[m_starts[b]]; }

    void Build(std::size_t b, std::vector<std::uint8_t>& bytes) const
    {
        const std::size_t first = m_starts[b];
        const std::size_t end = m_starts[b + 1];
        bytes.resize(static_cast<std::size_t>(begin(b + 1) - begin(b)));
        std::uint8_t* into = bytes.data();
        for (std::size_t i = first; i < end; ++i) {
            PrefetchAhead(m_lists, i, end, ListParts::LevelsAndIds);
            const CLeveledList& list = *m_lists.GetAt(static_cast<std::int32_t>(i));
            // Known here, while the list is in the cache, for the read-back to come.
            m_places.readBack[i] = ReadGivesBack(list) ? 1 : 0;
            into = PutListRecord(list, into);
            // Its levels are looked at here, just written and in the cache,
            // rather than in a walk of their own before.
            if (m_refuseLevels && !LevelsFit(list.m_entries))
                throw LevelOutOfRange();
            m_places.marked[i] = HasMarks(list) ? 1 : 0;
        }
    }

private:
    const CLeveledListArray& m_lists;
    RecordPlaces& m_places;
    const bool m_refuseLevels;
    std::vector<std::size_t> m_starts{0};  // the first list of each block, then the end
};

} // namespace

void BuildRecordBlocks(const CLeveledListArray& lists, RecordPlaces& places, const RecordBlocking& how,
                       const std::function<void(std::span<const std::uint8_t> block)>& take)
{
    const BlockPlan plan(lists, places, how);
    std::vector<std::uint8_t> bytes;
    for (std::size_t b = 0; b < plan.count(); ++b) {
        plan.Build(b, bytes);
        take(bytes);
    }
}

void BuildRecordBlocksUnordered(const CLeveledListArray& lists, RecordPlaces& places, const RecordBlocking& how,
                                const std::function<void(std::uint64_t at, std::span<const std::uint8_t> block)>& take)
{
    const BlockPlan plan(lists, places, how);
    std::atomic<std::size_t> next{0};
    std::mutex taking;
    bool stop = false;  // once a take has raised
    std::exception_ptr error;
    auto work = [&] {
        // Built where it is taken, a block stays in this processor's cache.
        // Room for a block somewhat larger than asked is made once: each move
        // to more room is memory the system has to fault in afresh.
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(2 * std::min(how.blockBytes, plan.bytes())));
        // The failure is noted under the same lock as the take that raised it,
        // so that no other builder's take slips in between.
        const auto fail = [&] {
            if (!stop)
                error = std::current_exception();
            stop = true;
        };
        for (std::size_t b; (b = next.fetch_add(1)) < plan.count();) {
            try {
                plan.Build(b, bytes);
            } catch (...) {
                const std::lock_guard lock(taking);
                fail();
                return;
            }
            const std::lock_guard lock(taking);
            if (stop)
                return;
            try {
                take(plan.begin(b), bytes);
            } catch (...) {
                fail();
                return;
            }
        }
    };
    const unsigned helpers = how.threads ? *how.threads : HelperCount(plan.bytes(), kMostBuilders);
    {
        const std::vector<std::jthread> helping = StartWorkers(helpers, work);
        work();
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace quenbrook
