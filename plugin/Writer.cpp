#include "plugin/Writer.h"

#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/SaveFile.h"
#include "plugin/Format.h"
#include "plugin/ListPrefetch.h"
#include "plugin/LittleEndian.h"
#include "plugin/RecordBlocks.h"
#include "plugin/WorkerThreads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrook {

namespace {

// Puts a record's fields one after another into memory sized for it beforehand.
class RecordBytes
{
public:
    // `at` must have room for everything that will be put there, as no method knows where the
    // memory ends; each one leaves m_at just past what it wrote.
    explicit RecordBytes(std::uint8_t* at) : m_at(at) {}

    void Tag(Format::Tag tag) { Bytes(tag.data(), tag.size()); }
    void U8(std::uint8_t value) { *m_at++ = value; }
    void U16(std::uint16_t value) { Number(value, 2); }
    void U32(std::uint32_t value) { Number(value, 4); }
    void U64(std::uint64_t value) { Number(value, 8); }
    void Bytes(const void* data, std::size_t size)
    {
        std::memcpy(m_at, data, size);
        m_at += size;
    }
    void Zeros(std::size_t count)
    {
        std::memset(m_at, 0, count);
        m_at += count;
    }
    void Text(std::string_view text)  // with its NUL
    {
        Short(text.data(), text.size());
        U8(0);
    }
    // Ids are short and there are millions: one of 8 to 32 bytes goes in two
    // moves of a fixed size, overlapping where it is shorter, with no call.
    void Short(const char* data, std::size_t size)
    {
        if (size >= 8 && size <= 16) {
            std::memcpy(m_at, data, 8);
            std::memcpy(m_at + size - 8, data + size - 8, 8);
        } else if (size > 16 && size <= 32) {
            std::memcpy(m_at, data, 16);
            std::memcpy(m_at + size - 16, data + size - 16, 16);
        } else {
            std::memcpy(m_at, data, size);
        }
        m_at += size;
    }
    std::uint8_t* at() const { return m_at; }

    void Subrecord(Format::Tag tag, std::size_t size)
    {
        Tag(tag);
        U32(static_cast<std::uint32_t>(size));
    }
    void RecordHeader(Format::Tag tag, std::uint64_t dataSize)
    {
        Tag(tag);
        U32(static_cast<std::uint32_t>(dataSize));
        Zeros(Format::kRecordHeaderSize - tag.size() - 4);
    }

private:
    void Number(std::uint64_t value, std::size_t width)
    {
        LittleEndian::Put(m_at, value, width);
        m_at += width;
    }

