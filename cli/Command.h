#pragma once

#include "CommandLine.h"

#include <ostream>
#include <span>
#include <stdexcept>
#include <string>

// A failure that is not a file error but ends the command with status 1.
class CommandError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Command
{
    const char* name;
    const char* usage;    // the arguments, after the name
    const char* summary;
    std::span<const OptionSpec> options;
    void (*run)(const CommandLine& line, std::ostream& out);
};

void RunDump(const CommandLine& line, std::ostream& out);
void RunMerge(const CommandLine& line, std::ostream& out);
void RunMergeAll(const CommandLine& line, std::ostream& out);
void RunPlugins(const CommandLine& line, std::ostream& out);
void RunShow(const CommandLine& line, std::ostream& out);
