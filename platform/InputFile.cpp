#include "platform/InputFile.h"

#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/InPlaceWrite.h"
#include "platform/OpenFolder.h"

namespace quenbrook {

InputFile::InputFile(const std::string& path) : InputFile(path, nullptr) {}

InputFile::InputFile(const std::string& path, const FileLock* held) : InputFile(OpenFolder(), path, held) {}

InputFile::InputFile(const OpenFolder& folder, const std::string& path, const FileLock* held)
    : m_fullPath(FullPath(path))
{
    // A write in place that stopped half-way is undone before anyone reads.
    m_file = OpenRestoredForReading(folder, path, m_fullPath, m_identity);
    // The caller's own lock covers the file; a lock of this handle's would conflict with it.
    if (held && m_identity.SameFile(held->identity()))
        return;
    if (!TryLock(m_file, LockMode::Shared))
        throw FileError(FileError::Cause::SharingViolation, m_fullPath);
}

InputFile::InputFile(const FileLock& lock) : m_fullPath(lock.path())
{
    if (!lock.m_file)
        throw FileError(FileError::Cause::NotFound, m_fullPath);
    m_file = Duplicate(lock.m_file, m_fullPath);
    m_identity = IdentityOf(m_file);
}

InputFile::InputFile(const FileHandle& file, const std::string& fullPath)
    : m_fullPath(fullPath), m_file(Duplicate(file, fullPath)), m_identity(IdentityOf(m_file))
{
}

std::size_t InputFile::ReadSome(std::uint8_t* into, std::size_t count, std::uint64_t at) const
{
    return quenbrook::ReadAt(m_file, into, count, at, m_fullPath);
}

std::size_t InputFile::Read(std::span<std::uint8_t> buffer)
{
    const std::size_t filled = ReadSome(buffer.data(), buffer.size(), m_done);
    m_done += filled;
    // What was read must be the file as it was when opened, neither cut nor grown.
    if (m_done > size() || (filled < buffer.size() && m_done != size()))
        throw FileError(FileError::Cause::Changed, m_fullPath);
    return filled;
}

void InputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer, bool toEnd) const
{
    // At the end, the byte past it is asked for in the same call.
    bool more = false;
    const std::size_t filled = toEnd ? ReadAtEnd(m_file, buffer.data(), buffer.size(), offset, m_fullPath, more)
                                     : ReadSome(buffer.data(), buffer.size(), offset);
    if (filled < buffer.size() || more)
        throw FileError(FileError::Cause::Changed, m_fullPath);
}

FileBytes ReadWholeFile(const std::string& path)
{
    InputFile file(path);
    FileBytes bytes;
    bytes.size = static_cast<std::size_t>(file.size());
    bytes.data = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size + 1);
    // One byte more than the size, so that a file that grew is noticed.
    bytes.size = file.Read({bytes.data.get(), bytes.size + 1});
    return bytes;
}

} // namespace quenbrook

