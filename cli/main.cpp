/*
 * Looks up the first argument in a table of commands, runs the match with its output going through
 * an OutputBuffer, and turns the outcome into an exit status: 0 for success, 1 for a failure, 2
 * for wrong usage. Error messages go to standard error. The status is settled only after the last
 * flush, because output that could not be written turns a success into a failure.
 */
#include "cli/Command.h"
#include "cli/GameOptions.h"
#include "cli/OutputBuffer.h"
#include "platform/FileSizeLimit.h"
#include "platform/ProgramStart.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quenbrook;

namespace {

// The empty value text is what makes --create an option that takes no value.
constexpr OptionSpec kMergeOptions[] = {{"create", ""}};

// The game options and one more. The size follows kGameOptions, so an option added there is
// accepted here too, but the usage text in the table below has to be changed by hand.
constexpr auto kMergeAllOptions = [] {
    std::array<OptionSpec, std::size(kGameOptions) + 1> options{};
    std::copy(std::begin(kGameOptions), std::end(kGameOptions), options.begin());
    options.back() = {"keep-going", ""};
    return options;
}();

// The option spans own nothing: they refer to the constant arrays, which last as long as the
// program. With {} a command accepts no options but -h and --help, which CommandLine handles
// itself.
const Command kCommands[] = {
    {"dump", "FILE", "print the leveled lists of FILE as JSON", {}, RunDump},
    {"merge", "[--create] MASTER PLUGIN...",
     "merge the lists of each PLUGIN into MASTER and rewrite it (--create: start from an empty master)",
     kMergeOptions, RunMerge},
    {"plugins", "[--ini FILE | --game DIR | --openmw [CFG]]",
     "print the plugins the game's INI file loads, one per line, in its order (no option: find the game);\n"
     "      with --openmw, the full path of each plugin OpenMW's openmw.cfg loads (no CFG: find it)",
     kGameOptions, RunPlugins},
    {"merge-all", "[--ini FILE | --game DIR | --openmw [CFG]] [--keep-going] MASTER",
     "merge every plugin the game (or OpenMW) loads into MASTER, which must exist, and rewrite it once;\n"
     "      a plugin that cannot be read stops the run before the write, unless --keep-going: then it is\n"
     "      skipped, the master written, the plugins skipped listed on standard error and the status 1",
     kMergeAllOptions, RunMergeAll},
    {"show", "FILE NAME", "print the details of the first list named NAME in FILE", {}, RunShow},
};

void PrintUsage(std::ostream& out)
{
    out << "usage: quenbrook-cli COMMAND [ARGS]\n"
           "       quenbrook-cli --help | --version\n"
           "       quenbrook-cli COMMAND --help\n\n"
           "Merges the leveled lists of Morrowind plugins into one master leveled-list plugin.\n"
           "Options come before the file names; -- ends them.\n\n"
           "commands:\n";
    for (const Command& c : kCommands)
        out << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
}

void PrintCommandUsage(std::ostream& out, const Command& c)
{
    out << "usage: quenbrook-cli " << c.name << ' ' << c.usage << '\n';
}

int RunCommand(const Command& c, const Arguments& args, std::ostream& out)
{
    // UsageError has to be caught first: it is a std::exception as well, and the general handler
    // would return 1 and print no usage.
    try {
        CommandLine line(args, c.options);
        // Reached only when the whole line parsed, so an unknown option beside --help is still
        // wrong usage. The operands are not checked, as that is left to run.
        if (line.help()) {
            PrintCommandUsage(out, c);
            out << c.summary << '\n';
        } else {
            c.run(line, out);
        }
        return 0;
    } catch (const UsageError& e) {
        std::cerr << "quenbrook-cli: " << e.what() << '\n';
        PrintCommandUsage(std::cerr, c);
        return 2;
    } catch (const std::exception& e) {  // FileError, CommandError
        // Sends out what the command printed before it failed, so that it comes ahead of the
        // message when both streams go to the same place.
        out.flush();
        std::cerr << e.what() << '\n';
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    ReportFileSizeLimitAsDiskFull();
    GrowHeapsInLargeSteps();
    UseBinaryStandardStreams();
    const std::vector<std::string> args = ProgramArguments(argc, argv);
    OutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    // Stays 2 when no command or an unknown one is given.
    int status = 2;
    const std::string name = args.size() < 2 ? "" : args[1];
    if (args.size() < 2) {
        PrintUsage(std::cerr);
    } else if (name == "--help" || name == "-h") {
        PrintUsage(out);
        status = 0;
    } else if (name == "--version") {
        out << "quenbrook-cli " QUENBROOK_VERSION "\n";
        status = 0;
    } else {
        const Command* command = nullptr;
        for (const Command& c : kCommands)
            if (name == c.name)
                command = &c;
        if (command) {
            // The first two arguments are the program and the command name; the rest belong to the
            // command.
            status = RunCommand(*command, Arguments(args.begin() + 2, args.end()), out);
        } else {
            std::cerr << "quenbrook-cli: unknown command \"" << name << "\"\n";
            PrintUsage(std::cerr);
        }
    }
    // Told last: whatever the command wrote is safely written by now.
    out.flush();
    // Asks the buffer and not the stream, since the buffer still has the errno value that strerror
    // needs.
    if (buffer.error()) {
        std::cerr << "quenbrook-cli: standard output could not be written: " << std::strerror(buffer.error())
                  << '\n';
        // An earlier failure keeps its own status: 2 stays 2, and just 0 becomes 1.
        return status == 0 ? 1 : status;
    }
    return status;
}
