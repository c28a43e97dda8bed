#include "ChunkReader.h"

ChunkReader::ChunkReader(InputFile& file, std::size_t headroom, std::size_t chunk, bool readAhead)
    : m_file(file), m_headroom(headroom), m_chunk(chunk)
{
    if (readAhead)
        m_thread = std::thread([this] { ReadAhead(); });
}

ChunkReader::~ChunkReader()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
}

void ChunkReader::Fill(Slot& slot)
{
    try {
        // Made when first needed (a small file needs one) and not cleared:
        // every byte is written before it is read.
        if (!slot.buffer)
            slot.buffer = std::make_unique_for_overwrite<std::uint8_t[]>(m_headroom + m_chunk);
        slot.size = m_file.Read({slot.buffer.get() + m_headroom, m_chunk});
    } catch (...) {
        slot.size = 0;
        slot.failure = std::current_exception();
    }
}

void ChunkReader::ReadAhead()
{
    for (std::size_t k = 0;; ++k) {
        Slot& slot = m_slots[k % kSlots];
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || !slot.full; });
            if (m_stop)
                return;
        }
        Fill(slot);  // the slot is the reader's alone while it is not full
        const bool last = slot.failure || slot.size < m_chunk;
        {
            std::lock_guard lock(m_mutex);
            slot.full = true;
        }
        m_changed.notify_all();
        if (last)
            return;
    }
}

ChunkReader::Chunk ChunkReader::Next()
{
    Slot& slot = m_slots[m_next % kSlots];
    if (m_thread.joinable()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return slot.full; });
    } else {
        Fill(slot);
    }
    ++m_next;
    if (slot.failure)
        std::rethrow_exception(slot.failure);
    return {slot.buffer.get(), slot.size};
}

void ChunkReader::DonePrevious()
{
    if (!m_thread.joinable() || m_next < 2)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_slots[(m_next - 2) % kSlots].full = false;
    }
    m_changed.notify_all();
}
