#include "plugin/ReadBack.h"

#include "platform/FileError.h"
#include "platform/InputFile.h"
#include "plugin/BytesDigest.h"
#include "plugin/ChunkedReader.h"
#include "plugin/Format.h"
#include "plugin/ListPrefetch.h"
#include "plugin/ListRecord.h"
#include "plugin/RecordBlocks.h"
#include "plugin/WorkerThreads.h"
#include "plugin/Writer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

namespace quenbrook {

namespace {

// Whether reading a list from `data`, a record's data of the list's kind,
// gives `list`, marks aside: the data is byte for byte what writing the list
// makes, `size` bytes with its header, and reading it changes nothing.
bool ReadsAs(std::span<const std::uint8_t> data, const CLeveledList& list, std::uint64_t size, bool readGivesBack,
             std::vector<std::uint8_t>& record)
{
    if (!readGivesBack || data.size() + Format::kRecordHeaderSize != size)
        return false;
    record.clear();
    AppendListRecord(list, record);
    return std::memcmp(record.data() + Format::kRecordHeaderSize, data.data(), data.size()) == 0;
}

// Lists looked at in one go by one thread.
constexpr std::size_t kPart = 2048;
// Bytes compared in one go.
constexpr std::size_t kPiece = 256 << 10;

// Whether the records' bytes in the file, after `header`, are those whose
// digests the write took, block by block: read a piece at a time, each
// piece taken into the digest while it is in the cache.
bool MatchesDigests(const RecordPlaces& places, std::size_t header, const InputFile& file)
{
    std::vector<BlockDigest> blocks = places.digests;
    std::sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    std::uint64_t next = 0;
    for (const BlockDigest& block : blocks) {
        if (block.at != next)
            return false;
        next += block.size;
    }
    if (next != places.starts.back())
        return false;
    std::atomic<bool> same{true};
    InParts(blocks.size(), 1, [&](std::size_t begin, std::size_t end) {
        std::vector<std::uint8_t> onDisk;
        try {
            for (std::size_t b = begin; b < end && same; ++b) {
                DigestOfPieces digest;
                const std::uint64_t blockEnd = header + blocks[b].at + blocks[b].size;
                for (std::uint64_t at = header + blocks[b].at; at < blockEnd;) {
                    onDisk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, blockEnd - at)));
                    file.ReadAt(at, onDisk, at + onDisk.size() == file.size());
                    digest.Add(onDisk);
                    at += onDisk.size();
                }
                if (digest.Digest() != blocks[b].digest)
                    same = false;
            }
        } catch (const FileError&) {
            same = false;
        }
    });
    return same;
}

// Whether the records' bytes in the file, after `header`, are those that
// writing `written` makes, placed as `places` says: built again, a piece at
// a time, and compared.
bool MatchesRebuilt(const CLeveledListArray& written, const RecordPlaces& places, std::size_t header,
                    const InputFile& file)
{
    const auto count = static_cast<std::size_t>(written.GetCount());
    std::atomic<bool> same{true};
    InParts(count, kPart, [&](std::size_t begin, std::size_t end) {
        std::vector<std::uint8_t> records;
        std::vector<std::uint8_t> onDisk;
        try {
            for (std::size_t i = begin; i < end && same;) {
                // A piece at a time, so that both copies stay in the cache.
                const std::size_t first = i;
                while (i < end && places.starts[i + 1] - places.starts[first] < kPiece)
                    ++i;
                i = std::max(i, first + 1);
                const std::uint64_t at = header + places.starts[first];
                const auto size = static_cast<std::size_t>(places.starts[i] - places.starts[first]);
                records.resize(size);
                std::uint8_t* into = records.data();
                for (std::size_t l = first; l < i; ++l) {
                    PrefetchAhead(written, l, end, ListParts::LevelsAndIds);
                    into = PutListRecord(*written.GetAt(static_cast<std::int32_t>(l)), into);
                }
                onDisk.resize(size);
                file.ReadAt(at, onDisk, at + size == file.size());
                if (onDisk != records)
                    same = false;
            }
        } catch (const FileError&) {
            same = false;
        }
    });
    return same;
}

