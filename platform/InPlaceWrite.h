#pragma once

#include "platform/FileHandle.h"
#include "platform/FileIdentity.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quenbrook {

class OpenFolder;

// Rewrites a file in place, for a file that a rename cannot replace as a
// whole: one with other names (hard links), a mount point, one in a folder
// where it may be written but not replaced, or one whose new file's name would
// be too long. Every name then sees the new bytes, and owner, group and
// permissions stay as they are.
//
// Before the first byte changes, a complete copy of the old bytes is flushed to
// disk beside the file, as ".quenbrook-INODE.old"; it goes only once the new
// bytes are on disk. A write that fails or is given up puts the old bytes back
// from it; after a writer was killed, the next RestoreInterruptedWrite does.
// The writer keeps the copy locked, so that no one takes it for a dead one's.
// Every failure raises FileError naming `fullPath`.
class InPlaceWrite
{
public:
    // `file` is the target open for reading and writing, as it is before the
    // write. `created`: the file was made empty for this write, and a failed
    // write removes it again.
    InPlaceWrite(FileHandle file, std::string target, std::string fullPath, bool created);
    // Puts the old bytes back unless committed.
    ~InPlaceWrite();
    InPlaceWrite(const InPlaceWrite&) = delete;
    InPlaceWrite& operator=(const InPlaceWrite&) = delete;

    void WriteAt(std::uint64_t position, std::span<const std::uint8_t> bytes);
    // Ends the file at `size`, flushes it and drops the copy. The bytes before
    // `size` that were not written keep what the file held there.
    void Commit(std::uint64_t size);
    // Puts the old bytes back and drops the copy; false when that failed and
    // the copy stays (the next RestoreInterruptedWrite tries again).
    bool Restore() noexcept;

    const FileHandle& file() const { return m_file; }
    const std::string& copyPath() const { return m_copyPath; }

private:
    void MakeCopy();

    struct Old;  // the file as it was before the write

    FileHandle m_file;
    std::unique_ptr<Old> m_old;
    std::string m_target;
    std::string m_fullPath;
    bool m_created;
    std::string m_copyPath;
    FileHandle m_copy;
    bool m_done = false;  // committed or put back
};

// Puts back the old bytes of a file whose in-place write was stopped half-way
// (its writer killed), before the file is read or written again; removes a copy
// begun before the file was touched. Does nothing when there is no copy of this
// file, or its writer is still at work. Raises WriteInterrupted, naming the copy,
// when a copy is there but this user cannot put it back (no right to write the
// file, or a copy made by someone who is neither this user nor the file's owner).
void RestoreInterruptedWrite(const std::string& path, const std::string& fullPath);

// RestoreInterruptedWrite, then OpenForReading, telling what the file is as
// opened; for a name that is no link and a file with no copy beside it, as
// most files read are, with fewer looks at the path.
FileHandle OpenRestoredForReading(const std::string& path, const std::string& fullPath, FileIdentity& opened);

// The same for `path`, which names a file right in `folder`: the file and the
// copy beside it are looked up in the open folder, by their names alone.
FileHandle OpenRestoredForReading(const OpenFolder& folder, const std::string& path, const std::string& fullPath,
                                  FileIdentity& opened);

} // namespace quenbrook
