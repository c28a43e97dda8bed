#include "plugin/Reader.h"

#include "plugin/ChunkedReader.h"

void ReadPlugin(CLeveledListArray& lists, const std::string& path)
{
    quenbrook::ChunkedReader reader({path});
    reader.ReadNext(lists);
}
