#pragma once

#include "lists/LeveledListArray.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quenbrook {
class FileLock;
class SaveFile;
}

// Replaces the file at `path` with the header record and one record per list,
// in array order. Every list is checked first: one that the format cannot hold
// raises FileError naming it, and nothing is written. Any failure leaves the
// old file as it was.
void WritePluginFile(const std::string& path, const CLeveledListArray& lists);
// As above, for the file that `master`, the caller's lock, holds; the lock
// passes to the file written (see SaveFile).
void WritePluginFile(quenbrook::FileLock& master, const CLeveledListArray& lists);

// Writes every list's record, the first at `start`, each directly after the previous one.
void WriteLists(const CLeveledListArray& lists, quenbrook::SaveFile& file, std::uint64_t start);

// Writes the list's record at `position` and returns the position after it.
std::uint64_t WriteRecord(const CLeveledList& list, quenbrook::SaveFile& file, std::uint64_t position);

namespace quenbrook {

// The bytes of the header record for `recordCount` records.
std::vector<std::uint8_t> HeaderRecord(std::uint32_t recordCount);
// The bytes of the list's record.
std::vector<std::uint8_t> ListRecord(const CLeveledList& list);
// The same, appended to `out`.
void AppendListRecord(const CLeveledList& list, std::vector<std::uint8_t>& out);
// How many bytes the list's record takes.
std::uint64_t ListRecordSize(const CLeveledList& list);
// Why the list cannot be stored, or empty text when it can.
std::string WhyNotStorable(const CLeveledList& list);

} // namespace quenbrook