    std::uint8_t* m_at;
};

bool InRange(std::int64_t value, std::int64_t most)
{
    return value >= 0 && value <= most;
}

// The bytes that follow an entry's id: its NUL, then the level's subrecord
// header; the level itself goes after them.
constexpr std::size_t kAfterId = 1 + Format::kSubrecordHeaderSize;
constexpr std::array<std::uint8_t, kAfterId> AfterIdBytes()
{
    std::array<std::uint8_t, kAfterId> bytes{};
    for (std::size_t i = 0; i < Format::kLevel.size(); ++i)
        bytes[1 + i] = static_cast<std::uint8_t>(Format::kLevel[i]);
    bytes[1 + Format::kSubrecordSizeOffset] = Format::kLevelSize;
    return bytes;
}
constexpr std::array<std::uint8_t, kAfterId> kAfterIdBytes = AfterIdBytes();

// Every entry's two subrecords, from `at`. Millions are written, and most
// ids are 8 to 32 bytes long, of lengths that a branch on them guesses
// wrong: such an id goes in by the same two moves of 16 bytes, from its
// start and up to its end. They read the list's text around a shorter id,
// so the id must lie that far inside it; they write over its header and
// over the bytes after it, which are put after them. It notes on the way,
// without a branch, whether every level fits its record and whether any
// entry carries a mark.
void PutEntries(const LeveledEntries& entries, Format::Tag idTag, std::uint8_t* at, EntriesSeen& seen)
{
    using namespace Format;
    const std::string_view text = entries.Text();
    constexpr std::size_t kMove = 16;
    // Reaching no further back than the header, no further on than the bytes after it.
    constexpr std::size_t kShortest = kMove - kSubrecordHeaderSize;
    static_assert(kMove - kShortest <= kAfterId);
    bool fit = true;
    bool marked = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto entry = entries[i];
        fit &= InRange(entry.m_nLevel, kMaxLevel);
        marked |= entry.m_bAdded != 0;
        const std::string_view id = entry.m_strId;
        const auto offset = static_cast<std::size_t>(id.data() - text.data());
        std::uint8_t* const idAt = at + kSubrecordHeaderSize;
        if (id.size() >= kShortest && id.size() <= 2 * kMove && offset + id.size() >= kMove &&
            offset + kMove <= text.size()) {
            std::memcpy(idAt + id.size() - kMove, id.data() + id.size() - kMove, kMove);
            RecordBytes(at).Subrecord(idTag, id.size() + 1);
            std::memcpy(idAt, id.data(), kMove);
        } else {
            RecordBytes r(at);
            r.Subrecord(idTag, id.size() + 1);
            r.Short(id.data(), id.size());
        }
        std::uint8_t* const after = idAt + id.size();
        std::memcpy(after, kAfterIdBytes.data(), kAfterId);
        LittleEndian::Put(after + kAfterId, static_cast<std::uint16_t>(entry.m_nLevel));
        at = after + kAfterId + kLevelSize;
    }
    seen = {fit, marked};
}

// The two kinds use the bits differently: a creature list's all-levels mark goes into the bit that
// means each item on an item list, and its own m_bEachItem is dropped. A nonzero mark sets its bit
// whatever its value, so 2 is written as 1 would be.
std::uint32_t FlagByte(const CLeveledList& list)
{
    if (list.m_bCreature)
        return list.m_bAllLevels ? Format::kFlagEachItem : 0;
    return (list.m_bEachItem ? Format::kFlagEachItem : 0) | (list.m_bAllLevels ? Format::kFlagAllLevels : 0);
}

} // namespace

std::uint64_t ListRecordSize(const CLeveledList& list)
{
    using namespace Format;
    const std::uint64_t entries = list.m_entries.size();
    // Must follow AppendListRecord field for field. Text() counts the ids without their NULs, so
    // each entry adds 1 for its own, as the name does: the ids "rat" and "wolf" give 7 from Text()
    // and 2 from the entries.
    return kRecordHeaderSize + kNameText + list.m_strName.size() + 1 + kEntriesAfterName +
           entries * (kEntryIdText + 1 + kEntryAfterId) + list.m_entries.Text().size();
}

bool StorableButForLevels(const CLeveledList& list, std::uint64_t size)
{
    return InRange(list.m_nChanceNone, Format::kMaxChanceNone) && size <= Format::kMaxRecordSize;
}

bool LevelsFit(const LeveledEntries& entries)
{
    // Without a branch per entry: every list of every write is walked.
    bool fit = true;
    for (std::size_t i = 0; i < entries.size(); ++i)
        fit &= InRange(entries.Level(i), Format::kMaxLevel);
    return fit;
}

namespace {

// The list of a record of `size` bytes.
bool Storable(const CLeveledList& list, std::uint64_t size)
{
    return StorableButForLevels(list, size) && LevelsFit(list.m_entries);
}

} // namespace

std::string WhyNotStorable(const CLeveledList& list)
{
    // The message is made only for a list that fails.
    const auto& entries = list.m_entries;
    const std::uint64_t size = ListRecordSize(list);
    if (Storable(list, size))
        return {};

    const std::string name = "the list \"" + list.m_strName + "\"";
    if (!InRange(list.m_nChanceNone, Format::kMaxChanceNone))
        return name + " has a chance none of " + std::to_string(list.m_nChanceNone) + ", outside 0..255";
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!InRange(entries.Level(i), Format::kMaxLevel))
            return name + " has an entry \"" + std::string(entries.Id(i)) + "\" of level " +
                   std::to_string(entries.Level(i)) + ", outside 0..65535";
    return name + " needs a record of " + std::to_string(size) + " bytes, more than " +
           std::to_string(Format::kMaxRecordSize) + " (4 GiB of data)";
}

