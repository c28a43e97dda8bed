// Measures the merge of each generated load order against the raw cost of
// reading its bytes and writing the finished master, and prints each figure
// beside its bar: once on every processor, once more on two.
//
//   bench-driver DATA CLI [SHAPE...]   DATA: the folder bench-generate wrote;
//                                      CLI: quenbrook-cli; SHAPE: the folders
//                                      of the shapes to run (all if none)

#include "automerge/IniScan.h"
#include "automerge/PluginPath.h"
#include "bench/CliRun.h"
#include "bench/LoadOrder.h"
#include "bench/PlainFiles.h"
#include "gamesearch/GameFiles.h"
#include "lists/LeveledListArray.h"
#include "plugin/Reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quenbrook;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRepeats = 5;
constexpr double kMb = 1024.0 * 1024.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The fastest of several runs: the one least disturbed by the rest of the machine.
double Best(const std::function<void()>& work, int repeats = kRepeats)
{
    // Larger than any real run, so the first run always replaces it.
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        auto start = Clock::now();
        work();
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

// Text longer than 199 characters is cut. The arguments go to snprintf as they are, so strings
// must be passed as c_str() and types must match the format.
template <typename... Args>
std::string Text(const char* format, Args... args)
{
    char text[200];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Every bar measured, in order, for the summary at the end.
struct BarLine
{
    std::string where;
    std::string line;
    bool holds;
};
std::vector<BarLine> g_bars;

void Bar(const std::string& where, const std::string& what, double value, double bar, const char* unit)
{
    // A value equal to the bar still holds.
    const bool holds = value <= bar;
    const std::string line = Text("  %-58s %9.3f %-3s bar <= %-9.4g %s", what.c_str(), value, unit, bar,
                                  holds ? "holds" : "FAILS");
    std::printf("%s\n", line.c_str());
    // Printed at once and also kept, so that main can repeat the bars together and work out the
    // exit status.
    g_bars.push_back({where, line, holds});
}

void Figure(const std::string& what, double seconds, const std::string& note = {})
{
    std::printf("  %-58s %9.3f s   %s\n", what.c_str(), seconds, note.c_str());
}

// Puts in the thousands comma by hand: 20000 gives "20,000", and %03d keeps the zeros, so 1005
// gives "1,005".
std::string Lists(int lists)
{
    return lists < 1000 ? Text("master of %d lists", lists)
                        : Text("master of %d,%03d lists", lists / 1000, lists % 1000);
}

// The processors this process is allowed to use, which may be fewer than the machine has.
cpu_set_t Processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        throw std::runtime_error("cannot tell the processors this process may use");
    return set;
}

// Every plugin file the shape's INI file loads, in its order, as merge-all reads them.
struct Plugins
{
    std::vector<std::string> paths;
    std::uintmax_t bytes = 0;
    std::uintmax_t largest = 0;
};

// Besides the paths it gathers two sizes: the sum, for the MB/s figure, and the largest file, for
// the peak memory bar. file_size raises an error when a plugin is not there, which ends the
// benchmark.
Plugins PluginsOf(const fs::path& game)
{
    Plugins p;
    const std::string data = (game / LoadOrder::DataFolder()).string();
    for (const auto& name : ReadLoadedPlugins((game / LoadOrder::IniName()).string())) {
        p.paths.push_back(PluginPath(data, name));
        p.bytes += fs::file_size(p.paths.back());
        p.largest = std::max(p.largest, fs::file_size(p.paths.back()));
    }
    return p;
}

// merge-all into one master, and the floor of that run: one sequential read of
// every plugin byte, then one write of the finished master's bytes to a new
// file beside it, flushed to disk as the master's replacement is.
struct MasterRun
{
    int lists = 0;
    CliRun best;  // the fastest run, with the largest peak memory of all runs
    std::uintmax_t masterBytes = 0;
    // The read and write parts come from the same run as `floor`, so they add up to it; they are
    // not the best of each part on its own.
    double floor = 0, floorRead = 0, floorWrite = 0;
    double writeUnflushed = 0;
};

// Where and how the tool is run.
struct Runs
{
    // A reference, since the runner cannot be copied; it must outlive this struct.
    CliRunner& runner;
    std::string cli;
    cpu_set_t cpus;
};

// Times the tool first, because the floor needs the bytes of the finished master that the tool
// leaves behind. Both parts take the fastest of kRepeats runs.
MasterRun MeasureMaster(const Runs& tool, const fs::path& game, const Plugins& plugins, int lists)
{
    MasterRun run;
    run.lists = lists;
    const fs::path work = game / "work-master.esp";
    run.best.seconds = 1e300;
    for (int i = 0; i < kRepeats; ++i) {
        // merge-all changes the master in place, so each run starts from a fresh copy; otherwise
        // later runs would merge into a master that already holds the lists. The copying is not
        // timed.
        fs::copy_file(game / LoadOrder::MasterName(lists), work, fs::copy_options::overwrite_existing);
        CliRun r = tool.runner.Run(tool.cli, {"merge-all", "--ini", (game / LoadOrder::IniName()).string(), work.string()},
                                   tool.cpus);
        // Saved before `best` may be replaced. With runs of 2.0 s at 300 MB and 1.8 s at 280 MB,
        // the result is 1.8 s with a peak of 300 MB.
        const long peak = std::max(run.best.maxResidentKb, r.maxResidentKb);
        if (r.seconds < run.best.seconds)
            run.best = r;
        run.best.maxResidentKb = peak;
    }
    // The work file still holds the last run's master. Its bytes are what the floor writes, and
    // their number also sets the memory bar.
    const std::vector<char> finished = PlainFiles::Load(work.string());
    fs::remove(work);
    run.masterBytes = finished.size();

    const std::string beside = (game / "floor-master.esp").string();
    std::vector<char> chunk(256 << 10);
    run.floor = 1e300;
    for (int i = 0; i < kRepeats; ++i) {
        // WriteNew refuses an existing file, so the one from the previous round goes first, before
        // the clock starts.
        fs::remove(beside);
        const auto start = Clock::now();
        for (const auto& f : plugins.paths)
            PlainFiles::Read(f, chunk);
        const auto read = Clock::now();
        PlainFiles::WriteNew(beside, finished, true);
        const auto end = Clock::now();
        // The whole run is compared, not its parts, so that the three figures stay together.
        if (Seconds(end - start) < run.floor) {
            run.floor = Seconds(end - start);
            run.floorRead = Seconds(read - start);
            run.floorWrite = Seconds(end - read);
        }
    }
    run.writeUnflushed = Best([&] {
        fs::remove(beside);
        PlainFiles::WriteNew(beside, finished, false);
    });
    fs::remove(beside);
    return run;
}

// The merge phase alone: every plugin's lists read beforehand, the master read
// afresh for each run, only MergeFrom timed.
double MergePhase(const std::vector<CLeveledListArray>& pluginLists, const std::string& masterPath)
{
    double best = 1e300;
    for (int r = 0; r < kRepeats; ++r) {
        // A new master for each run: a second merge into the same one would find the lists already
        // there and measure other work. Reading it stays outside the clock.
        CLeveledListArray master;
        ReadPlugin(master, masterPath);
        auto start = Clock::now();
        for (const auto& p : pluginLists) {
            // MergeFrom needs somewhere to put its counts; they are not used here.
            int merged = 0, added = 0;
            master.MergeFrom(p, merged, added);
        }
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

// Measures one load order and records its bars. The page cache is warmed and the plugin lists are
// read first; then come the plain reads, the tool against its floor, and the merge phase. The bars
// come last because they set these figures against each other.
void MeasureShape(const LoadOrder::Shape& shape, const fs::path& root, const Runs& tool)
{
    const unsigned processors = static_cast<unsigned>(CPU_COUNT(&tool.cpus));
    const fs::path game = root / shape.folder;
    const Plugins plugins = PluginsOf(game);
    std::vector<char> chunk(256 << 10);
    for (const auto& f : plugins.paths)  // warm the page cache
        PlainFiles::Read(f, chunk);

    // These lists stay in memory until the function returns, so this process grows large. The tool
    // is therefore started through the runner, which was forked earlier.
    std::vector<CLeveledListArray> pluginLists(plugins.paths.size());
    std::size_t listsMerged = 0;
    for (std::size_t i = 0; i < plugins.paths.size(); ++i) {
        ReadPlugin(pluginLists[i], plugins.paths[i]);
        // A list carried by several plugins counts once for each of them, as each is a merge of
        // its own. The sum is the divisor for the time per list below.
        listsMerged += static_cast<std::size_t>(pluginLists[i].GetCount());
    }

    const std::string where = Text("%s, on %u processors", shape.title.c_str(), processors);
    std::printf("\n%s\n", where.c_str());
    std::printf("  %zu plugins, %.0f MB in all, largest %.1f MB; %zu lists merged per run\n\n", plugins.paths.size(),
                static_cast<double>(plugins.bytes) / kMb, static_cast<double>(plugins.largest) / kMb, listsMerged);

    const double read = Best([&] { for (const auto& f : plugins.paths) PlainFiles::Read(f, chunk); });
    Figure("plain sequential read of every plugin byte", read,
           Text("(%.0f MB/s)", static_cast<double>(plugins.bytes) / kMb / read));
    // One processor is left free where possible, with at most 12 threads: 1 or 2 processors give 1
    // thread, 8 give 7 and 32 give 12. With one processor the difference is 0, which the clamp
    // raises to 1.
    const unsigned threads = std::clamp(processors - 1, 1U, 12U);
    Figure(Text("the same read, whole files side by side on %u thread%s", threads, threads == 1 ? "" : "s"),
           Best([&] { PlainFiles::ReadSideBySide(plugins.paths, threads); }), "(for reference)");

    // The smallest master and the largest.
    std::vector<int> masters{shape.masters.front()};
    // A shape with a single master size is measured once, not twice.
    if (shape.masters.back() != masters.front())
        masters.push_back(shape.masters.back());
    std::vector<MasterRun> runs;
    for (int lists : masters) {
        runs.push_back(MeasureMaster(tool, game, plugins, lists));
        // This reference holds only for this round, as the next push_back may move the elements.
        const MasterRun& r = runs.back();
        std::printf("\n  %s, finished master %.1f MB\n", Lists(lists).c_str(), static_cast<double>(r.masterBytes) / kMb);
        Figure("  floor: that read, then the master written and flushed", r.floor,
               Text("(read %.3f + write %.3f s; unflushed write %.3f s)", r.floorRead, r.floorWrite,
                    r.writeUnflushed));
        Figure("  quenbrook-cli merge-all", r.best.seconds,
               Text("(CPU %.2f s, %.0f MB peak, %ld minor page faults)", r.best.cpuSeconds,
                    static_cast<double>(r.best.maxResidentKb) / 1024.0, r.best.minorFaults));
    }

    std::vector<std::pair<int, double>> mergePhase;
    double bigFileRatio = 0;
    // Load orders of many lists time only their first master. The other kind also times the
    // reading of its big file, and every master size, to show how merging grows.
    if (shape.manyLists) {
        mergePhase.emplace_back(shape.masters.front(),
                                MergePhase(pluginLists, (game / LoadOrder::MasterName(shape.masters.front())).string()));
    } else {
        // Relies on the big file being the first plugin loaded, as the shape without ManyLists
        // promises.
        const std::string big = plugins.paths.front();
        const double bigBytes = Best([&] { PlainFiles::Read(big, chunk); });
        const double bigRead = Best([&] {
            CLeveledListArray lists;
            ReadPlugin(lists, big);
        });
        std::printf("\n");
        Figure("the same read + one memchr pass for 'L' over every byte", Best([&] {
                   std::size_t n = 0;
                   for (const auto& f : plugins.paths)
                       n += PlainFiles::ReadAndCountL(f, chunk);
                   // Testing the sum gives the counting pass a result that is used.
                   if (n == 0)
                       std::abort();
               }));
        Figure("reading the bytes of the 80 MB file", bigBytes);
        Figure("ReadPlugin of the 80 MB file", bigRead);
        // Both times are for the same file in a warm cache, so the ratio shows what parsing adds
        // to the plain read.
        bigFileRatio = bigRead / bigBytes;
        for (int size : shape.masters)
            mergePhase.emplace_back(size, MergePhase(pluginLists, (game / LoadOrder::MasterName(size)).string()));
    }
    std::printf("\n  merge phase alone (MergeFrom of every plugin):\n");
    // Seconds over lists, in nanoseconds: 0.03 s for 150,000 lists is 200 ns for each.
    for (auto [size, seconds] : mergePhase)
        Figure("  " + Lists(size), seconds,
               Text("(%.1f ns per list merged)", seconds / static_cast<double>(listsMerged) * 1e9));

    std::printf("\n  Bars:\n");
    for (const MasterRun& r : runs) {
        // With a floor of 2.0 s, the tool may take up to 2.6 s.
        Bar(where, "merge-all / the floor, " + Lists(r.lists), r.best.seconds / r.floor, 1.3, "x");
        // The limit follows the data: a finished master of 10 MB and a largest plugin of 80 MB
        // allow 15 + 80 + 64 = 159 MB.
        const double bar = 1.5 * static_cast<double>(r.masterBytes) / kMb + static_cast<double>(plugins.largest) / kMb + 64.0;
        Bar(where, "peak memory, MB (1.5 x master + largest plugin + 64 MB)",
            static_cast<double>(r.best.maxResidentKb) / 1024.0, bar, "MB");
    }
    if (!shape.manyLists) {
        Bar(where, "ReadPlugin(80 MB) / reading its bytes", bigFileRatio, 1.2, "x");
        // The last master size against the first; `mergePhase` keeps the order of shape.masters,
        // which must run from smallest to largest.
        const double growth = mergePhase.back().second / mergePhase.front().second;
        // 20000 / 1500 is 13.3, so if the smallest master takes 0.010 s, the largest may take
        // 0.133 s. More than that means the cost per list rises with the master's size.
        const double linear = static_cast<double>(mergePhase.back().first) / mergePhase.front().first;
        Bar(where, "merge phase growth, 1,500 -> 20,000 lists (linear: 13.3)", growth, linear, "x");
        // The merge must stay a small part of the work any tool must do. The
        // floor, unlike the whole run, does not shrink when reading gets faster.
        Bar(where, "merge phase (20,000 lists) / the floor of its run", mergePhase.back().second / runs.back().floor,
            0.10, "");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: bench-driver DATA CLI [SHAPE...]\n";
        return 2;
    }
    const std::vector<std::string> only(argv + 3, argv + argc);
    std::vector<LoadOrder::Shape> shapes;
    for (const LoadOrder::Shape& shape : LoadOrder::Shapes())
        if (only.empty() || std::find(only.begin(), only.end(), shape.folder) != only.end())
            shapes.push_back(shape);
    if (shapes.size() != (only.empty() ? LoadOrder::Shapes().size() : only.size())) {
        std::cerr << "bench-driver: no such shape among the arguments\n";
        return 2;
    }
    try {
        CliRunner runner;  // first, while this process is small
        const fs::path root = argv[1];
        Runs tool{runner, argv[2], Processors()};
        std::printf("Page cache warm; each time the best of %d runs.\n", kRepeats);
        for (const LoadOrder::Shape& shape : shapes)
            MeasureShape(shape, root, tool);

        // As under taskset -c 0,1: the driver and every run it starts, since a
        // machine may have no more. The first two it may use, so that runs
        // started under taskset on other processors keep out of each other's way.
        if (CPU_COUNT(&tool.cpus) > 2) {
            cpu_set_t two;
            CPU_ZERO(&two);
            for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu)
                if (CPU_ISSET(cpu, &tool.cpus))
                    CPU_SET(cpu, &two);
            tool.cpus = two;
            if (sched_setaffinity(0, sizeof tool.cpus, &tool.cpus) != 0)
                throw std::runtime_error("cannot keep to two processors");
            for (const LoadOrder::Shape& shape : shapes)
                MeasureShape(shape, root, tool);
        }
    } catch (const std::exception& e) {
        std::cerr << "bench-driver: " << e.what() << '\n';
        return 1;
    }
    std::printf("\nEvery bar:\n");
    bool allHold = true;
    for (std::size_t i = 0; i < g_bars.size(); ++i) {
        if (i == 0 || g_bars[i].where != g_bars[i - 1].where)
            std::printf("%s\n", g_bars[i].where.c_str());
        std::printf("%s\n", g_bars[i].line.c_str());
        allHold = allHold && g_bars[i].holds;
    }
    std::printf("\n%s\n", allHold ? "Every bar holds." : "Some bar FAILS.");
    return allHold ? 0 : 1;
}
