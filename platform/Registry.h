#pragma once

#include <string>

namespace quenbrook {

// What asking the registry for one value gave.
struct RegistryRead
{
    enum class Result { NoKey, NoValue, NotText, Text };  // from least to most found
    Result result = Result::NoKey;
    std::string text;
};

// The key as the 32-bit view of a 64-bit registry holds it: below
// Software\Wow6432Node. `key` begins with "Software\".
std::string Wow6432Key(const std::string& key);

} // namespace quenbrook
