/*
 * Reads one plugin and writes its lists as a single JSON object on one line. The whole file is
 * read before the first output, so a read that throws leaves no partial JSON behind.
 */
#include "cli/Command.h"
#include "cli/Json.h"
#include "plugin/Reader.h"

namespace quenbrook {

void RunDump(CommandLine& line, std::ostream& out)
{
    if (line.operands().size() != 1)
        throw UsageError("dump takes one FILE");
    CLeveledListArray lists;
    ReadPlugin(lists, FileOperand(line.operands()[0], "FILE"));

    out << "{\"lists\":[";
    for (std::int32_t i = 0; i < lists.GetCount(); ++i) {
        const CLeveledList& list = *lists.GetAt(i);
        // The comma goes before every element but the first, so no count is needed to avoid a
        // trailing one, and a file without lists gives "[]".
        out << (i ? "," : "") << "{\"name\":" << JsonString(list.m_strName)
            << ",\"kind\":" << (list.m_bCreature ? "\"creature\"" : "\"item\"")
            << ",\"eachItem\":" << (list.m_bEachItem ? "true" : "false")
            << ",\"allLevels\":" << (list.m_bAllLevels ? "true" : "false")
            << ",\"chanceNone\":" << list.m_nChanceNone << ",\"entries\":[";
        for (std::int32_t e = 0; e < list.GetCount(); ++e)
            out << (e ? "," : "") << "{\"level\":" << list.GetLevel(e)
                << ",\"id\":" << JsonString(list.m_entries[static_cast<std::size_t>(e)].m_strId) << "}";
        out << "]}";
    }
    out << "]}\n";
}

} // namespace quenbrook
