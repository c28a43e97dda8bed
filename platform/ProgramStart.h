#pragma once

#include <string>
#include <vector>

namespace quenbrook {

// The program's arguments as UTF-8, the program's own name first. On Windows
// they are taken from the system's UTF-16 command line: `argv` holds them in
// the ANSI code page, which loses every letter outside it.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// An argument as the game's files spell text: on Windows in the system's ANSI
// code page, as a program that takes narrow arguments gets it; elsewhere the
// argument's own bytes.
std::string ArgumentInGameText(const std::string& argument);

// The value of an environment variable as UTF-8; empty when it is not set.
std::string EnvironmentVariable(const char* name);

// Standard output and error written byte for byte: Windows' C library would
// otherwise turn each LF into CR LF.
void UseBinaryStandardStreams();

// The C library's heaps grown and kept in large steps: threads that parse
// many small lists side by side otherwise take turns growing theirs a little
// at a time, each step a system call that stops the others' page faults.
// Address space only: no memory is touched before it is used.
void GrowHeapsInLargeSteps();

} // namespace quenbrook
