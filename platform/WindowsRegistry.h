#pragma once

#ifdef _WIN32

#include "platform/Registry.h"

#include <string>

namespace quenbrook {

// A value of the key `key` under HKEY_LOCAL_MACHINE, in the 32-bit view of the
// registry (`wow32`) or the 64-bit one. Only REG_SZ and REG_EXPAND_SZ are text,
// read whole and cut at the first NUL, REG_EXPAND_SZ kept unexpanded. The
// key, the name and the text are UTF-8.
RegistryRead ReadRegistryValue(const std::string& key, const std::string& value, bool wow32);

} // namespace quenbrook

#endif