// Whether the file is byte for byte the header and the records that writing
// `written` made, placed as `places` says, every list such that reading its
// record gives it back: then reading the file gives each list of `written` at
// its place, and nothing else. The records are checked against the digests
// the write took, where it took them, else against the records built again.
// Any doubt, an error reading included, is a no: the file is then read record
// by record.
bool HoldsExactly(const CLeveledListArray& written, const RecordPlaces& places, const InputFile& file)
{
    const auto count = static_cast<std::size_t>(written.GetCount());
    const std::vector<std::uint8_t> header = HeaderRecord(static_cast<std::uint32_t>(count));
    if (places.readBack.size() != count ||
        std::find(places.readBack.begin(), places.readBack.end(), 0) != places.readBack.end() ||
        header.size() + places.starts.back() != file.size())
        return false;
    try {
        std::vector<std::uint8_t> onDisk(header.size());
        file.ReadAt(0, onDisk, onDisk.size() == file.size());
        if (onDisk != header)
            return false;
    } catch (const FileError&) {
        return false;
    }
    return places.digests.empty() ? MatchesRebuilt(written, places, header.size(), file)
                                  : MatchesDigests(places, header.size(), file);
}

// As writing the lists places them, with what reading each gives.
RecordPlaces Placed(const CLeveledListArray& lists)
{
    RecordPlaces places = PlaceRecords(lists);
    for (std::int32_t i = 0; i < lists.GetCount(); ++i) {
        places.readBack.push_back(ReadGivesBack(*lists.GetAt(i)) ? 1 : 0);
        places.marked.push_back(HasMarks(*lists.GetAt(i)) ? 1 : 0);
    }
    return places;
}

} // namespace

WrittenFileLists::WrittenFileLists(const CLeveledListArray& written, InputFile file)
    : WrittenFileLists(written, std::move(file), Placed(written))
{
}

WrittenFileLists::WrittenFileLists(const CLeveledListArray& written, InputFile file, const RecordPlaces& places)
{
    m_marked = places.marked;
    if (HoldsExactly(written, places, file)) {
        m_allWritten = true;
        return;
    }
    std::vector<std::uint8_t> record;  // room kept from one record to the next
    const auto count = static_cast<std::size_t>(written.GetCount());
    ChunkedReader reader(std::move(file));
    reader.Read([&](std::span<const std::uint8_t> data, bool creature) {
        const std::size_t next = m_read.size();
        const CLeveledList* mine = next < count ? written.GetAt(static_cast<std::int32_t>(next)) : nullptr;
        if (mine && mine->m_bCreature == (creature ? 1 : 0) &&
            ReadsAs(data, *mine, places.starts[next + 1] - places.starts[next], places.readBack[next] != 0, record))
            m_read.emplace_back();
        else if (auto read = ParseListRecord(data, creature))
            m_read.push_back(std::move(read));
    });
}

CLeveledListArray WrittenFileLists::Take(CLeveledListArray written) &&
{
    // As a read makes them: the lists that have marks only, which a large
    // master of mostly new lists has few of.
    const std::size_t count = m_allWritten ? static_cast<std::size_t>(written.GetCount()) : m_read.size();
    InParts(count, kPart, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            if ((m_allWritten || !m_read[i]) && m_marked[i])
                for (auto entry : written.GetAt(static_cast<std::int32_t>(i))->m_entries)
                    entry.m_bAdded = 0;
    });
    // Every list the file holds is `written`'s own, at its place: the array
    // goes back whole, its index with it.
    if (m_allWritten ||
        (m_read.size() == static_cast<std::size_t>(written.GetCount()) &&
         std::none_of(m_read.begin(), m_read.end(), [](const auto& read) { return read != nullptr; })))
        return written;
    std::vector<std::unique_ptr<CLeveledList>> mine = std::move(written).TakeLists();
    CLeveledListArray lists;
    for (std::size_t i = 0; i < m_read.size(); ++i)
        lists.Add(std::move(m_read[i] ? m_read[i] : mine[i]));
    return lists;
}

CLeveledListArray ReadBack(CLeveledListArray written, InputFile file)
{
    WrittenFileLists read(written, std::move(file));
    return std::move(read).Take(std::move(written));
}

} // namespace quenbrook
