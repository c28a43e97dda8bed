/*
 * Parses a held record's bytes into the caller's list, turning a failed parse into an error naming
 * the file.
 */
#include "plugin/MappedPlugin.h"

#include "platform/FileError.h"
#include "plugin/ListRecord.h"

namespace quenbrook {

void MappedPlugin::ReadList(std::span<const std::uint8_t> data, bool creature, CLeveledList& list) const
{
    if (!ParseListRecordInto(data, creature, list))
        throw FileError(FileError::Cause::Changed, m_file->path());
}

} // namespace quenbrook
