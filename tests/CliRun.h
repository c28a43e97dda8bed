#pragma once

// Runs the command-line tool in a child process, with its standard streams in
// files of a test's folder and its environment changed as a test asks.

#include "tests/ChildProcess.h"
#include "tests/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

struct CliResult
{
    int status;
    std::string out;
    std::string err;
};

using CliEnvironment = ChildEnvironment;

// The tool's arguments with the tool first.
inline std::vector<std::string> CliCommand(std::vector<std::string> args)
{
    args.insert(args.begin(), QUENBROOK_CLI);
    return args;
}

inline CliResult RunCli(const TempDir& dir, std::vector<std::string> args, const CliEnvironment& env = {})
{
    const std::string out = dir.Path(".stdout"), err = dir.Path(".stderr");
    std::optional<int> status;
    {
        ChildProcess child(CliCommand(std::move(args)), {{}, env, {}}, out, err);
        status = child.Wait(120);
    }
    CliResult r{status.value_or(-2), FileText(out), FileText(err)};
    std::filesystem::remove(quenbrook::PathFromUtf8(out));
    std::filesystem::remove(quenbrook::PathFromUtf8(err));
    return r;
}
