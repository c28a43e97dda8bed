#pragma once

#include "cli/CommandLine.h"

#include <ostream>
#include <span>
#include <stdexcept>
#include <string>

namespace quenbrook {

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
    void (*run)(CommandLine& line, std::ostream& out);
};

void RunDump(CommandLine& line, std::ostream& out);
void RunMerge(CommandLine& line, std::ostream& out);
void RunMergeAll(CommandLine& line, std::ostream& out);
void RunPlugins(CommandLine& line, std::ostream& out);
void RunShow(CommandLine& line, std::ostream& out);

} // namespace quenbrook
