#pragma once

#include <string>
#include <string_view>

namespace quenbrook {

// A JSON string literal in which every byte stands for the code point of the
// same number, so that 8-bit text survives the dump unchanged.
std::string JsonString(std::string_view bytes);

} // namespace quenbrook
