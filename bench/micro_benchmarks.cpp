/*
 * Times scanning, parsing, merging and writing leveled lists, each on its own and on data made in
 * memory. MakeList builds the lists from fixed seeds, so repeated runs of one build work on the
 * same entries. ListRecord turns those lists into bytes where a benchmark needs records, and
 * PluginBuffer sets such records among filler for the scan. Inputs are prepared before the timed
 * loop, or with the timer paused where a merge changes its destination.
 */
#include "lists/LeveledListArray.h"
#include "platform/FileLock.h"
#include "platform/SaveFile.h"
#include "plugin/ListRecord.h"
#include "plugin/ListScan.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <span>
#include <vector>

using namespace quenbrook;

namespace {

// Levels run from 0 to 49 and ids come from 5,000 names, so both can repeat within a list.
// `ordered` changes only the order of the entries: the same seed draws the same ones either way,
// and the stable sort keeps equal levels as drawn.
CLeveledList MakeList(const std::string& name, int entries, std::uint32_t seed, bool ordered = false)
{
    std::mt19937 rng(seed);
    std::vector<LeveledEntry> made;
    for (int i = 0; i < entries; ++i)
        made.emplace_back(static_cast<int>(rng() % 50), "bench_item_" + std::to_string(rng() % 5000));
    if (ordered)
        std::stable_sort(made.begin(), made.end(),
                         [](const LeveledEntry& a, const LeveledEntry& b) { return a.m_nLevel < b.m_nLevel; });
    CLeveledList l;
    l.m_strName = name;
    for (const LeveledEntry& e : made)
        l.AppendEntry(e.m_nLevel, e.m_strId);
    return l;
}

// A plugin-like buffer: list records between stretches of other bytes.
std::vector<std::uint8_t> PluginBuffer(std::size_t bytes)
{
    std::mt19937 rng(7);
    std::vector<std::uint8_t> b;
    b.reserve(bytes);
    int n = 0;
    // The size is checked only before a round of filler and one record, so the buffer ends on a
    // whole record and can exceed `bytes`.
    while (b.size() < bytes) {
        for (int i = 0; i < 4000; ++i)
            b.push_back(static_cast<std::uint8_t>(rng()));
        ++n;
        auto r = ListRecord(MakeList("list" + std::to_string(n), 20, static_cast<std::uint32_t>(n)));
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

void BM_Scan(benchmark::State& state)
{
    auto buffer = PluginBuffer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        CLeveledListArray lists;
        ScanLists(buffer, lists);
        benchmark::DoNotOptimize(lists.GetCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Scan)->Arg(1 << 20)->Arg(16 << 20);

void BM_ParseListRecord(benchmark::State& state)
{
    // Each list made anew, as a reader makes them.
    std::vector<std::vector<std::uint8_t>> records;
    for (int r = 0; r < 64; ++r)
        records.push_back(ListRecord(MakeList("bench_lev_i_" + std::to_string(r), static_cast<int>(state.range(0)),
                                              static_cast<std::uint32_t>(r), true)));
    for (auto _ : state)
        for (const auto& record : records)
            benchmark::DoNotOptimize(ParseListRecord(std::span(record).subspan(16), false));
    // One iteration parses all 64 records, so the item rate is per record while the iteration time
    // covers 64.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
BENCHMARK(BM_ParseListRecord)->Arg(12)->Arg(300);

void BM_ListMergeFrom(benchmark::State& state)
{
    // Destinations made in batches outside the timing, so that the timer's own
    // cost does not swamp the short merges.
    const int n = static_cast<int>(state.range(0));
    const bool ordered = state.range(1) != 0;
    // Different seeds give the two lists different draws, so the merge is not of a list with its
    // own copy.
    const CLeveledList source = MakeList("l", n, 2, ordered);
    const CLeveledList destination = MakeList("l", n, 1, ordered);
    constexpr int kBatch = 64;
    std::vector<CLeveledList> batch;
    for (auto _ : state) {
        state.PauseTiming();
        // MergeFrom changes its destination, so each iteration starts again from 64 unmerged
        // copies.
        batch.assign(kBatch, destination);
        state.ResumeTiming();
        for (CLeveledList& d : batch)
            d.MergeFrom(source);
        benchmark::DoNotOptimize(batch.back().GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
// Entries in random order, and ordered by level as the game's lists mostly are.
BENCHMARK(BM_ListMergeFrom)->ArgsProduct({{10, 100, 1000}, {0, 1}});

void BM_ArrayMergeFrom(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CLeveledListArray source;
    // Names step by 7 and wrap at n: with n = 1500, i = 215 gives 1505 % 1500 = 5. Both sizes
    // share no factor with 7, so the 300 names are distinct, and each is also in the master.
    for (int i = 0; i < 300; ++i)
        source.Add(std::make_unique<CLeveledList>(MakeList("list" + std::to_string(i * 7 % n), 10, 5)));
    for (auto _ : state) {
        state.PauseTiming();
        CLeveledListArray master;
        for (int i = 0; i < n; ++i)
            master.Add(std::make_unique<CLeveledList>(MakeList("list" + std::to_string(i), 10, 6)));
        state.ResumeTiming();
        int merged = 0, added = 0;
        master.MergeFrom(source, merged, added);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_ArrayMergeFrom)->Arg(1500)->Arg(20000);

void BM_WriteRecord(benchmark::State& state)
{
    CLeveledList list = MakeList("bench_lev_i_1", static_cast<int>(state.range(0)), 3);
    std::string path = (std::filesystem::temp_directory_path() / "quenbrook-bench-write.esp").string();
    FileLock lock(path, FileLock::Missing::Allow);
    SaveFile file(lock);  // never committed: removed at the end
    std::uint64_t position = 0;
    for (auto _ : state)
        position = WriteRecord(list, file, position % (64 << 20));
}
BENCHMARK(BM_WriteRecord)->Arg(20)->Arg(300);

} // namespace

BENCHMARK_MAIN();
