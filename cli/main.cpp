#include "Command.h"
#include "FileError.h"

#include <cstring>
#include <iostream>

namespace {

const Command kCommands[] = {
    {"dump", "FILE", "print the leveled lists of FILE as JSON", RunDump},
    {"merge", "[--create] MASTER PLUGIN...",
     "merge the lists of each PLUGIN into MASTER and rewrite it (--create: start from an empty master)",
     RunMerge},
    {"plugins", "[--ini FILE | --game DIR | --openmw [CFG]]",
     "print the plugins the game's INI file loads, one per line, in its order (no option: find the game);\n"
     "      with --openmw, the full path of each plugin OpenMW's openmw.cfg loads (no CFG: find it)",
     RunPlugins},
    {"merge-all", "[--ini FILE | --game DIR | --openmw [CFG]] MASTER",
     "merge every plugin the game (or OpenMW) loads into MASTER, which must exist, and rewrite it once",
     RunMergeAll},
    {"show", "FILE NAME", "print the details of the first list named NAME in FILE", RunShow},
};

void PrintUsage(std::ostream& out)
{
    out << "usage: quenbrook-cli COMMAND [ARGS]\n"
           "       quenbrook-cli --help | --version\n\n"
           "Merges the leveled lists of Morrowind plugins into one master leveled-list plugin.\n\n"
           "commands:\n";
    for (const Command& c : kCommands)
        out << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    if (argc < 2) {
        PrintUsage(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h") {
        PrintUsage(std::cout);
        return 0;
    }
    if (name == "--version") {
        std::cout << "quenbrook-cli " QUENBROOK_VERSION "\n";
        return 0;
    }
    for (const Command& c : kCommands) {
        if (name != c.name)
            continue;
        try {
            c.run(Arguments(argv + 2, argv + argc), std::cout);
            std::cout.flush();
            return std::cout ? 0 : 1;
        } catch (const UsageError& e) {
            std::cerr << "quenbrook-cli: " << e.what() << "\nusage: quenbrook-cli " << c.name << ' ' << c.usage
                      << '\n';
            return 2;
        } catch (const std::exception& e) {  // FileError, CommandError
            std::cout.flush();
            std::cerr << e.what() << '\n';
            return 1;
        }
    }
    std::cerr << "quenbrook-cli: unknown command \"" << name << "\"\n";
    PrintUsage(std::cerr);
    return 2;
}
