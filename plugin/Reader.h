#pragma once

#include "lists/LeveledListArray.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

// Appends every leveled list found in the file, in file order. Raises FileError
// when the file cannot be read.
void ReadPlugin(CLeveledListArray& lists, const std::string& path);

// The scan of a file's bytes for list records, appending what it finds.
// Reads nothing outside `bytes`.
void ScanLists(std::span<const std::uint8_t> bytes, CLeveledListArray& lists);

// One list from a record's data, or null when the layout does not fit inside it.
std::unique_ptr<CLeveledList> ParseListRecord(std::span<const std::uint8_t> data, bool isCreature);

// Reads the NUL-terminated text at `offset` into `out` and returns the offset
// just past its NUL; nothing when no NUL lies inside `data`.
std::optional<std::size_t> ReadZString(std::span<const std::uint8_t> data, std::size_t offset,
                                       std::string& out);
