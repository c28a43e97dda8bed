// What the new master's writing does alike on every system: the pieces
// gathered, and the check that the master is still the file that was locked.
#include "platform/SaveFile.h"

#include "platform/FileError.h"
#include "platform/FileIdentity.h"
#include "platform/FileLock.h"

#include <cstdint>

namespace quenbrook {

void SaveFile::CheckUnchanged()
{
    const FileIdentity& locked = m_lock.identity();
    FileIdentity now = CurrentIdentity(m_target);
    if (locked == now)
        return;
    if (locked.exists() && !now.exists())
        Fail(FileError(FileError::Cause::NotFound, m_fullPath));
    Fail(FileError(FileError::Cause::SharingViolation, m_fullPath));
}

void SaveFile::Seek(std::uint64_t position)
{
    m_position = position;
}

void SaveFile::Write(const void* data, std::size_t size)
{
    // Pieces that follow each other are gathered and written together: a
    // master of thousands of lists would otherwise cost a system call each.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // A piece large enough on its own goes out as it is, not through a copy
    // (into fresh memory, for the first block after the header).
    if (size >= kGather || (!m_pending.empty() && m_position != m_pendingAt + m_pending.size()))
        Flush();
    if (size >= kGather) {
        WriteOut(m_position, {bytes, size});
        m_position += size;
        return;
    }
    if (m_pending.empty())
        m_pendingAt = m_position;
    m_pending.insert(m_pending.end(), bytes, bytes + size);
    m_position += size;
    if (m_pending.size() >= kGather)
        Flush();
}

void SaveFile::Flush()
{
    if (m_pending.empty())
        return;
    WriteOut(m_pendingAt, m_pending);
    m_pending.clear();
}

} // namespace quenbrook
