#pragma once

#include "lists/LeveledListArray.h"
#include "platform/InputFile.h"
#include "plugin/ListScan.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace quenbrook {

struct ChunkedReading
{
    // Bytes read at a time, at least kLargestSmallRecord; by default 1 MiB with
    // worker threads (256 KiB for a file of less than 32 MiB) and 128 KiB
    // without, which stays in the cache.
    std::optional<std::size_t> chunkBytes;
    // Worker threads besides the calling thread, which reads chunks too
    // whenever the one due is not ready; 0 reads every chunk on the calling
    // thread when it is due, so nothing is read ahead. By default as many as
    // the file's size makes worthwhile (see HelperCount).
    std::optional<unsigned> threads;
};

// Reads the lists of one open plugin file a chunk at a time. Worker threads,
// started at once, and the calling thread while it waits, read the coming
// chunks ahead into a bounded ring of buffers and find in them the bytes that
// can start a record, so that the one scan, in order, on the calling thread
// looks at those only; reading into lists, they also parse the list records
// that lie wholly in their chunks, and the scan takes those it reaches. What
// the file yields is exactly what scanning its bytes whole yields.
class ChunkedReader
{
public:
    using Settings = ChunkedReading;

    explicit ChunkedReader(InputFile file, Settings settings = {});
    ~ChunkedReader();
    ChunkedReader(const ChunkedReader&) = delete;
    ChunkedReader& operator=(const ChunkedReader&) = delete;

    // Appends the file's lists to `lists`, once, and gives how many entries
    // they hold in all; raises the file's FileError.
    std::size_t Read(CLeveledListArray& lists);
    // Tells `found` of every list record of the file instead.
    void Read(const ListFound& found);

    unsigned threads() const { return static_cast<unsigned>(m_workers.size()); }

    struct Shared;

private:
    std::unique_ptr<Shared> m_shared;
    std::vector<std::jthread> m_workers;
};

} // namespace quenbrook
