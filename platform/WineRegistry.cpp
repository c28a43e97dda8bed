#include "platform/WineRegistry.h"

#include "platform/Windows1252.h"

#include <cctype>

namespace quenbrook {

namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Wine escapes UTF-16 code units; a pair of surrogates is one character.
class Utf16Sink
{
public:
    explicit Utf16Sink(std::string& out) : m_out(out) {}

    void Unit(char32_t unit)
    {
        if (unit >= 0xDC00 && unit <= 0xDFFF && m_high) {
            AppendUtf8(m_out, 0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
            m_high = 0;
            return;
        }
        Flush();
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_high = unit;
        else
            AppendUtf8(m_out, unit);
    }
    void Byte(char b)
    {
        Flush();
        m_out += b;
    }

    // A high surrogate left without its low half.
    void Flush()
    {
        if (m_high)
            AppendUtf8(m_out, 0xFFFD);
        m_high = 0;
    }

private:
    std::string& m_out;
    char32_t m_high = 0;
};

// A value's data, from just after the "="; nothing when a text is not closed.
std::optional<RegistryValue> ParseData(std::string_view data)
{
    RegistryValue value;
    RegistryValue::Kind kind = RegistryValue::Kind::Text;
    if (data.starts_with("str(")) {
        std::size_t close = data.find("):", 4);
        if (close == std::string_view::npos)
            return std::nullopt;
        std::string_view type = data.substr(4, close - 4);
        kind = type == "1" ? RegistryValue::Kind::Text
             : type == "2" ? RegistryValue::Kind::ExpandText
                           : RegistryValue::Kind::Other;
        data.remove_prefix(close + 2);
    }
    if (!data.starts_with('"'))
        return value;
    auto decoded = DecodeWineString(data.substr(1), '"');
    if (!decoded)
        return std::nullopt;
    if (kind == RegistryValue::Kind::Other)
        return value;
    value.kind = kind;
    value.text = std::move(decoded->first);
    value.text.resize(std::min(value.text.find('\0'), value.text.size()));
    return value;
}

// A value line "Name"=data or @=data.
std::optional<std::pair<std::string, RegistryValue>> ParseValueLine(std::string_view line)
{
    std::string name;
    std::size_t after;
    if (line.starts_with('@')) {
        after = 1;
    } else if (line.starts_with('"')) {
        auto decoded = DecodeWineString(line.substr(1), '"');
        if (!decoded)
            return std::nullopt;
        name = std::move(decoded->first);
        after = 1 + decoded->second;
    } else {
        return std::nullopt;
    }
    if (after >= line.size() || line[after] != '=')
        return std::nullopt;
    std::optional<RegistryValue> value = ParseData(line.substr(after + 1));
    if (!value)
        return std::nullopt;
    return std::make_pair(std::move(name), std::move(*value));
}

} // namespace

std::optional<std::pair<std::string, std::size_t>> DecodeWineString(std::string_view text, char closing)
{
    std::string out;
    Utf16Sink sink(out);
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i++];
        if (c == closing) {
            sink.Flush();
            return std::make_pair(std::move(out), i);
        }
        if (c != '\\') {
            sink.Byte(c);
            continue;
        }
        if (i == text.size())
            return std::nullopt;
        c = text[i++];
        switch (c) {
        case 'a': sink.Unit('\a'); break;
        case 'b': sink.Unit('\b'); break;
        case 'e': sink.Unit(0x1B); break;
        case 'f': sink.Unit('\f'); break;
        case 'n': sink.Unit('\n'); break;
        case 'r': sink.Unit('\r'); break;
        case 't': sink.Unit('\t'); break;
        case 'v': sink.Unit('\v'); break;
        case 'x': {
            char32_t unit = 0;
            int digits = 0;
            for (; digits < 4 && i < text.size() && HexDigit(text[i]) >= 0; ++digits)
                unit = unit * 16 + static_cast<char32_t>(HexDigit(text[i++]));
            if (digits == 0)
                sink.Byte('x');
            else
                sink.Unit(unit);
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                char32_t unit = static_cast<char32_t>(c - '0');
                for (int digits = 1; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++digits)
                    unit = unit * 8 + static_cast<char32_t>(text[i++] - '0');
                sink.Unit(unit);
            } else {
                sink.Byte(c);
            }
        }
    }
    return std::nullopt;
}

const RegistryValue* RegistryKey::Find(std::string_view name) const
{
    for (const auto& [valueName, value] : values)
        if (EqualIgnoringAsciiCase(valueName, name))
            return &value;
    return nullptr;
}

std::optional<RegistryKey> FindWineKey(std::span<const std::string> lines, std::string_view path)
{
    std::optional<RegistryKey> key;
    bool inKey = false;
    for (std::string_view line : lines) {
        if (line.starts_with('[')) {
            auto name = DecodeWineString(line.substr(1), ']');
            inKey = name && EqualIgnoringAsciiCase(name->first, path);
            if (inKey && !key)
                key.emplace();
            continue;
        }
        if (!inKey)
            continue;
        if (auto value = ParseValueLine(line))
            key->values.push_back(std::move(*value));
    }
    return key;
}

RegistryRead ReadWineValue(std::span<const std::string> lines, const std::string& key, const std::string& value,
                           bool wow32)
{
    RegistryRead got;
    std::optional<RegistryKey> found = FindWineKey(lines, wow32 ? Wow6432Key(key) : key);
    if (!found)
        return got;
    const RegistryValue* v = found->Find(value);
    if (!v) {
        got.result = RegistryRead::Result::NoValue;
    } else if (v->kind == RegistryValue::Kind::Other) {
        got.result = RegistryRead::Result::NotText;
    } else {
        got.result = RegistryRead::Result::Text;
        got.text = v->text;
    }
    return got;
}

} // namespace quenbrook
