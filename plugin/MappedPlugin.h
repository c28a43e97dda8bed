#pragma once

#include "lists/HeldRecord.h"
#include "platform/MappedFile.h"

#include <memory>
#include <span>

namespace quenbrook {

// A plugin file mapped, that the lists read from it may hold their records in
// (see HeldRecord): they keep it mapped, and reading one's entries parses its
// bytes as a read of the file would.
class MappedPlugin final : public RecordSource
{
public:
    explicit MappedPlugin(std::unique_ptr<MappedFile> file) : m_file(std::move(file)) {}

    std::span<const std::uint8_t> bytes() const { return m_file->bytes(); }

    // Raises the file's FileError (Changed) where the bytes are no list's any
    // more: the file was changed under the mapping.
    void ReadList(std::span<const std::uint8_t> data, bool creature, CLeveledList& list) const override;
    void CheckUnchanged() const override { m_file->CheckUnchanged(); }

private:
    std::unique_ptr<MappedFile> m_file;
};

} // namespace quenbrook
