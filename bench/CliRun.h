#pragma once

// Runs of the command-line tool as processes of their own, with what the
// system counted of each.

#include <sched.h>
#include <string>
#include <sys/types.h>
#include <vector>

struct CliRun
{
    double seconds = 0;
    double cpuSeconds = 0;  // user and system, all threads
    long maxResidentKb = 0;
    long minorFaults = 0;
    long majorFaults = 0;
};

// A child process of its own starts the runs. A process started straight from
// a large one would have the large one's peak memory counted as its own (the
// system keeps the peak across the exec), so the runner is made while the
// caller is still small.
class CliRunner
{
public:
    CliRunner();
    ~CliRunner();
    CliRunner(const CliRunner&) = delete;
    CliRunner& operator=(const CliRunner&) = delete;

    // Runs `cli` with `args` on the processors `cpus`, its output thrown away;
    // raises unless it succeeds.
    CliRun Run(const std::string& cli, const std::vector<std::string>& args, const cpu_set_t& cpus);

private:
    pid_t m_pid = -1;
    int m_requests = -1;  // to the runner
    int m_results = -1;   // from it
};
