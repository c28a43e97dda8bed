#include "cli/Json.h"

#include <cstdio>

namespace quenbrook {

std::string JsonString(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control codes.
        auto b = static_cast<unsigned char>(c);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || (b >= 0x7F && b <= 0x9F)) {
            char escaped[7];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", b);
            out += escaped;
        } else if (b < 0x80) {
            out += c;
        } else {  // U+00A0..U+00FF in UTF-8
            // Top two bits, then the low six: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    out += '"';
    return out;
}

} // namespace quenbrook
