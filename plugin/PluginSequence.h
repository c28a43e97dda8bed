#pragma once

#include "lists/LeveledListArray.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quenbrook {

class FileLock;

struct ReadAheadSettings
{
    // Worker threads, each reading whole files, besides the calling thread,
    // which reads the coming files too while the one in turn is not ready; 0
    // reads every file on the calling thread at its turn, so nothing is read
    // ahead. By default as many as the files' sizes make worthwhile (see
    // HelperCount).
    std::optional<unsigned> threads;
    // How many files past the one in turn may be read and held: enough that a
    // long file in turn does not hold up the short ones after it.
    std::size_t filesAhead = 4096;
    // How much they may hold, in entries, a list counting as two (about 50 MB).
    // The file in turn is read whatever the others hold.
    std::size_t mostHeld = std::size_t{1} << 20;
};

// The lists of plugin files in the order given, while worker threads (and the
// calling thread, while it waits) read the coming files ahead, each file on
// one thread as ReadPlugin reads it alone.
//
// A file is opened and locked for reading (see InputFile) when it is read, so
// possibly before its turn; a file that cannot be read raises its FileError
// only at its turn, from ReadNext. Once a file has failed, no file after the
// ones already begun is read until the caller, at the failed file's turn,
// skips it; without that, nothing more is read. The file that `held`, a lock
// of the caller's, holds is read under that lock.
class PluginSequenceReader
{
public:
    using Settings = ReadAheadSettings;

    explicit PluginSequenceReader(std::vector<std::string> paths, Settings settings = {},
                                  const FileLock* held = nullptr);
    ~PluginSequenceReader();
    PluginSequenceReader(const PluginSequenceReader&) = delete;
    PluginSequenceReader& operator=(const PluginSequenceReader&) = delete;

    // The lists of the next file; raises its FileError.
    CLeveledListArray ReadNext();
    // The lists ReadNext returned last, done with: freed by the thread that
    // read them once it is done with the file it reads, or here when it reads
    // none. Memory is best freed by the thread that took it: a free from
    // another thread waits for the lock of that thread's heap while the
    // thread allocates.
    void GiveBack(CLeveledListArray spent);
    // After ReadNext raised a file's error: passes over that file, and the
    // reading goes on with the next.
    void SkipFailed();
    // Whether the next file is read ahead already, without an error: then the
    // file taken last is not the last one read.
    bool NextReadWell() const;

    unsigned threads() const { return static_cast<unsigned>(m_workers.size()); }

    struct Shared;

private:
    std::unique_ptr<Shared> m_shared;
    std::vector<std::jthread> m_workers;
};

} // namespace quenbrook
