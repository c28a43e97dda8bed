#pragma once

// Builds plugin bytes by hand in tests, so that each field of a record is visible
// where the test writes it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PluginBytes
{
public:
    PluginBytes& Tag(std::string_view tag) { return Raw(tag); }
    PluginBytes& Raw(std::string_view bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    PluginBytes& Text(std::string_view text) { return Raw(text).U8(0); }
    PluginBytes& U8(std::uint8_t v) { return Number(v, 1); }
    PluginBytes& U16(std::uint16_t v) { return Number(v, 2); }
    PluginBytes& U32(std::uint32_t v) { return Number(v, 4); }
    PluginBytes& Zeros(std::size_t n)
    {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    PluginBytes& Append(const PluginBytes& other)
    {
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
        return *this;
    }
    // A subrecord header: its tag and the given size.
    PluginBytes& Sub(std::string_view tag, std::uint32_t size) { return Tag(tag).U32(size); }

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }

private:
    PluginBytes& Number(std::uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }

    std::vector<std::uint8_t> m_bytes;
};

struct TestEntry
{
    int level;
    std::string id;
};

// A well-formed list record with every size filled in. `flagByte` and the
// entries' id tag are written as given.
inline PluginBytes ListRecordBytes(std::string_view type, std::string_view name, std::uint8_t flagByte,
                                   std::uint8_t chanceNone, const std::vector<TestEntry>& entries,
                                   std::string_view idTag = "INAM")
{
    PluginBytes data;
    data.Sub("NAME", static_cast<std::uint32_t>(name.size() + 1)).Text(name);
    data.Sub("DATA", 4).U32(flagByte);
    data.Sub("NNAM", 1).U8(chanceNone);
    data.Sub("INDX", 4).U32(static_cast<std::uint32_t>(entries.size()));
    for (const TestEntry& e : entries) {
        data.Sub(idTag, static_cast<std::uint32_t>(e.id.size() + 1)).Text(e.id);
        data.Sub("INTV", 2).U16(static_cast<std::uint16_t>(e.level));
    }
    PluginBytes record;
    record.Tag(type).U32(static_cast<std::uint32_t>(data.size())).U32(0).U32(0).Append(data);
    return record;
}
