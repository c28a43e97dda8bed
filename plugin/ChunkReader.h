#pragma once

#include "InputFile.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

// Reads a file in chunks into buffers taken in turn, each chunk placed
// after `headroom` free bytes where the caller can put what it kept of the
// chunk before. For a large file a second thread reads one chunk ahead, so
// that copying bytes from the system overlaps with the work on them.
class ChunkReader
{
public:
    ChunkReader(InputFile& file, std::size_t headroom, std::size_t chunk, bool readAhead);
    ~ChunkReader();
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    struct Chunk
    {
        std::uint8_t* buffer;  // the headroom, then the chunk's bytes
        std::size_t size;      // below the chunk size only for the file's last chunk
    };
    // The next chunk; rethrows a failure of the read. The chunk before it stays
    // as it was until DonePrevious().
    Chunk Next();
    // The caller has taken what it needs of the chunk before the last one returned.
    void DonePrevious();

private:
    struct Slot
    {
        std::unique_ptr<std::uint8_t[]> buffer;
        std::size_t size = 0;
        std::exception_ptr failure;
        bool full = false;
    };

    void Fill(Slot& slot);
    void ReadAhead();

    InputFile& m_file;
    const std::size_t m_headroom;
    const std::size_t m_chunk;
    // Enough that the reader rarely waits for the scan to give a buffer back.
    static constexpr std::size_t kSlots = 4;
    Slot m_slots[kSlots];
    std::size_t m_next = 0;  // the chunk Next() returns
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::thread m_thread;
};
