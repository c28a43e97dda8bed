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

} // namespace quenbrook

// Reads the NUL-terminated text at `offset` into `out` and returns the offset
// just past its NUL; nothing when no NUL lies inside `data`.
std::optional<std::size_t> ReadZString(std::span<const std::uint8_t> data, std::size_t offset,
                                       std::string& out);
