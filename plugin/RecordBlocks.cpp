#include "plugin/RecordBlocks.h"

#include "plugin/ListPrefetch.h"
#include "plugin/WorkerThreads.h"
#include "plugin/Writer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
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

// Lists [first, end) of the array, whose records make one block.
struct Block
{
    std::size_t first = 0;
    std::size_t end = 0;
};

// Builds the block's records at the places found for them, noting what
// reading each gives back.
void BuildBlock(const CLeveledListArray& lists, RecordPlaces& places, Block block, bool refuseUnstorable,
                std::vector<std::uint8_t>& bytes)
{
    bytes.resize(static_cast<std::size_t>(places.starts[block.end] - places.starts[block.first]));
    std::uint8_t* into = bytes.data();
    for (std::size_t i = block.first; i < block.end; ++i) {
        PrefetchAhead(lists, i, block.end, ListParts::LevelsAndIds);
        const CLeveledList& list = *lists.GetAt(static_cast<std::int32_t>(i));
        // Known here, while the list is in the cache, for the read-back to come.
        places.readBack[i] = ReadGivesBack(list) ? 1 : 0;
        // Its levels and marks are looked at as they are written, rather
        // than in walks of their own.
        EntriesSeen seen;
        into = PutListRecord(list, into, seen);
        if (refuseUnstorable && !seen.levelsFit)
            throw UnstorableList();
        places.marked[i] = seen.marked ? 1 : 0;
    }
}

// The records placed beforehand, cut into blocks, each ending with the first
// record that brings it to the size asked for; any block built on its own.
class BlockPlan
{
public:
    BlockPlan(RecordPlaces& places, const RecordBlocking& how)
    {
        const std::vector<std::uint64_t>& at = places.starts;
        const auto listCount = at.size() - 1;
        places.readBack.assign(listCount, 0);
        places.marked.assign(listCount, 0);
        places.digests.clear();
        for (std::size_t i = 0; i + 1 < listCount; ++i)
            if (at[i + 1] - at[m_starts.back()] >= how.blockBytes)
                m_starts.push_back(i + 1);
        m_starts.push_back(listCount);
    }

    std::size_t count() const { return m_starts.size() - 1; }
    Block operator[](std::size_t b) const { return {m_starts[b], m_starts[b + 1]}; }

    // The next block not yet taken, side by side with other threads.
    bool Next(Block& block)
    {
        const std::size_t b = m_next.fetch_add(1);
        if (b >= count())
            return false;
        block = (*this)[b];
        return true;
    }

private:
    std::vector<std::size_t> m_starts{0};  // the first list of each block, then the end
    std::atomic<std::size_t> m_next{0};
};

// The same blocks, the records placed as each block is taken: the lists of a
// block are sized just before they are built, so that one walk through them
// brings them into the cache of the thread that builds them.
class PlanAsTaken
{
public:
    PlanAsTaken(const CLeveledListArray& lists, RecordPlaces& places, const RecordBlocking& how)
        : m_lists(lists), m_places(places), m_how(how), m_count(static_cast<std::size_t>(lists.GetCount()))
    {
        places.starts.assign(m_count + 1, 0);
        places.readBack.assign(m_count, 0);
        places.marked.assign(m_count, 0);
        places.digests.clear();
    }

    bool Next(Block& block)
    {
        const std::lock_guard lock(m_planning);
        if (m_next == m_count)
            return false;
        std::vector<std::uint64_t>& at = m_places.starts;
        std::size_t i = m_next;
        do {
            PrefetchAhead(m_lists, i, m_count, ListParts::ListsAlone);
            const CLeveledList& list = *m_lists.GetAt(static_cast<std::int32_t>(i));
            const std::uint64_t size = ListRecordSize(list);
            if (m_how.refuseUnstorable && !StorableButForLevels(list, size))
                throw UnstorableList();
            at[i + 1] = at[i] + size;
            ++i;
        } while (i < m_count && at[i] - at[m_next] < m_how.blockBytes);
        block = {m_next, i};
        m_next = i;
        return true;
    }

private:
    const CLeveledListArray& m_lists;
    RecordPlaces& m_places;
    const RecordBlocking& m_how;
    const std::size_t m_count;
    std::mutex m_planning;
    std::size_t m_next = 0;  // the first list of the block to come
};

