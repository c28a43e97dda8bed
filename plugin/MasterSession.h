#pragma once

#include "lists/LeveledListArray.h"
#include "platform/FileIdentity.h"
#include "platform/FileLock.h"

#include <functional>
#include <optional>
#include <string>

namespace quenbrook {

class InputFile;
struct RecordPlaces;

// The master leveled-list file through one command's, or one window's, work on
// it: read, replaced by the merged lists, read back, and no update that another
// program made in between lost.
//
// The session remembers the file as it read it, or last wrote it. A write takes
// the master's exclusive lock (see FileLock), refuses a master that is no
// longer that file, writes under the lock, reads the file written back under
// the same lock and hands over what it holds.
class MasterSession
{
public:
    // When the session holds the master's lock.
    enum class Locking {
        // From the start of the session to its end: for a command that reads,
        // merges and writes at once, so that nothing of ours comes between.
        // What a program that takes no locks does meanwhile is refused at the
        // write: "A sharing violation occurred while accessing MASTER."
        Throughout,
        // While it writes, or while Hold() says: for a window that reads on one
        // click and writes on another. A master changed since it was read is
        // refused: "MASTER was changed by another program since it was read;
        // choose it again to merge into it.", one removed since is not found.
        WhileWriting,
    };

    // The master at `path`; nothing is read yet. A master that does not exist
    // is made by the first write; one that locks throughout refuses it as not
    // found unless `missing` allows it.
    MasterSession(const std::string& path, Locking locking, FileLock::Missing missing = FileLock::Missing::Refuse);

    // The master's lists as the file holds them now, which is then the file read.
    CLeveledListArray Read();

    // Once every byte is written: the file that holds them, by its path (the
    // new file beside the master, or the master rewritten in place).
    using AfterWrite = std::function<void(const std::string& written)>;

    // Replaces the master with `lists` (see WritePluginFile), reads the file
    // written back and hands over its lists, which is then the file read. The
    // read-back reads the new bytes from the file while they are flushed to
    // disk, after `afterWrite`; it counts only once they are in the master's
    // place: should the flush or the replacement fail, that failure is raised.
    CLeveledListArray Write(const CLeveledListArray& lists, const AfterWrite& afterWrite = {});
    // The same for lists that are used up: those that the file read back holds
    // unchanged come back as they are (see ReadBack), with no second copy of
    // them made. They stay the caller's until the file is written and read
    // back; a read-back that fails leaves them the caller's.
    CLeveledListArray Write(CLeveledListArray&& lists, const AfterWrite& afterWrite = {});

    // Holds the master's lock until the result is gone, refusing at once a
    // master changed since it was read, as Write would. A session that holds
    // it throughout takes nothing more.
    class Holding;
    [[nodiscard]] Holding Hold();

    // The lock while the session holds it, else null: a reader of the plugins
    // to merge reads the master among them under it (see InputFile).
    const FileLock* lock() const { return m_lock ? &*m_lock : nullptr; }

    // Gives the master a new last-write time, its content byte for byte as it
    // was (see TouchFile). For a session that locks while writing: it still
    // knows the file as read, unless another program had changed it before.
    void Touch();

private:
    // `places`, when given, gets where the write put each record, before the read-back.
    void WriteThenRead(const CLeveledListArray& lists, const AfterWrite& afterWrite,
                       const std::function<void(InputFile)>& readBack, RecordPlaces* places = nullptr);

    std::string m_path;
    std::optional<FileLock> m_lock;
    FileIdentity m_asRead;
};

class MasterSession::Holding
{
public:
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;
    ~Holding()
    {
        if (m_taken)
            m_taken->m_lock.reset();
    }

private:
    friend class MasterSession;
    explicit Holding(MasterSession* taken) : m_taken(taken) {}

    MasterSession* m_taken;  // the session whose lock this took, if any
};

} // namespace quenbrook
