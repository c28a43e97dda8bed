#pragma once

#include "platform/FileHandle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quenbrook {

class FileError;
class FileLock;
class InPlaceWrite;

// Replaces a file whole. Until Commit(), and whenever a step fails, the old
// file stays as it was. Every failure raises FileError naming the file.
//
// Usually atomically: everything is written to a new file beside it, which only
// Commit() renames over the old one; a new file not committed is removed. The
// new file is named ".NAME.quenbrook-XXXXXX.tmp" after the file NAME, is made
// at the first bytes handed to the system, and gets the old file's permissions,
// group and (where this user may) owner. One left behind by a process that was
// killed is removed by the next replacement of NAME (see RemoveLeftovers).
//
// A file that a rename cannot replace as a whole (other names, a mount point, a
// sticky folder, a name too long for the new file's) is rewritten in place
// instead, with a copy of its old bytes kept until the new ones are on disk
// (see InPlaceWrite).
//
// The file is the one the caller's exclusive lock holds (see FileLock), and is
// replaced only if it is still the file that was locked: a file that another
// program replaced, changed or removed meanwhile, or made where there was none,
// is left alone. Commit() passes the lock to the file written.
class SaveFile
{
public:
    // `lock` must outlive the SaveFile. `beforeInPlace`, when given, runs
    // before a file that is to be rewritten in place is touched; what it
    // raises goes on, the file untouched.
    explicit SaveFile(FileLock& lock, const std::function<void()>& beforeInPlace = {});
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    void Seek(std::uint64_t position);
    void Write(const void* data, std::size_t size);
    // The bytes to come take about `size` in all: before the next write, room
    // on disk is taken for them where the system can (a new file on this
    // system), so that the writes need not find it piece by piece; told again
    // as more is known, the room grows to the largest size told. A hint: what
    // cannot be taken is left to the writes.
    void Expect(std::uint64_t size) { m_expected = std::max(m_expected, size); }
    // What may look at the new bytes before they are in place: `file`, opened
    // on them, is the new file beside the old one (named `path`), or the old
    // one rewritten in place.
    using WhileFlushing = std::function<void(const FileHandle& file, const std::string& path)>;
    // Flushes to disk and puts the new bytes in the old file's place.
    // `whileFlushing`, when given, runs on the calling thread once every byte
    // is handed to the system, while the disk takes them where it can (on this
    // system, beside a new file's flush); whatever it raises, or a failed
    // flush, fails the commit.
    void Commit(const WhileFlushing& whileFlushing = {});

    const std::string& path() const { return m_fullPath; }

private:
    void Flush();
    // Hands the bytes to the system.
    void WriteOut(std::uint64_t at, std::span<const std::uint8_t> bytes);
    void CreateNewFile(std::span<const std::uint8_t> firstBytes);
    void StartInPlace(bool created);
    void CommitInPlace();
    void CommitByRename(const WhileFlushing& whileFlushing);
    [[noreturn]] void Fail(int error);
    [[noreturn]] void Fail(const FileError& error);
    // Raises unless the target is still the file that was locked.
    void CheckUnchanged();

    struct Old;  // the file replaced, when there is one
    struct WriteBehind;
    // Stopped before the file is flushed, closed or removed.
    void StopWriteBehind();

    FileLock& m_lock;
    std::string m_fullPath;  // for messages
    std::string m_target;    // the file replaced: a link's target, not the link
    bool m_replacing = false;
    std::unique_ptr<Old> m_old;
    std::unique_ptr<InPlaceWrite> m_inPlace;
    std::string m_temp;
    FileHandle m_file;
    std::uint64_t m_position = 0;
    std::uint64_t m_end = 0;  // the end of the bytes written
    std::uint64_t m_expected = 0;
    std::uint64_t m_roomTaken = 0;  // of m_expected
    // Written bytes not yet handed to the system, and where they go.
    static constexpr std::size_t kGather = 1 << 20;
    std::vector<std::uint8_t> m_pending;
    std::uint64_t m_pendingAt = 0;
    std::unique_ptr<WriteBehind> m_writeBehind;
};

} // namespace quenbrook
