#pragma once

#include "lists/LeveledListArray.h"
#include "platform/SaveFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quenbrook {
class FileLock;
struct RecordPlaces;
}

// Replaces the file at `path` with the header record and one record per list,
// in array order. A list that the format cannot hold raises FileError naming
// it (the first such list, whatever else fails), and the old file is not
// touched: the lists are looked at as their records are built, into a new
// file beside it, and all of them before a file that is rewritten in place
// is touched. Any failure leaves the old file as it was.
void WritePluginFile(const std::string& path, const CLeveledListArray& lists);
// As above, for the file that `master`, the caller's lock, holds; the lock
// passes to the file written (see SaveFile). `whileFlushing` may look at the
// bytes written while they are flushed (see SaveFile::Commit).
void WritePluginFile(quenbrook::FileLock& master, const CLeveledListArray& lists,
                     const quenbrook::SaveFile::WhileFlushing& whileFlushing = {});
// The same; `written`, when given, gets where each list's record was put and
// the digests of the blocks written, before `whileFlushing` runs.
void WritePluginFile(quenbrook::FileLock& master, const CLeveledListArray& lists,
                     const quenbrook::SaveFile::WhileFlushing& whileFlushing, quenbrook::RecordPlaces* written);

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
// The same, put at `at`, which has room for ListRecordSize bytes; gives their end.
std::uint8_t* PutListRecord(const CLeveledList& list, std::uint8_t* at);
// What writing a list's entries sees of them on the way.
struct EntriesSeen
{
    bool levelsFit = true;  // as LevelsFit says
    bool marked = false;    // as HasMarks says
};
// The same, noting that of the list's entries.
std::uint8_t* PutListRecord(const CLeveledList& list, std::uint8_t* at, EntriesSeen& seen);
// How many bytes the list's record takes.
std::uint64_t ListRecordSize(const CLeveledList& list);
// Whether every level of the entries fits its record.
bool LevelsFit(const LeveledEntries& entries);
// Whether the list's chance none and its record of `size` bytes fit the
// format: with LevelsFit, whether the list can be stored.
bool StorableButForLevels(const CLeveledList& list, std::uint64_t size);
// Why the list cannot be stored, or empty text when it can.
std::string WhyNotStorable(const CLeveledList& list);
// Whether reading the list's record gives the list back, marks aside: it
// holds nothing that a read changes (a NUL within a text, marks other than 0
// and 1, "each item" on a creature list).
bool ReadGivesBack(const CLeveledList& list);

} // namespace quenbrook
