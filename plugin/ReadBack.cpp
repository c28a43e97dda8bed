#include "plugin/ReadBack.h"

#include "platform/InputFile.h"
#include "plugin/ChunkedReader.h"
#include "plugin/ListRecord.h"

namespace quenbrook {

namespace {

// Whether `written` is what reading `read`'s record made, marks aside.
bool ReadsAs(const CLeveledList& read, const CLeveledList& written)
{
    if (read.m_strName != written.m_strName || read.m_bCreature != written.m_bCreature ||
        read.m_bEachItem != written.m_bEachItem || read.m_bAllLevels != written.m_bAllLevels ||
        read.m_nChanceNone != written.m_nChanceNone || read.GetCount() != written.GetCount())
        return false;
    for (std::size_t i = 0; i < read.m_entries.size(); ++i)
        if (read.m_entries.Level(i) != written.m_entries.Level(i) || read.m_entries.Id(i) != written.m_entries.Id(i))
            return false;
    return true;
}

} // namespace

CLeveledListArray ReadBack(CLeveledListArray written, InputFile file)
{
    std::vector<std::unique_ptr<CLeveledList>> mine = std::move(written).TakeLists();
    CLeveledListArray lists;
    CLeveledList read;  // each record's list, in room kept from one to the next
    std::size_t next = 0;
    ChunkedReader reader(std::move(file));
    reader.Read([&](std::span<const std::uint8_t> data, bool creature) {
        if (!ParseListRecordInto(data, creature, read))
            return;
        if (next < mine.size() && ReadsAs(read, *mine[next])) {
            for (auto entry : mine[next]->m_entries)
                entry.m_bAdded = 0;
            lists.Add(std::move(mine[next]));
        } else {
            lists.Add(std::make_unique<CLeveledList>(std::move(read)));
            read = CLeveledList();
        }
        ++next;
    });
    return lists;
}

} // namespace quenbrook
