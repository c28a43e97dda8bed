#pragma once

#include "lists/LeveledList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

// One list from a record's data, or null when the layout does not fit inside it.
std::unique_ptr<CLeveledList> ParseListRecord(std::span<const std::uint8_t> data, bool isCreature);

namespace quenbrook {

// The same into `list`, whatever it held, its room kept; false when the
// layout does not fit (the list is then left half filled).
bool ParseListRecordInto(std::span<const std::uint8_t> data, bool isCreature, CLeveledList& list);

// Whether `data` is byte for byte what writing its list makes (the writer's
// subrecords, in its order, of its sizes, an id's tag of the list's kind, its
// flags as the writer puts them, each text ending in its only NUL): then
// sets the list's name, kind, flags and chance none as the parse would, and
// `count` to its entries, and leaves the entries alone. False otherwise, the
// list then half set.
bool ReadWrittenForm(std::span<const std::uint8_t> data, bool isCreature, CLeveledList& list, std::uint32_t& count);

} // namespace quenbrook

// Reads the NUL-terminated text at `offset` into `out` and returns the offset
// just past its NUL; nothing when no NUL lies inside `data`.
std::optional<std::size_t> ReadZString(std::span<const std::uint8_t> data, std::size_t offset,
                                       std::string& out);