// The fields must add up to kHeaderRecordSize, since the buffer is made at that size and the data
// size in the record's header is taken from it. The master name goes in as it is, without an added
// NUL, unlike a list's texts.
std::vector<std::uint8_t> HeaderRecord(std::uint32_t recordCount)
{
    using namespace Format;
    std::vector<std::uint8_t> bytes(kHeaderRecordSize);
    RecordBytes r(bytes.data());
    r.RecordHeader(kHeaderRecord, kHeaderRecordSize - kRecordHeaderSize);
    r.Subrecord(kHeaderData, kHeaderDataSize);
    r.Bytes(kVersion, sizeof kVersion);
    r.U32(kFileTypePlugin);
    r.Zeros(kAuthorSize + kDescriptionSize);
    r.U32(recordCount);
    r.Subrecord(kMaster, kMasterName.size());
    r.Bytes(kMasterName.data(), kMasterName.size());
    r.Subrecord(kMasterSize, sizeof kMasterFileSize);
    r.U64(kMasterFileSize);
    return bytes;
}

void AppendListRecord(const CLeveledList& list, std::vector<std::uint8_t>& out)
{
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(ListRecordSize(list)));
    PutListRecord(list, out.data() + start);
}

std::uint8_t* PutListRecord(const CLeveledList& list, std::uint8_t* at)
{
    EntriesSeen seen;
    return PutListRecord(list, at, seen);
}

std::uint8_t* PutListRecord(const CLeveledList& list, std::uint8_t* at, EntriesSeen& seen)
{
    using namespace Format;
    const std::uint64_t size = ListRecordSize(list);
    RecordBytes r(at);
    r.RecordHeader(list.m_bCreature ? kLevc : kLevi, size - kRecordHeaderSize);
    r.Subrecord(kName, list.m_strName.size() + 1);
    r.Text(list.m_strName);
    r.Subrecord(kListFlags, kFlagsSize);
    r.U32(FlagByte(list));
    r.Subrecord(kChanceNone, kChanceNoneSize);
    r.U8(static_cast<std::uint8_t>(list.m_nChanceNone));
    r.Subrecord(kCount, kCountSize);
    r.U32(static_cast<std::uint32_t>(list.m_entries.size()));
    PutEntries(list.m_entries, list.m_bCreature ? kCreatureId : kItemId, r.at(), seen);
    return at + size;
}

bool ReadGivesBack(const CLeveledList& list)
{
    const std::string_view text = list.m_entries.Text();
    return (list.m_bAllLevels == 0 || list.m_bAllLevels == 1) &&
           (list.m_bEachItem == 0 || (list.m_bEachItem == 1 && !list.m_bCreature)) &&
           list.m_strName.find('\0') == std::string::npos && std::memchr(text.data(), 0, text.size()) == nullptr;
}

std::vector<std::uint8_t> ListRecord(const CLeveledList& list)
{
    std::vector<std::uint8_t> bytes;
    AppendListRecord(list, bytes);
    return bytes;
}

} // namespace quenbrook

using namespace quenbrook;

std::uint64_t WriteRecord(const CLeveledList& list, SaveFile& file, std::uint64_t position)
{
    std::vector<std::uint8_t> record = ListRecord(list);
    file.Seek(position);
    file.Write(record.data(), record.size());
    return position + record.size();
}

void WriteLists(const CLeveledListArray& lists, SaveFile& file, std::uint64_t start)
{
    // Records are built in blocks that stay in the cache, not in a buffer of
    // their own each, side by side, each written at its place by its builder.
    RecordPlaces places = PlaceRecords(lists);
    BuildRecordBlocksUnordered(lists, places, {}, [&](std::uint64_t at, std::span<const std::uint8_t> block) {
        file.Seek(start + at);
        file.Write(block.data(), block.size());
    });
}

