// One list record's data: the first byte chooses the kind, the rest is the
// data. Whatever the parser accepts, the writer writes back so that both the
// parser and the scan of a file read the same list again.

#include "fuzz/ListSummary.h"
#include "fuzz/Require.h"
#include "lists/LeveledListArray.h"
#include "plugin/ListRecord.h"
#include "plugin/ListScan.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"

#include <cstdint>
#include <cstring>
#include <memory>

using namespace quenbrook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool creature = data[0] & 1;
    auto bytes = std::make_unique<std::uint8_t[]>(size - 1);
    if (size > 1)
        std::memcpy(bytes.get(), data + 1, size - 1);
    std::unique_ptr<CLeveledList> list = ParseListRecord({bytes.get(), size - 1}, creature);
    if (!list || !WhyNotStorable(*list).empty())
        return 0;
    Require(list->m_bCreature == creature, "the kind is the one asked for");

    std::vector<std::uint8_t> record = ListRecord(*list);
    std::unique_ptr<CLeveledList> again =
        ParseListRecord(std::span(record).subspan(16), creature);
    Require(again && Summary(*again) == Summary(*list), "a written record parses to the same list");

    CLeveledListArray scanned;
    ScanLists(record, scanned);
    Require(scanned.GetCount() == 1 && Summary(*scanned.GetAt(0)) == Summary(*list),
            "the scan finds the written record as that list");
    return 0;
}
