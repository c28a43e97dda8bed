#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenbrook {

using Arguments = std::vector<std::string>;

// Wrong use of the command line; main prints the usage and exits with 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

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
    void (*run)(const Arguments& args, std::ostream& out);
};

void RunDump(const Arguments& args, std::ostream& out);
void RunMerge(const Arguments& args, std::ostream& out);
void RunMergeAll(const Arguments& args, std::ostream& out);
void RunPlugins(const Arguments& args, std::ostream& out);
void RunShow(const Arguments& args, std::ostream& out);

} // namespace quenbrook
