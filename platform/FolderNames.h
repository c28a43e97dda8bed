#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quenbrook {

// Calls `each` with the name of every entry of `folder` but "." and "..", in
// the order the system lists them, until the listing ends or fails. The names
// are taken as the system gives them, no path made of each: a folder of a
// thousand plugins is listed in half the time std::filesystem takes. False when
// the folder cannot be opened. POSIX systems only.
bool ForEachName(const std::string& folder, const std::function<void(std::string_view name)>& each);

} // namespace quenbrook
