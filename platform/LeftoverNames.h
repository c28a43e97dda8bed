#pragma once

// The names and the first bytes by which a writer's leftovers are known (see
// Leftovers.h), whatever the system.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quenbrook {

class FileHandle;

constexpr std::size_t kNewFileRandomLength = 6;  // the XXXXXX of the pattern

// ".NAME.quenbrook-" for the target NAME.
std::string LeftoverPrefix(const std::string& target);

// Whether `name` is a new file's name after `prefix`: six letters or digits and ".tmp".
bool IsLeftoverName(std::string_view name, std::string_view prefix);

// A file as short as the expected start must be a piece of it (a writer killed
// before it wrote more), and a longer one must begin with enough of it to tell
// a file of ours.
bool StartsAs(const FileHandle& file, std::span<const std::uint8_t> firstBytes, std::uint64_t size);

} // namespace quenbrook
