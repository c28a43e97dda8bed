#pragma once

#include "LeveledListArray.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct ChunkedReading
{
    // Bytes read at a time, at least kLargestSmallRecord; by default 1 MiB with
    // worker threads and 128 KiB without, which stays in the cache.
    std::optional<std::size_t> chunkBytes;
    // Worker threads; 0 reads every chunk on the calling thread when it is
    // due, so nothing is read ahead. By default as many as the files'
    // sizes make worthwhile, within what the machine has.
    std::optional<unsigned> threads;
};

// Reads the lists of plugin files, one after another in the order given, a
// chunk at a time. Worker threads may read the coming chunks ahead into a
// bounded ring of buffers and find in them the bytes that can start a record,
// so that the one scan, in order, on the calling thread looks at those only.
// What each file yields is exactly what scanning its bytes whole yields.
//
// A file is opened and locked for reading (see InputFile) when its first bytes
// are read, so possibly long before its turn; a file that cannot be read
// raises its FileError only at its turn, from ReadNext. After an error nothing
// more is read.
class ChunkedReader
{
public:
    using Settings = ChunkedReading;

    explicit ChunkedReader(std::vector<std::string> paths, Settings settings = {});
    ~ChunkedReader();
    ChunkedReader(const ChunkedReader&) = delete;
    ChunkedReader& operator=(const ChunkedReader&) = delete;

    // Appends the lists of the next file to `lists`; raises its FileError.
    void ReadNext(CLeveledListArray& lists);

    unsigned threads() const { return static_cast<unsigned>(m_workers.size()); }

    struct Shared;

private:
    std::unique_ptr<Shared> m_shared;
    std::vector<std::jthread> m_workers;
};
