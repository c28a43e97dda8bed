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
    using namespace quenbrook::Format;
    auto list = std::make_unique<CLeveledList>();
    list->m_bCreature = isCreature ? 1 : 0;

    auto afterName = ReadZString(data, kNameText, list->m_strName);
    if (!afterName || data.size() - *afterName < kEntriesAfterName)
        return nullptr;
    const std::uint8_t* fixed = data.data() + *afterName;

    const std::uint8_t flags = fixed[kFlagsAfterName];
    if (flags == kFlagEachItem || flags == kFlagAllLevels || flags == kFlagBoth) {
        // A creature list knows no "each item": any of its flags means all levels.
        list->m_bEachItem = !isCreature && (flags & kFlagEachItem) ? 1 : 0;
        list->m_bAllLevels = isCreature || (flags & kFlagAllLevels) ? 1 : 0;
    }
    list->m_nChanceNone = fixed[kChanceNoneAfterName];
    std::uint32_t count = quenbrook::LittleEndian::Read<std::uint32_t>(fixed + kCountAfterName);

    std::size_t entry = *afterName + kEntriesAfterName;
    // A count that cannot fit the record is refused before anything is reserved.
    const std::size_t smallestEntry = kEntryIdText + 1 + kEntryAfterId;
    if (count > (data.size() - entry) / smallestEntry)
        return nullptr;
    list->m_entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string id;
        auto afterId = ReadZString(data, entry + kEntryIdText, id);
        if (!afterId || data.size() - *afterId < kEntryAfterId)
            return nullptr;
        auto level = quenbrook::LittleEndian::Read<std::int32_t>(data.data() + *afterId + kLevelAfterId, kLevelSize);
        list->AppendEntry(level, std::move(id));
        entry = *afterId + kEntryAfterId;
    }
    return list;
}