namespace {

// Lists looked at in one go by one thread.
constexpr std::size_t kCheckPart = 4096;

// Raises FileError naming the first list that cannot be stored, if any. A
// large master is looked at in parts side by side; the error names the first
// list that fails, as one pass would.
void CheckStorable(const CLeveledListArray& lists, const std::string& fullPath)
{
    const auto count = static_cast<std::size_t>(lists.GetCount());
    std::atomic<std::size_t> firstFailing{count};
    InParts(count, kCheckPart, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end && i < firstFailing; ++i) {
            PrefetchAhead(lists, i, end, ListParts::Levels);
            const CLeveledList& list = *lists.GetAt(static_cast<std::int32_t>(i));
            if (Storable(list, ListRecordSize(list)))
                continue;
            std::size_t first = firstFailing;
            while (i < first && !firstFailing.compare_exchange_weak(first, i)) {
            }
            break;
        }
    });
    if (firstFailing < count)
        throw FileError(FileError::Cause::CannotStore, fullPath,
                        WhyNotStorable(*lists.GetAt(static_cast<std::int32_t>(firstFailing.load()))));
}

// The lists are looked at as their records are built, not in a walk of their
// own before: the builders refuse a list that cannot be stored, and `places`
// gets where each record went (with `digests`, and the digest of each block).
void WriteMaster(FileLock& master, const CLeveledListArray& lists, RecordPlaces& places,
                 const SaveFile::WhileFlushing& whileFlushing = {}, bool digests = false)
{
    // A master rewritten in place is not touched before every list is known to fit.
    SaveFile file(master, [&] { CheckStorable(lists, master.path()); });
    RecordBlocking how;
    how.refuseUnstorable = true;
    how.digests = digests;
    std::vector<std::uint8_t> header = HeaderRecord(static_cast<std::uint32_t>(lists.GetCount()));
    file.Write(header.data(), header.size());
    // Each block is written by the thread that built it, while it is in that
    // processor's cache: a hand-over to a writing thread costs more than the
    // wait for the file, which takes one write at a time.
    BuildRecordBlocksPlacing(lists, places, how, [&](std::uint64_t at, std::span<const std::uint8_t> block) {
        // Room on disk is taken as the records' places become known.
        file.Expect(header.size() + at + block.size());
        file.Seek(header.size() + at);
        file.Write(block.data(), block.size());
    });
    file.Commit(whileFlushing);
}

// Runs `write`, whose builders refuse a list that cannot be stored: whatever
// fails, such a list is the error told, the first of them, as if every list
// had been looked at before anything else was done.
template <typename Write>
void CheckedWhereItFails(const CLeveledListArray& lists, const std::string& fullPath, const Write& write)
{
    try {
        write();
    } catch (...) {
        CheckStorable(lists, fullPath);
        throw;
    }
}

} // namespace

void WritePluginFile(const std::string& path, const CLeveledListArray& lists)
{
    CheckedWhereItFails(lists, FullPath(path), [&] {
        FileLock master(path, FileLock::Missing::Allow);
        RecordPlaces places;
        WriteMaster(master, lists, places);
    });
}

void WritePluginFile(FileLock& master, const CLeveledListArray& lists, const SaveFile::WhileFlushing& whileFlushing)
{
    WritePluginFile(master, lists, whileFlushing, nullptr);
}

void WritePluginFile(FileLock& master, const CLeveledListArray& lists, const SaveFile::WhileFlushing& whileFlushing,
                     RecordPlaces* written)
{
    CheckedWhereItFails(lists, master.path(), [&] {
        RecordPlaces places;
        if (!written) {
            WriteMaster(master, lists, places, whileFlushing);
            return;
        }
        WriteMaster(
            master, lists, places,
            [&](const FileHandle& file, const std::string& path) {
                *written = std::move(places);
                if (whileFlushing)
                    whileFlushing(file, path);
            },
            true);
    });
}
