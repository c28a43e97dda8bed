// A Wine prefix's system.reg: any bytes, looked up for the keys that tell where
// the game is, and decoded as one quoted text.

#include "fuzz/Require.h"
#include "platform/TextLines.h"
#include "platform/WineRegistry.h"

#include <cstdint>
#include <string_view>

using namespace quenbrook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = SplitTextLines(text);
    for (std::string_view path : {"Software\\Bethesda Softworks\\Morrowind",
                                  "Software\\Wow6432Node\\Bethesda Softworks\\Morrowind", "Software"}) {
        if (auto key = FindWineKey(lines, path)) {
            if (const RegistryValue* value = key->Find("Installed Path"))
                Require(value->kind == RegistryValue::Kind::Other || value->text.find('\0') == std::string::npos,
                        "a text value ends at its first NUL");
        }
    }
    if (auto decoded = DecodeWineString(text, '"'))
        Require(decoded->second <= size, "a quoted text uses no more than the line");
    return 0;
}
