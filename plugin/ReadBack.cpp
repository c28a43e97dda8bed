#include "plugin/ReadBack.h"

#include "platform/FileError.h"
#include "platform/InputFile.h"
#include "platform/Processors.h"
#include "plugin/ChunkedReader.h"
#include "plugin/Format.h"
#include "plugin/ListRecord.h"
#include "plugin/WorkerThreads.h"
#include "plugin/Writer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace quenbrook {

namespace {

// Whether reading a list from `data`, a record's data of the list's kind,
// gives `list`, marks aside: the data is byte for byte what writing the list
// makes, and the list holds nothing that reading its record changes (a NUL
// within a text, marks other than 0 and 1, "each item" on a creature list).
bool Canonical(const CLeveledList& list)
{
    const std::string_view text = list.m_entries.Text();
    return (list.m_bAllLevels == 0 || list.m_bAllLevels == 1) &&
           (list.m_bEachItem == 0 || (list.m_bEachItem == 1 && !list.m_bCreature)) &&
           list.m_strName.find('\0') == std::string::npos && std::memchr(text.data(), 0, text.size()) == nullptr;
}

bool ReadsAs(std::span<const std::uint8_t> data, const CLeveledList& list, std::vector<std::uint8_t>& record)
{
    if (!Canonical(list) || data.size() + Format::kRecordHeaderSize != ListRecordSize(list))
        return false;
    record.clear();
    AppendListRecord(list, record);
    return std::memcmp(record.data() + Format::kRecordHeaderSize, data.data(), data.size()) == 0;
}

// Lists looked at in one go by one thread.
constexpr std::size_t kPart = 2048;
// Bytes compared in one go.
constexpr std::size_t kPiece = 256 << 10;

// Runs `work` on every part of `count` lists, [begin, end), side by side on
// the processors this process may use.
void InParts(std::size_t count, const std::function<void(std::size_t begin, std::size_t end)>& work)
{
    std::atomic<std::size_t> next{0};
    auto take = [&] {
        for (std::size_t begin; (begin = next.fetch_add(kPart)) < count;)
            work(begin, std::min(count, begin + kPart));
    };
    const auto helpers = static_cast<unsigned>(std::min<std::size_t>(UsableProcessors() - 1, count / kPart));
    const std::vector<std::jthread> helping = StartWorkers(helpers, take);
    take();
}

// Whether the file is byte for byte the header and the records that writing
// `written` makes, every list such that reading its record gives it back:
// then reading the file gives each list of `written` at its place, and
// nothing else. Any doubt, an error reading included, is a no: the file is
// then read record by record.
bool HoldsExactly(const CLeveledListArray& written, const InputFile& file)
{
    const auto count = static_cast<std::size_t>(written.GetCount());
    const std::size_t parts = (count + kPart - 1) / kPart;
    const std::vector<std::uint8_t> header = HeaderRecord(static_cast<std::uint32_t>(count));
    std::vector<std::uint64_t> partSize(parts, 0);
    std::atomic<bool> same{true};
    InParts(count, [&](std::size_t begin, std::size_t end) {
        std::uint64_t size = 0;
        for (std::size_t i = begin; i < end && same; ++i) {
            const CLeveledList& list = *written.GetAt(static_cast<std::int32_t>(i));
            if (!Canonical(list))
                same = false;
            size += ListRecordSize(list);
        }
        partSize[begin / kPart] = size;
    });
    std::vector<std::uint64_t> partStart(parts, header.size());
    for (std::size_t p = 1; p < parts; ++p)
        partStart[p] = partStart[p - 1] + partSize[p - 1];
    const std::uint64_t total = parts ? partStart.back() + partSize.back() : header.size();
    if (!same || total != file.size())
        return false;
    try {
        std::vector<std::uint8_t> onDisk(header.size());
        file.ReadAt(0, onDisk, onDisk.size() == file.size());
        if (onDisk != header)
            return false;
    } catch (const FileError&) {
        return false;
    }
    InParts(count, [&](std::size_t begin, std::size_t end) {
        std::vector<std::uint8_t> records;
        std::vector<std::uint8_t> onDisk;
        std::uint64_t at = partStart[begin / kPart];
        try {
            for (std::size_t i = begin; i < end && same;) {
                // A piece at a time, so that both copies stay in the cache.
                records.clear();
                for (; i < end && records.size() < kPiece; ++i)
                    AppendListRecord(*written.GetAt(static_cast<std::int32_t>(i)), records);
                onDisk.resize(records.size());
                file.ReadAt(at, onDisk, at + onDisk.size() == file.size());
                if (onDisk != records)
                    same = false;
                at += records.size();
            }
        } catch (const FileError&) {
            same = false;
        }
    });
    return same;
}

} // namespace

WrittenFileLists::WrittenFileLists(const CLeveledListArray& written, InputFile file)
{
    if (HoldsExactly(written, file)) {
        m_read.resize(static_cast<std::size_t>(written.GetCount()));
        return;
    }
    std::vector<std::uint8_t> record;  // room kept from one record to the next
    const auto count = static_cast<std::size_t>(written.GetCount());
    ChunkedReader reader(std::move(file));
    reader.Read([&](std::span<const std::uint8_t> data, bool creature) {
        const std::size_t next = m_read.size();
        const CLeveledList* mine = next < count ? written.GetAt(static_cast<std::int32_t>(next)) : nullptr;
        if (mine && mine->m_bCreature == (creature ? 1 : 0) && ReadsAs(data, *mine, record))
            m_read.emplace_back();
        else if (auto read = ParseListRecord(data, creature))
            m_read.push_back(std::move(read));
    });
}

CLeveledListArray WrittenFileLists::Take(CLeveledListArray written) &&
{
    std::vector<std::unique_ptr<CLeveledList>> mine = std::move(written).TakeLists();
    // As a read makes them; a walk through every entry of a large master.
    InParts(m_read.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            if (!m_read[i])
                for (auto entry : mine[i]->m_entries)
                    entry.m_bAdded = 0;
    });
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
