/*
 * Both ways in end the same: the opened file moves into a ChunkedReader, which adds its lists to
 * the caller's array.
 */
#include "plugin/Reader.h"

#include "platform/InputFile.h"
#include "plugin/ChunkedReader.h"

void ReadPlugin(CLeveledListArray& lists, const std::string& path)
{
    quenbrook::ReadPluginFile(lists, quenbrook::InputFile(path));
}

namespace quenbrook {

void ReadPluginFile(CLeveledListArray& lists, InputFile file)
{
    ChunkedReader reader(std::move(file));
    reader.Read(lists);
}

} // namespace quenbrook
