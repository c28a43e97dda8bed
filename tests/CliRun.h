#pragma once

// Runs the command-line tool in a child process, with its standard streams in
// files of a test's folder and its environment changed as a test asks.

#include "TempDir.h"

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

inline CliResult RunCli(const TempDir& dir, std::vector<std::string> args, const CliEnvironment& env = {})
{
    const std::string out = dir.Path(".stdout"), err = dir.Path(".stderr");
    pid_t pid = ::fork();
    if (pid == 0) {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::dup2(in, 0);
        for (const auto& [name, value] : env)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        std::vector<char*> argv{const_cast<char*>(QUENBROOK_CLI)};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(QUENBROOK_CLI, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    auto text = [](const std::string& path) {
        auto bytes = ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    };
    CliResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}
