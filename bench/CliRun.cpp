/*
 * Runs commands through a small helper process and reports the time, memory and page faults of
 * each. The constructor forks the helper and joins it by two pipes. Run writes a request and
 * blocks until the answer comes, while the helper loops in Serve, launches the command in Start
 * and writes back a Result. Both sides are the same program, so structs cross the pipes as raw
 * bytes. One request is answered before the next is sent, so results need no numbering.
 */
#include "bench/CliRun.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// A pipe may hand over fewer bytes than asked for, so this reads on until `size` is used up. False
// means end of file or an error came first.
bool ReadAll(int fd, void* data, std::size_t size)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = ::read(fd, p, size);
        if (got <= 0)
            return false;
        p += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t put = ::write(fd, p, size);
        if (put <= 0)
            throw std::runtime_error("the benchmark's runner went away");
        p += put;
        size -= static_cast<std::size_t>(put);
    }
}

// A request: the processors, the length of the arguments, then each argument
// with its NUL. A result: ok, then the CliRun.
struct Result
{
    bool ok;
    CliRun run;
};

Result Start(std::vector<std::string>& argv, const cpu_set_t& cpus)
{
    Result result{false, {}};
    // Sets the helper's own processors, which the spawned command inherits; the next request sets
    // them anew.
    if (sched_setaffinity(0, sizeof cpus, &cpus) != 0)
        return result;
    std::vector<char*> pointers;
    // The pointers lead into the strings of `argv`, which must stay unchanged until the spawn.
    for (auto& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    // wait4 reports the usage of this one child, not a sum over earlier runs.
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    result.run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    result.run.maxResidentKb = usage.ru_maxrss;
    result.run.minorFaults = usage.ru_minflt;
    result.run.majorFaults = usage.ru_majflt;
    return result;
}

[[noreturn]] void Serve(int requests, int results)
{
    for (;;) {
        cpu_set_t cpus;
        std::size_t length = 0;
        // End of file is the normal way out: the owner has closed its end. _exit skips the exit
        // handlers and buffered output copied from the parent by the fork.
        if (!ReadAll(requests, &cpus, sizeof cpus) || !ReadAll(requests, &length, sizeof length))
            ::_exit(0);
        std::string all(length, '\0');
        if (!ReadAll(requests, all.data(), length))
            ::_exit(0);
        std::vector<std::string> argv;
        // "cli", NUL, "merge-all", NUL is 14 bytes: `at` goes 0, 4, 14 and stops. The last NUL is
        // required, since npos + 1 would wrap to 0.
        for (std::size_t at = 0; at < all.size(); at = all.find('\0', at) + 1)
            argv.emplace_back(all.c_str() + at);
        Result result = Start(argv, cpus);
        try {
            WriteAll(results, &result, sizeof result);
        } catch (...) {
            ::_exit(1);
        }
    }
}

} // namespace

CliRunner::CliRunner()
{
    int requests[2], results[2];
    if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(results, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the runner's pipes");
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("cannot start the runner");
    // The helper must drop its copy of the request pipe's write end, or it would never see end of
    // file.
    if (m_pid == 0) {
        ::close(requests[1]);
        ::close(results[0]);
        Serve(requests[0], results[1]);
    }
    ::close(requests[0]);
    ::close(results[1]);
    m_requests = requests[1];
    m_results = results[0];
}

// The pipe is closed before waitpid, because the helper exits only once its read ends.
CliRunner::~CliRunner()
{
    ::close(m_requests);
    ::close(m_results);
    ::waitpid(m_pid, nullptr, 0);
}

CliRun CliRunner::Run(const std::string& cli, const std::vector<std::string>& args, const cpu_set_t& cpus)
{
    std::string all = cli + '\0';
    for (const auto& a : args)
        all += a + '\0';
    const std::size_t length = all.size();
    WriteAll(m_requests, &cpus, sizeof cpus);
    WriteAll(m_requests, &length, sizeof length);
    WriteAll(m_requests, all.data(), all.size());
    Result result{};
    if (!ReadAll(m_results, &result, sizeof result))
        throw std::runtime_error("the benchmark's runner went away");
    // The message names the first argument, so `args` must not be empty.
    if (!result.ok)
        throw std::runtime_error(cli + " " + args.front() + " failed");
    return result.run;
}
