// Measures the merge of a whole generated load order against the raw cost of
// reading its bytes, and prints each figure beside its bar.
//
//   bench-driver DATA CLI      DATA: the folder bench-generate wrote; CLI: quenbrook-cli

#include "LeveledListArray.h"
#include "LoadOrder.h"
#include "Measure.h"
#include "Reader.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Measure::Clock;
using Measure::Seconds;

namespace {

constexpr int kRepeats = 5;

// The fastest of several runs: the one least disturbed by the rest of the machine.
double Best(const std::function<void()>& work, int repeats = kRepeats)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        auto start = Clock::now();
        work();
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

// Reads the file from start to end through `buffer`, handing each piece read to `piece`.
template <typename Piece>
void ReadThrough(const std::string& path, std::vector<char>& buffer, Piece piece)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    ssize_t got;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
        piece(buffer.data(), static_cast<std::size_t>(got));
    ::close(fd);
}

std::size_t PlainRead(const std::string& path, std::vector<char>& buffer)
{
    std::size_t total = 0;
    ReadThrough(path, buffer, [&](const char*, std::size_t size) { total += size; });
    return total;
}

// The plain read with one memchr pass over each piece read: every 'L' found.
std::size_t ReadAndCountL(const std::string& path, std::vector<char>& buffer)
{
    std::size_t count = 0;
    ReadThrough(path, buffer, [&](const char* p, std::size_t size) {
        const char* end = p + size;
        while ((p = static_cast<const char*>(std::memchr(p, 'L', static_cast<std::size_t>(end - p))))) {
            ++count;
            ++p;
        }
    });
    return count;
}

// The plain read of whole files side by side on `threads` threads, as the
// merge reads a load order: the floor for a reader that reads ahead.
std::size_t ParallelRead(const std::vector<std::string>& files, unsigned threads)
{
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> total{0};
    {
        std::vector<std::jthread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                std::vector<char> buffer(256 << 10);
                for (std::size_t i; (i = next++) < files.size();)
                    total += PlainRead(files[i], buffer);
            });
    }
    return total;
}

using Run = Measure::ProcessRun;

Run BestCliRun(const std::string& cli, const fs::path& data, const fs::path& master, const fs::path& work)
{
    Run best{1e300, 0};
    for (int i = 0; i < 3; ++i) {
        fs::copy_file(master, work, fs::copy_options::overwrite_existing);
        Run r = Measure::RunProcess({cli, "merge-all", "--ini", (data / LoadOrder::IniName()).string(), work.string()});
        best.seconds = std::min(best.seconds, r.seconds);
        best.maxResidentKb = std::max(best.maxResidentKb, r.maxResidentKb);
    }
    return best;
}

Measure::Bars g_bars;

