#pragma once

#include "platform/Registry.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenbrook {

// Reading Wine's registry files (system.reg of a prefix). These are pure
// functions of the file's lines (see SplitTextLines), so that any text, however
// broken, can be fed to them.

struct RegistryValue
{
    enum class Kind {
        Text,        // "..." and str(1):"..."
        ExpandText,  // str(2):"...", kept as it stands, as the registry returns it
        Other,       // numbers, binary data, multi-strings and the other typed forms
    };
    Kind kind = Kind::Other;
    std::string text;  // for the text kinds: UTF-8, up to the first NUL
};

struct RegistryKey
{
    std::vector<std::pair<std::string, RegistryValue>> values;  // in file order; "" is the default value

    // The value of that name, compared without regard to ASCII case, as the registry does.
    const RegistryValue* Find(std::string_view name) const;
};

// The values of the key at `path` (its parts separated by single backslashes,
// relative to the file's root, e.g. "Software\Wine"), compared without regard to
// ASCII case; nothing when the file holds no such key.
std::optional<RegistryKey> FindWineKey(std::span<const std::string> lines, std::string_view path);

// A quoted text of the file, from just after its opening quote: the decoded text
// (UTF-8) and the number of bytes used, its closing quote included; nothing when
// the quote is not closed on this line.
std::optional<std::pair<std::string, std::size_t>> DecodeWineString(std::string_view text, char closing);

// A value of the key at `key` as the registry would give it from these lines,
// in its 32-bit view (`wow32`: the key below Software\Wow6432Node) or its
// 64-bit one. The text kinds are text.
RegistryRead ReadWineValue(std::span<const std::string> lines, const std::string& key, const std::string& value,
                           bool wow32);

} // namespace quenbrook
