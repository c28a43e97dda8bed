#include "plugin/ListRecord.h"

#include "plugin/Format.h"
#include "plugin/LittleEndian.h"

#include <cstring>

std::optional<std::size_t> ReadZString(std::span<const std::uint8_t> data, std::size_t offset,
                                       std::string& out)
{
    out.clear();
    if (offset >= data.size())
        return std::nullopt;
    const auto* begin = data.data() + offset;
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(begin, 0, data.size() - offset));
    if (!nul)
        return std::nullopt;
    out.assign(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(nul - begin));
    return static_cast<std::size_t>(nul - data.data()) + 1;
}

std::unique_ptr<CLeveledList> ParseListRecord(std::span<const std::uint8_t> data, bool isCreature)
{
    auto list = std::make_unique<CLeveledList>();
    if (!quenbrook::ParseListRecordInto(data, isCreature, *list))
        return nullptr;
    return list;
}

bool quenbrook::ParseListRecordInto(std::span<const std::uint8_t> data, bool isCreature, CLeveledList& list)
{
    using namespace quenbrook::Format;
    list.m_entries.clear();
    list.m_bCreature = isCreature ? 1 : 0;
    list.m_bEachItem = 0;
    list.m_bAllLevels = 0;

    auto afterName = ReadZString(data, kNameText, list.m_strName);
    if (!afterName || data.size() - *afterName < kEntriesAfterName)
        return false;
    const std::uint8_t* fixed = data.data() + *afterName;

    const std::uint8_t flags = fixed[kFlagsAfterName];
    if (flags == kFlagEachItem || flags == kFlagAllLevels || flags == kFlagBoth) {
        // A creature list knows no "each item": any of its flags means all levels.
        list.m_bEachItem = !isCreature && (flags & kFlagEachItem) ? 1 : 0;
        list.m_bAllLevels = isCreature || (flags & kFlagAllLevels) ? 1 : 0;
    }
    list.m_nChanceNone = fixed[kChanceNoneAfterName];
    std::uint32_t count = quenbrook::LittleEndian::Read<std::uint32_t>(fixed + kCountAfterName);

    std::size_t entry = *afterName + kEntriesAfterName;
    // A count that cannot fit the record is refused before anything is reserved.
    const std::size_t smallestEntry = kEntryIdText + 1 + kEntryAfterId;
    if (count > (data.size() - entry) / smallestEntry)
        return false;
    // Each entry takes its id and a fixed number of bytes more: what is left
    // bounds the ids' text, and is exactly it in a record laid out as written.
    list.m_entries.reserve(count, data.size() - entry - count * smallestEntry);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t id = entry + kEntryIdText;
        const void* nul = id < data.size() ? std::memchr(data.data() + id, 0, data.size() - id) : nullptr;
        if (!nul)
            return false;
        const std::size_t afterId = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data.data()) + 1;
        if (data.size() - afterId < kEntryAfterId)
            return false;
        auto level = quenbrook::LittleEndian::Read<std::int32_t>(data.data() + afterId + kLevelAfterId, kLevelSize);
        list.AppendEntry(level, {reinterpret_cast<const char*>(data.data() + id), afterId - 1 - id});
        entry = afterId + kEntryAfterId;
    }
    return true;
}
