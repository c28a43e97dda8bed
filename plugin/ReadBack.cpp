#include "plugin/ReadBack.h"

#include "platform/InputFile.h"
#include "plugin/ChunkedReader.h"
#include "plugin/Format.h"
#include "plugin/ListRecord.h"
#include "plugin/Writer.h"

#include <cstring>
#include <vector>

namespace quenbrook {

namespace {

// Whether reading a list from `data`, a record's data of the list's kind,
// gives `list`, marks aside: the data is byte for byte what writing the list
// makes, and the list holds nothing that reading its record changes (a NUL
// within a text, marks other than 0 and 1, "each item" on a creature list).
bool ReadsAs(std::span<const std::uint8_t> data, const CLeveledList& list, std::vector<std::uint8_t>& record)
{
    const std::string_view text = list.m_entries.Text();
    const bool canonical = (list.m_bAllLevels == 0 || list.m_bAllLevels == 1) &&
                           (list.m_bEachItem == 0 || (list.m_bEachItem == 1 && !list.m_bCreature)) &&
                           list.m_strName.find('\0') == std::string::npos &&
                           std::memchr(text.data(), 0, text.size()) == nullptr;
    if (!canonical || data.size() + Format::kRecordHeaderSize != ListRecordSize(list))
        return false;
    record.clear();
    AppendListRecord(list, record);
    return std::memcmp(record.data() + Format::kRecordHeaderSize, data.data(), data.size()) == 0;
}

} // namespace

CLeveledListArray ReadBack(CLeveledListArray written, InputFile file)
{
    std::vector<std::unique_ptr<CLeveledList>> mine = std::move(written).TakeLists();
    CLeveledListArray lists;
    std::vector<std::uint8_t> record;  // room kept from one record to the next
    std::size_t next = 0;
    ChunkedReader reader(std::move(file));
    reader.Read([&](std::span<const std::uint8_t> data, bool creature) {
        if (next < mine.size() && mine[next]->m_bCreature == (creature ? 1 : 0) && ReadsAs(data, *mine[next], record)) {
            for (auto entry : mine[next]->m_entries)
                entry.m_bAdded = 0;
            lists.Add(std::move(mine[next]));
        } else if (auto read = ParseListRecord(data, creature)) {
            lists.Add(std::move(read));
        } else {
            return;
        }
        ++next;
    });
    return lists;
}

} // namespace quenbrook
