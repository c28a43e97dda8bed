#include "Reader.h"

#include "Format.h"
#include "InputFile.h"
#include "LittleEndian.h"

#include <algorithm>
#include <cstring>

void ReadPlugin(CLeveledListArray& lists, const std::string& path)
{
    FileBytes file = ReadWholeFile(path);
    ScanLists(file.bytes(), lists);
}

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
    using namespace Format;
    auto list = std::make_unique<CLeveledList>();
    list->m_bCreature = isCreature ? 1 : 0;

    auto afterName = ReadZString(data, kNameText, list->m_strName);
    if (!afterName || data.size() - *afterName < kEntriesAfterName)
        return nullptr;
    const std::uint8_t* fixed = data.data() + *afterName;

    std::uint8_t flags = fixed[kFlagsAfterName];
    if (flags == kFlagEachItem) {
        if (isCreature)
            list->m_bAllLevels = 1;
        else
            list->m_bEachItem = 1;
    } else if (flags == kFlagAllLevels) {
        list->m_bAllLevels = 1;
    }
    list->m_nChanceNone = fixed[kChanceNoneAfterName];
    std::uint32_t count = LittleEndian::Read<std::uint32_t>(fixed + kCountAfterName);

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
        auto level = LittleEndian::Read<std::int32_t>(data.data() + *afterId + kLevelAfterId, kLevelSize);
        list->AppendEntry(level, std::move(id));
        entry = *afterId + kEntryAfterId;
    }
    return list;
}

void ScanLists(std::span<const std::uint8_t> bytes, CLeveledListArray& lists)
{
    using namespace Format;
    const std::size_t n = bytes.size();
    const std::uint8_t* b = bytes.data();
    std::size_t p = 0;
    while (p < n) {
        // Bytes other than 'L' only ever advance the scan by one, so jumping to
        // the next 'L' finds exactly what stepping would.
        const void* next = std::memchr(b + p, 'L', n - p);
        if (!next)
            break;
        p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - b);
        // Letters are compared in order; the scan resumes just past the first
        // mismatch, so a record right after an 'L' is not seen.
        if (p + 1 >= n || b[p + 1] != 'E') { p += 2; continue; }
        if (p + 2 >= n || b[p + 2] != 'V') { p += 3; continue; }
        if (p + 3 >= n || (b[p + 3] != kCreatureLetter && b[p + 3] != kItemLetter)) { p += 4; continue; }

        // The upper size bytes and both further header words must be 0; the
        // scan goes on at the first that is not.
        const std::size_t words = p + kRecordWordsOffset;
        const std::size_t headerEnd = std::min(p + kRecordHeaderSize, n);
        std::size_t nonzero = words;
        while (nonzero < headerEnd && b[nonzero] == 0)
            ++nonzero;
        if (nonzero < headerEnd) { p = nonzero; continue; }
        if (p + kRecordHeaderSize > n) { p += kRecordHeaderSize; continue; }  // header cut off

        const std::size_t size = LittleEndian::Read<std::size_t>(b + p + kRecordSizeOffset, kRecordSizeWidth);
        const std::size_t data = p + kRecordHeaderSize;
        if (size <= n - data) {
            if (auto list = ParseListRecord(bytes.subspan(data, size), b[p + kKindLetter] == kCreatureLetter))
                lists.Add(std::move(list));
        }
        p = data + size;
    }
}
