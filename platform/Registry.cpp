#include "platform/Registry.h"

namespace quenbrook {

std::string Wow6432Key(const std::string& key)
{
    const std::string software = "Software\\";
    return software + "Wow6432Node\\" + key.substr(software.size());
}

} // namespace quenbrook
