#include "plugin/Writer.h"

#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/SaveFile.h"
#include "plugin/Format.h"
#include "plugin/LittleEndian.h"

#include <string>

namespace quenbrook {

namespace {

class RecordBytes
{
public:
    void Tag(Format::Tag tag) { m_bytes.insert(m_bytes.end(), tag.begin(), tag.end()); }
    void U8(std::uint8_t value) { m_bytes.push_back(value); }
    void U16(std::uint16_t value) { Number(value, 2); }
    void U32(std::uint32_t value) { Number(value, 4); }
    void U64(std::uint64_t value) { Number(value, 8); }
    void Bytes(const std::uint8_t* data, std::size_t size) { m_bytes.insert(m_bytes.end(), data, data + size); }
    void Zeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    void Text(const std::string& text)  // with its NUL
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.push_back(0);
    }
    void Subrecord(Format::Tag tag, std::size_t size)
    {
        Tag(tag);
        U32(static_cast<std::uint32_t>(size));
    }
    // Starts a record whose data size is filled in by FinishRecord.
    void BeginRecord(Format::Tag tag)
    {
        Tag(tag);
        Zeros(Format::kRecordHeaderSize - tag.size());
    }
    std::vector<std::uint8_t> FinishRecord()
    {
        LittleEndian::Put(m_bytes.data() + Format::kRecordSizeOffset,
                          static_cast<std::uint32_t>(m_bytes.size() - Format::kRecordHeaderSize));
        return std::move(m_bytes);
    }

private:
    void Number(std::uint64_t value, std::size_t width)
    {
        m_bytes.resize(m_bytes.size() + width);
        LittleEndian::Put(m_bytes.data() + m_bytes.size() - width, value, width);
    }

    std::vector<std::uint8_t> m_bytes;
};

std::uint32_t FlagByte(const CLeveledList& list)
{
    if (list.m_bCreature)
        return list.m_bAllLevels ? Format::kFlagEachItem : 0;
    return (list.m_bEachItem ? Format::kFlagEachItem : 0) | (list.m_bAllLevels ? Format::kFlagAllLevels : 0);
}

std::uint64_t RecordSize(const CLeveledList& list)
{
    using namespace Format;
    std::uint64_t size = kRecordHeaderSize + kNameText + list.m_strName.size() + 1 + kEntriesAfterName;
    for (const LeveledEntry& e : list.m_entries)
        size += kEntryIdText + e.m_strId.size() + 1 + kEntryAfterId;
    return size;
}

} // namespace

std::string WhyNotStorable(const CLeveledList& list)
{
    const std::string name = "the list \"" + list.m_strName + "\"";
    if (list.m_nChanceNone < 0 || list.m_nChanceNone > Format::kMaxChanceNone)
        return name + " has a chance none of " + std::to_string(list.m_nChanceNone) + ", outside 0..255";
    for (const LeveledEntry& e : list.m_entries)
        if (e.m_nLevel < 0 || e.m_nLevel > Format::kMaxLevel)
            return name + " has an entry \"" + e.m_strId + "\" of level " + std::to_string(e.m_nLevel) +
                   ", outside 0..65535";
    if (std::uint64_t size = RecordSize(list); size > Format::kMaxRecordSize)
        return name + " needs a record of " + std::to_string(size) + " bytes, more than " +
               std::to_string(Format::kMaxRecordSize) + " (4 GiB of data)";
    return {};
}

std::vector<std::uint8_t> HeaderRecord(std::uint32_t recordCount)
{
    using namespace Format;
    RecordBytes r;
    r.BeginRecord(kHeaderRecord);
    r.Subrecord(kHeaderData, kHeaderDataSize);
    r.Bytes(kVersion, sizeof kVersion);
    r.U32(kFileTypePlugin);
    r.Zeros(kAuthorSize + kDescriptionSize);
    r.U32(recordCount);
    r.Subrecord(kMaster, kMasterName.size());
    r.Bytes(reinterpret_cast<const std::uint8_t*>(kMasterName.data()), kMasterName.size());
    r.Subrecord(kMasterSize, sizeof kMasterFileSize);
    r.U64(kMasterFileSize);
    return r.FinishRecord();
}

std::vector<std::uint8_t> ListRecord(const CLeveledList& list)
{
    using namespace Format;
    RecordBytes r;
    r.BeginRecord(list.m_bCreature ? kLevc : kLevi);
    r.Subrecord(kName, list.m_strName.size() + 1);
    r.Text(list.m_strName);
    r.Subrecord(kListFlags, kFlagsSize);
    r.U32(FlagByte(list));
    r.Subrecord(kChanceNone, kChanceNoneSize);
    r.U8(static_cast<std::uint8_t>(list.m_nChanceNone));
    r.Subrecord(kCount, kCountSize);
    r.U32(static_cast<std::uint32_t>(list.m_entries.size()));
    const Tag idTag = list.m_bCreature ? kCreatureId : kItemId;
    for (const LeveledEntry& e : list.m_entries) {
        r.Subrecord(idTag, e.m_strId.size() + 1);
        r.Text(e.m_strId);
        r.Subrecord(kLevel, kLevelSize);
        r.U16(static_cast<std::uint16_t>(e.m_nLevel));
    }
    return r.FinishRecord();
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
    for (std::int32_t i = 0; i < lists.GetCount(); ++i)
        start = WriteRecord(*lists.GetAt(i), file, start);
}

namespace {

// Before anything is written or locked.
void CheckStorable(const CLeveledListArray& lists, const std::string& fullPath)
{
    for (std::int32_t i = 0; i < lists.GetCount(); ++i)
        if (std::string why = WhyNotStorable(*lists.GetAt(i)); !why.empty())
            throw FileError(FileError::Cause::CannotStore, fullPath, why);
}

void WriteStorable(FileLock& master, const CLeveledListArray& lists)
{
    SaveFile file(master);
    std::vector<std::uint8_t> header = HeaderRecord(static_cast<std::uint32_t>(lists.GetCount()));
    file.Write(header.data(), header.size());
    WriteLists(lists, file, header.size());
    file.Commit();
}

} // namespace

void WritePluginFile(const std::string& path, const CLeveledListArray& lists)
{
    CheckStorable(lists, FullPath(path));
    FileLock master(path, FileLock::Missing::Allow);
    WriteStorable(master, lists);
}

void WritePluginFile(FileLock& master, const CLeveledListArray& lists)
{
    CheckStorable(lists, master.path());
    WriteStorable(master, lists);
}
