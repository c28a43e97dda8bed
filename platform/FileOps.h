#pragma once

#include <string>

namespace quenbrook {

// The two small file operations of the window besides reading and writing
// plugins. Both raise FileError with the full path and the real cause.

// Creates the file, or truncates an existing one to length 0.
void CreateEmptyFile(const std::string& path);

// Gives the file a new last-write time and leaves its content byte for byte as
// it was (on POSIX systems the first byte is read and written back in place; a
// file without any byte gets the new time without anything being written).
void TouchFile(const std::string& path);

} // namespace quenbrook
