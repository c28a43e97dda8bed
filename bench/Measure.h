#pragma once

// What the benchmark programs share: the clock, a whole process timed, and
// each figure printed beside its bar.

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace Measure {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct ProcessRun
{
    double seconds;
    long maxResidentKb;
};

// Runs the program `args[0]` with its standard output thrown away; a run that
// does not succeed is an error.
inline ProcessRun RunProcess(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const double seconds = Seconds(Clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " " + args[1] + " failed");
    return {seconds, usage.ru_maxrss};
}

// The figures printed against their bars, and whether every one holds.
class Bars
{
public:
    void Print(const std::string& what, double value, double bar, const char* unit)
    {
        const bool holds = value < bar;
        m_allHold = m_allHold && holds;
        std::printf("  %-58s %8.3f %-3s bar < %-7.3g %s\n", what.c_str(), value, unit, bar, holds ? "holds" : "FAILS");
    }
    bool AllHold() const { return m_allHold; }

private:
    bool m_allHold = true;
};

} // namespace Measure
