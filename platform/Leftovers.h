#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quenbrook {

// The new file that a replacing write makes beside the file NAME it replaces is
// ".NAME.quenbrook-XXXXXX.tmp". A writer killed half-way leaves it behind; the
// next write removes it, and nothing that is not certainly such a file.

// The pattern of the new file's path for mkostemps, in the target's folder.
std::string NewFileTemplate(const std::string& target);
constexpr int kNewFileSuffixLength = 4;  // ".tmp", after the XXXXXX

// Whether the new file's name fits in the target's folder (names have a limit).
bool NewFileNameFits(const std::string& target);

// Removes from the target's folder what a dead writer of this program left:
// a file named by the pattern, a regular file owned by this user, locked by no
// one (a live writer keeps its new file locked), whose content starts as
// `firstBytes` do: the start of the file being written now, since every file
// this program writes starts alike. Best effort: anything else stays.
void RemoveLeftovers(const std::string& target, std::span<const std::uint8_t> firstBytes);

} // namespace quenbrook