// Builds the blocks that `plan` gives, side by side on the calling thread and
// the helpers that `how` asks for (by default as many as the bytes that
// `bytesFor` guesses from the first block make worthwhile), each giving its
// blocks to `take` one at a time.
template <typename Plan>
void BuildSideBySide(const CLeveledListArray& lists, RecordPlaces& places, const RecordBlocking& how, Plan& plan,
                     const std::function<std::uint64_t(Block first)>& bytesFor,
                     const std::function<void(std::uint64_t at, std::span<const std::uint8_t> block)>& take)
{
    Block first;
    if (!plan.Next(first))
        return;
    const std::uint64_t bytes = bytesFor(first);
    std::mutex taking;
    bool stop = false;  // once a take has raised
    std::exception_ptr error;
    auto work = [&](std::optional<Block> mine) {
        // Built where it is taken, a block stays in this processor's cache.
        // Room for a block somewhat larger than asked is made once: each move
        // to more room is memory the system has to fault in afresh.
        std::vector<std::uint8_t> built;
        built.reserve(static_cast<std::size_t>(2 * std::min(how.blockBytes, bytes)));
        // The failure is noted under the same lock as the take that raised it,
        // so that no other builder's take slips in between.
        const auto fail = [&] {
            if (!stop)
                error = std::current_exception();
            stop = true;
        };
        for (Block block;;) {
            try {
                if (mine)
                    block = *std::exchange(mine, std::nullopt);
                else if (!plan.Next(block))
                    return;
                BuildBlock(lists, places, block, how.refuseUnstorable, built);
            } catch (...) {
                const std::lock_guard lock(taking);
                fail();
                return;
            }
            // Taken while the bytes are in the cache, rather than of the file's
            // bytes and the records built again when they are read back.
            const BytesDigest digest = how.digests ? DigestOf(built) : BytesDigest{};
            const std::lock_guard lock(taking);
            if (stop)
                return;
            const std::uint64_t at = places.starts[block.first];
            try {
                take(at, built);
                if (how.digests)
                    places.digests.push_back({at, built.size(), digest});
            } catch (...) {
                fail();
                return;
            }
        }
    };
    const unsigned helpers = how.threads ? *how.threads : HelperCount(bytes, kMostBuilders);
    {
        const std::vector<std::jthread> helping = StartWorkers(helpers, [&] { work(std::nullopt); });
        work(first);
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace

void BuildRecordBlocks(const CLeveledListArray& lists, RecordPlaces& places, const RecordBlocking& how,
                       const std::function<void(std::span<const std::uint8_t> block)>& take)
{
    BlockPlan plan(places, how);
    std::vector<std::uint8_t> bytes;
    for (std::size_t b = 0; b < plan.count(); ++b) {
        BuildBlock(lists, places, plan[b], how.refuseUnstorable, bytes);
        take(bytes);
        if (how.digests)
            places.digests.push_back({places.starts[plan[b].first], bytes.size(), DigestOf(bytes)});
    }
}

void BuildRecordBlocksUnordered(const CLeveledListArray& lists, RecordPlaces& places, const RecordBlocking& how,
                                const std::function<void(std::uint64_t at, std::span<const std::uint8_t> block)>& take)
{
    BlockPlan plan(places, how);
    BuildSideBySide(lists, places, how, plan, [&](Block) { return places.starts.back(); }, take);
}

void BuildRecordBlocksPlacing(const CLeveledListArray& lists, RecordPlaces& places, const RecordBlocking& how,
                              const std::function<void(std::uint64_t at, std::span<const std::uint8_t> block)>& take)
{
    PlanAsTaken plan(lists, places, how);
    // The first block's records tell about how large all will be.
    const auto bytesFor = [&](Block first) {
        const std::uint64_t bytes = places.starts[first.end];
        return std::max(bytes, bytes / (first.end - first.first) * static_cast<std::uint64_t>(lists.GetCount()));
    };
    BuildSideBySide(lists, places, how, plan, bytesFor, take);
}

} // namespace quenbrook
