// How many threads the readers start: what the work is worth, within the
// processors this process may run on, which a CPU set (taskset, a container)
// can make far fewer than the machine has.

#include "platform/Processors.h"
#include "plugin/WorkerThreads.h"
#include "tests/CaseName.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quenbrook;

namespace {

#ifdef _WIN32
// Runs the test process on its first `count` allowed processors until destroyed.
class AffinityLimit
{
public:
    explicit AffinityLimit(int count)
    {
        DWORD_PTR system = 0;
        if (!GetProcessAffinityMask(GetCurrentProcess(), &m_saved, &system))
            return;
        DWORD_PTR limited = 0;
        int taken = 0;
        for (unsigned cpu = 0; cpu < 8 * sizeof m_saved && taken < count; ++cpu)
            if (m_saved & (DWORD_PTR(1) << cpu)) {
                limited |= DWORD_PTR(1) << cpu;
                ++taken;
            }
        m_ok = taken == count && SetProcessAffinityMask(GetCurrentProcess(), limited);
    }
    ~AffinityLimit()
    {
        if (m_ok)
            SetProcessAffinityMask(GetCurrentProcess(), m_saved);
    }
    bool ok() const { return m_ok; }

private:
    DWORD_PTR m_saved = 0;
    bool m_ok = false;
};
#else
// Runs the test thread on its first `count` allowed processors until destroyed.
class AffinityLimit
{
public:
    explicit AffinityLimit(int count)
    {
        CPU_ZERO(&m_saved);
        m_ok = ::sched_getaffinity(0, sizeof m_saved, &m_saved) == 0 && CPU_COUNT(&m_saved) >= count;
        if (!m_ok)
            return;
        cpu_set_t limited;
        CPU_ZERO(&limited);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &limited);
                ++taken;
            }
        m_ok = ::sched_setaffinity(0, sizeof limited, &limited) == 0;
    }
    ~AffinityLimit()
    {
        if (m_ok)
            ::sched_setaffinity(0, sizeof m_saved, &m_saved);
    }
    bool ok() const { return m_ok; }

private:
    cpu_set_t m_saved;
    bool m_ok = false;
};
#endif

#ifndef _WIN32
TEST(LeaveProcessorTest, MovesTheThreadAndLeavesItFreeToRunAnywhere)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < 2)
        GTEST_SKIP() << "this process may run on one processor only";
    // Free again, the thread might be moved back at once on a busy machine;
    // not in every round.
    int moved = 0;
    for (int round = 0; round < 5; ++round) {
        const int here = CurrentProcessor();
        ASSERT_TRUE(CPU_ISSET(here, &before));
        LeaveProcessor(here);
        moved += CurrentProcessor() != here ? 1 : 0;
        cpu_set_t after;
        CPU_ZERO(&after);
        ASSERT_EQ(::sched_getaffinity(0, sizeof after, &after), 0);
        EXPECT_TRUE(CPU_EQUAL(&after, &before)) << "round " << round;
    }
    EXPECT_GT(moved, 0);
}

TEST(LeaveProcessorTest, StaysWhereItIsOnItsOnlyProcessor)
{
    AffinityLimit limit(1);
    if (!limit.ok())
        GTEST_SKIP() << "the test thread cannot be kept to one processor";
    const int here = CurrentProcessor();
    LeaveProcessor(here);
    EXPECT_EQ(CurrentProcessor(), here);
    EXPECT_EQ(UsableProcessors(), 1U);
}
#endif

struct CountCase
{
    int processors;
    std::uint64_t bytes;
    unsigned most;
    unsigned workers;
    unsigned helpers;  // the calling thread sharing the work
};

class WorkerCountTest : public testing::TestWithParam<CountCase> {};

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

