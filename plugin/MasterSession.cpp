#include "plugin/MasterSession.h"

#include "platform/FileError.h"
#include "platform/FileOps.h"
#include "platform/InputFile.h"
#include "plugin/ReadBack.h"
#include "plugin/RecordBlocks.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"

#include <optional>

namespace quenbrook {

MasterSession::MasterSession(const std::string& path, Locking locking, FileLock::Missing missing)
    : m_path(path)
{
    if (locking == Locking::Throughout) {
        m_lock.emplace(path, missing);
        m_asRead = m_lock->identity();
    } else {
        m_asRead = CurrentIdentity(path);
    }
}

CLeveledListArray MasterSession::Read()
{
    CLeveledListArray lists;
    if (m_lock) {
        ReadPluginFile(lists, InputFile(*m_lock));
        return lists;
    }
    InputFile file(m_path);
    const FileIdentity read = file.identity();
    ReadPluginFile(lists, std::move(file));
    // Stored only after the read succeeded, so a failed one leaves the earlier identity in place.
    m_asRead = read;
    return lists;
}

MasterSession::Holding MasterSession::Hold()
{
    // An empty Holding releases nothing, so a Write inside a caller's Hold leaves the lock to the
    // outer one.
    if (m_lock)
        return Holding(nullptr);
    // A missing master is allowed here so that the first write can make it; one that existed when
    // read is refused just below.
    FileLock lock(m_path, FileLock::Missing::Allow);
    if (!lock.identity().exists() && m_asRead.exists())
        throw FileError(FileError::Cause::NotFound, lock.path());
    if (!(lock.identity() == m_asRead))
        throw FileError(FileError::Cause::ChangedSinceRead, lock.path());
    m_lock.emplace(std::move(lock));
    return Holding(this);
}

CLeveledListArray MasterSession::Write(const CLeveledListArray& lists, const AfterWrite& afterWrite)
{
    std::optional<CLeveledListArray> written;
    WriteThenRead(lists, afterWrite, [&](InputFile file) {
        written.emplace();
        ReadPluginFile(*written, std::move(file));
    });
    return std::move(*written);
}

CLeveledListArray MasterSession::Write(CLeveledListArray&& lists, const AfterWrite& afterWrite)
{
    std::optional<WrittenFileLists> written;
    RecordPlaces places;
    // What the write learnt of each record spares the read-back finding it again.
    WriteThenRead(lists, afterWrite, [&](InputFile file) { written.emplace(lists, std::move(file), places); },
                  &places);
    return std::move(*written).Take(std::move(lists));
}

void MasterSession::WriteThenRead(const CLeveledListArray& lists, const AfterWrite& afterWrite,
                                  const std::function<void(InputFile)>& readBack, RecordPlaces* places)
{
    Holding held = Hold();
    // The file written is read back while the disk takes its bytes: the read
    // goes to the file, and counts only once the file is in place.
    WritePluginFile(
        *m_lock, lists,
        [&](const FileHandle& file, const std::string& path) {
            if (afterWrite)
                afterWrite(path);
            readBack(InputFile(file, m_lock->path()));
        },
        places);
    // Only now do the caller's lists match the file again: after a failed
    // read-back the next write is refused rather than made from stale lists.
    m_asRead = m_lock->identity();
}

void MasterSession::Touch()
{
    // A new last-write time is no change of the lists.
    const bool unchanged = CurrentIdentity(m_path) == m_asRead;
    // The comparison has to precede this, as touching alters the identity. If the file had already
    // changed, m_asRead stays old and a later Hold still refuses it.
    TouchFile(m_path);
    if (unchanged)
        m_asRead = CurrentIdentity(m_path);
}

} // namespace quenbrook
