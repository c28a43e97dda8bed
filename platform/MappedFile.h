#pragma once

#include "platform/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quenbrook {

class InputFile;

// A whole file read through memory mapped onto it, read-only. Its pages are
// the system's cached pages of the file: nothing is copied, and no fresh
// memory is taken for them.
//
// Another program may cut the file short while it is mapped. Reading a page
// past its new end then finds a page of zeros where the system would stop
// the program, and the file is noted as changed: CheckUnchanged raises it.
// Not on Windows, where a mapped file cannot be replaced, cut or removed by
// the user's other programs while it is mapped: there Map gives nothing.
class MappedFile
{
public:
    // The file open in `file`, mapped; null where files are not mapped, for
    // an empty file, or where the system refuses.
    static std::unique_ptr<MappedFile> Map(const InputFile& file);

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {m_bytes, m_size}; }
    const std::string& path() const { return m_path; }

    // Raises FileError (Changed) naming the file when it may no longer hold
    // what it held when mapped: it was found cut short, or its path no longer
    // leads to the file mapped, of the size and last-write time it had. (Its
    // path, not a descriptor kept open: a load order of a thousand plugins
    // and more would run out of descriptors.)
    void CheckUnchanged() const;

    struct Guard;

private:
    MappedFile(const InputFile& file, const std::uint8_t* bytes, std::size_t size, Guard* guard);

    std::string m_path;
    FileIdentity m_identity;
    const std::uint8_t* m_bytes = nullptr;
    std::size_t m_size = 0;
    Guard* m_guard = nullptr;  // where a fault inside the mapping is noted
};

} // namespace quenbrook