TEST_P(WorkerCountTest, CountsTheProcessorsThisProcessMayRunOn)
{
    const CountCase& c = GetParam();
    AffinityLimit limit(c.processors);
    if (!limit.ok())
        GTEST_SKIP() << "this process may not run on " << c.processors << " processors";
    EXPECT_EQ(UsableProcessors(), static_cast<unsigned>(c.processors));
    EXPECT_EQ(WorkerCount(c.bytes, c.most), c.workers);
    EXPECT_EQ(HelperCount(c.bytes, c.most), c.helpers);
    // What the sizes of the files need to be looked at for: no more helpers come of more.
    const std::uint64_t enough = BytesForMostHelpers(c.most);
    EXPECT_EQ(HelperCount(enough, c.most), HelperCount(std::uint64_t{1} << 50, c.most));
    if (enough > 0) {
        EXPECT_LT(HelperCount(enough - 1, c.most), HelperCount(enough, c.most));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerCountTest, testing::Values(
    CountCase{1, 1024 * kMiB, 12, 0, 0},   // the calling thread alone
    CountCase{2, 1024 * kMiB, 12, 2, 1},   // as under taskset -c 0,1
    CountCase{4, 1024 * kMiB, 12, 4, 3},
    CountCase{4, 1024 * kMiB, 2, 2, 2},    // the reader's own bound
    CountCase{4, 16 * kMiB, 12, 2, 2},     // one for each 8 MiB
    CountCase{4, 8 * kMiB - 1, 12, 0, 0}),
    NamedBy([](const CountCase& c) {
        return std::to_string(c.processors) + " processors " +
               (c.bytes % kMiB ? std::to_string(c.bytes) + " bytes" : std::to_string(c.bytes / kMiB) + " MiB") +
               " at most " + std::to_string(c.most);
    }));

TEST(GuessBytesTest, SumsTheSizesUntilThereIsEnough)
{
    TempDir dir;
    std::vector<std::string> paths;
    for (std::size_t size : {100, 0, 250, 50})
        paths.push_back(dir.Write("f" + std::to_string(paths.size()) + ".esp", std::vector<std::uint8_t>(size, 'x')));
    paths.insert(paths.begin() + 2, dir.Path("missing.esp"));  // counts nothing
    struct Case
    {
        std::uint64_t enough;
        std::uint64_t sum;
    };
    for (const Case& c : {Case{UINT64_MAX, 400}, Case{400, 400}, Case{101, 350}, Case{100, 100}, Case{1, 100},
                          Case{0, 0}})
        EXPECT_EQ(GuessBytes(paths, c.enough), c.sum) << "enough " << c.enough;
}

// Both are done on return, even when the first fails while the other still
// runs, and an error comes out as if they had run in turn: the first's before
// the other's.
TEST(SideBySideTest, WaitsForBothAndRaisesTheFirstsErrorBeforeTheOthers)
{
    struct Case
    {
        bool firstFails;
        bool besideFails;
        std::string raised;
    };
    for (const Case& c : {Case{false, false, ""}, Case{true, false, "first"}, Case{false, true, "beside"},
                          Case{true, true, "first"}}) {
        std::thread::id firstOn;
        std::thread::id besideOn;
        std::string raised;
        try {
            SideBySide(
                [&] {
                    firstOn = std::this_thread::get_id();
                    if (c.firstFails)
                        throw std::runtime_error("first");
                },
                [&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    besideOn = std::this_thread::get_id();
                    if (c.besideFails)
                        throw std::runtime_error("beside");
                });
        } catch (const std::runtime_error& e) {
            raised = e.what();
        }
        const std::string what = std::string(c.firstFails ? "first fails" : "first runs") +
                                 (c.besideFails ? ", beside fails" : ", beside runs");
        EXPECT_EQ(raised, c.raised) << what;
        EXPECT_EQ(firstOn, std::this_thread::get_id()) << what;
        EXPECT_NE(besideOn, std::thread::id()) << what << ": returned before the other was done";
        EXPECT_NE(besideOn, std::this_thread::get_id()) << what;
    }
}

} // namespace
