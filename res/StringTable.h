#pragma once

#include <string>

namespace quenbrook {

// String `id` of the program's string table; empty when there is none.
std::string LoadStringResource(int id);

} // namespace quenbrook