void Bar(const char* what, double value, double bar, const char* unit) { g_bars.Print(what, value, bar, unit); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: bench-driver DATA CLI\n";
        return 2;
    }
    const fs::path data = argv[1];
    const std::string cli = argv[2];
    const fs::path plugins = data / LoadOrder::DataFolder();

    std::vector<std::string> files{(plugins / LoadOrder::BigFileName()).string()};
    for (int i = 0; i < LoadOrder::kPlugins; ++i)
        files.push_back((plugins / LoadOrder::PluginName(i)).string());
    std::uintmax_t totalBytes = 0, largest = 0;
    for (const auto& f : files) {
        totalBytes += fs::file_size(f);
        largest = std::max(largest, fs::file_size(f));
    }

    std::vector<char> chunk(256 << 10);
    for (const auto& f : files)  // warm the page cache
        PlainRead(f, chunk);

    const double floorRead = Best([&] { for (const auto& f : files) PlainRead(f, chunk); });
    const unsigned threads = std::max(1U, std::min(12U, std::thread::hardware_concurrency() - 1));
    const double floorParallel = Best([&] { ParallelRead(files, threads); });
    const double floorScan = Best([&] {
        std::size_t n = 0;
        for (const auto& f : files)
            n += ReadAndCountL(f, chunk);
        if (n == 0)
            std::abort();
    });

    const fs::path work = data / "work-master.esp";
    Run mergeAll = BestCliRun(cli, data, data / LoadOrder::MasterName(1500), work);
    Run mergeAllBig = BestCliRun(cli, data, data / LoadOrder::MasterName(20000), work);
    fs::remove(work);

    const std::string& big = files.front();
    const double bigBytes = Best([&] { PlainRead(big, chunk); });
    const double bigRead = Best([&] {
        CLeveledListArray lists;
        ReadPlugin(lists, big);
    });

    // The merge phase alone: every plugin's lists read beforehand, the master
    // read afresh for each run, only MergeFrom timed.
    std::vector<CLeveledListArray> pluginLists(files.size());
    std::size_t listsMerged = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ReadPlugin(pluginLists[i], files[i]);
        listsMerged += static_cast<std::size_t>(pluginLists[i].GetCount());
    }
    std::vector<std::pair<int, double>> mergePhase;
    for (int size : LoadOrder::kMasterSizes) {
        double best = 1e300;
        for (int r = 0; r < kRepeats; ++r) {
            CLeveledListArray master;
            ReadPlugin(master, (data / LoadOrder::MasterName(size)).string());
            auto start = Clock::now();
            for (const auto& p : pluginLists) {
                int merged = 0, added = 0;
                master.MergeFrom(p, merged, added);
            }
            best = std::min(best, Seconds(Clock::now() - start));
        }
        mergePhase.emplace_back(size, best);
    }

    const double mb = 1024.0 * 1024.0;
    std::printf("Load order: %zu plugins, %.0f MB in all, largest %.1f MB; %zu lists merged per run\n\n",
                files.size(), static_cast<double>(totalBytes) / mb, static_cast<double>(largest) / mb, listsMerged);
    std::printf("  %-52s %10s\n", "plain sequential read of every byte", "");
    std::printf("  %-52s %10.3f s   (%.2f GB/s)\n", "  time", floorRead, static_cast<double>(totalBytes) / floorRead / 1e9);
    std::printf("  %-52s %10.3f s\n", "the same read + one memchr pass for 'L' over every byte", floorScan);
    std::printf("  %-52s %10.3f s\n", ("the same read, whole files side by side on " + std::to_string(threads) + " threads").c_str(),
                floorParallel);
    std::printf("  %-52s %10.3f s\n", "quenbrook-cli merge-all, master of 1,500 lists", mergeAll.seconds);
    std::printf("  %-52s %10.3f s\n", "quenbrook-cli merge-all, master of 20,000 lists", mergeAllBig.seconds);
    std::printf("  %-52s %10.3f s\n", "reading the bytes of the 80 MB file", bigBytes);
    std::printf("  %-52s %10.3f s\n", "ReadPlugin of the 80 MB file", bigRead);
    std::printf("\n  merge phase alone (MergeFrom of every plugin):\n");
    for (auto [size, seconds] : mergePhase)
        std::printf("  %-52s %10.4f s   (%.1f ns per list merged)\n",
                    ("  master of " + std::to_string(size) + " lists").c_str(), seconds,
                    seconds / static_cast<double>(listsMerged) * 1e9);

    std::printf("\nBars:\n");
    Bar("merge-all / plain read of the same bytes", mergeAll.seconds / floorRead, 1.3, "x");
    Bar("ReadPlugin(80 MB) / reading its bytes", bigRead / bigBytes, 1.2, "x");
    Bar("merge phase (20,000 lists) / its merge-all run", mergePhase.back().second / mergeAllBig.seconds, 0.10, "");
    Bar("merge phase growth, 1,500 -> 20,000 lists (linear: 13.3)",
        mergePhase.back().second / mergePhase.front().second, 20000.0 / 1500.0, "x");
    const double peakMb = static_cast<double>(std::max(mergeAll.maxResidentKb, mergeAllBig.maxResidentKb)) / 1024.0;
    Bar("peak memory of merge-all, MB", peakMb, static_cast<double>(largest) / mb + 64.0, "MB");
    std::printf("\n%s\n", g_bars.AllHold() ? "Every bar holds." : "Some bar FAILS.");
    return g_bars.AllHold() ? 0 : 1;
}
