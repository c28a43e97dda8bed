#pragma once

#include <string>

// String `id` of the program's string table; empty when there is none.
std::string LoadString(int id);
