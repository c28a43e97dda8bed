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

// Reads the NUL-terminated text at `offset` into `out` and returns the offset
// just past its NUL; nothing when no NUL lies inside `data`.
std::optional<std::size_t> ReadZString(std::span<const std::uint8_t> data, std::size_t offset,
                                       std::string& out);
