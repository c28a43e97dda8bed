#pragma once

#include <string>
#include <vector>

namespace quenbrook {

// The program's arguments as UTF-8, the program's own name first. On Windows
// they are taken from the system's UTF-16 command line: `argv` holds them in
// the ANSI code page, which loses every letter outside it.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Standard output and error written byte for byte: Windows' C library would
// otherwise turn each LF into CR LF.
void UseBinaryStandardStreams();

} // namespace quenbrook
