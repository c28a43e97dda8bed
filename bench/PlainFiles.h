#pragma once

// The raw costs the merge is measured against: reading bytes as plainly as the
// system allows, and writing them to a new file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PlainFiles {

// Reads the file from start to end through `buffer`; returns the bytes read.
std::size_t Read(const std::string& path, std::vector<char>& buffer);

// The same read with one memchr pass over each piece: the number of 'L' bytes.
std::size_t ReadAndCountL(const std::string& path, std::vector<char>& buffer);

// The plain read of whole files side by side on `threads` threads.
std::size_t ReadSideBySide(const std::vector<std::string>& files, unsigned threads);

// The whole file in memory.
std::vector<char> Load(const std::string& path);

// Writes `bytes` to the new file `path`, which must not exist, and with `flush`
// waits until the disk has them, as a master's safe replacement must.
void WriteNew(const std::string& path, const std::vector<char>& bytes, bool flush);

} // namespace PlainFiles
