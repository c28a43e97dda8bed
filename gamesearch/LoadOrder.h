#pragma once

#include <exception>
#include <string>
#include <vector>

namespace quenbrook {

// One plugin of a load order, as the automatic merge takes it: the name the
// load order gives it, shown while it is merged, and its file; or, for one
// that cannot be opened (a name that would lead outside its folder, a file no
// data folder has), the error that its turn raises instead.
struct LoadOrderPlugin
{
    std::string name;
    std::string path;
    std::exception_ptr error;
};

using LoadOrderPlugins = std::vector<LoadOrderPlugin>;

} // namespace quenbrook
