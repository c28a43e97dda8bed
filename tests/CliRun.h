#pragma once

// Runs the command-line tool in a child process, with its standard streams in
// files of a test's folder and its environment changed as a test asks.

#include "tests/TempDir.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct CliResult
{
    int status;
    std::string out;
    std::string err;
};

// Each pair sets a variable, or unsets it when its value is nothing.
using CliEnvironment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// In a forked child: standard output and error into the given files, input
// from /dev/null.
inline void RedirectStreams(const std::string& out, const std::string& err)
{
    ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), 1);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), 2);
    ::dup2(::open("/dev/null", O_RDONLY | O_CLOEXEC), 0);
}

// In a forked child: becomes the tool with these arguments.
[[noreturn]] inline void ExecCli(std::vector<std::string> args)
{
    std::vector<char*> argv{const_cast<char*>(QUENBROOK_CLI)};
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(QUENBROOK_CLI, argv.data());
    ::_exit(127);
}

inline CliResult RunCli(const TempDir& dir, std::vector<std::string> args, const CliEnvironment& env = {})
{
    const std::string out = dir.Path(".stdout"), err = dir.Path(".stderr");
    pid_t pid = ::fork();
    if (pid == 0) {
        RedirectStreams(out, err);
        for (const auto& [name, value] : env)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        ExecCli(std::move(args));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    CliResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(out), FileText(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}
