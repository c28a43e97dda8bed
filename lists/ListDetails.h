#pragma once

#include "lists/LeveledList.h"

#include <string>

namespace quenbrook {

// The text that the window's details box and `quenbrook-cli show` print for one list,
// as 8-bit text with "\n" line breaks.
std::string ListDetailsText(const CLeveledList& list);

} // namespace quenbrook
