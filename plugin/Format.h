#pragma once

// The byte layout of the game's plugin files, as far as this program reads and
// writes it. All numbers are little-endian; every text is followed by one NUL.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quenbrook::Format {

using Tag = std::string_view;  // always 4 characters

// Record framing: a 16-byte header, then the record's data.
constexpr std::size_t kRecordHeaderSize = 16;
constexpr std::size_t kRecordSizeOffset = 4;    // 32-bit data size
constexpr std::size_t kRecordWordsOffset = 8;   // two further header words, which must be 0
constexpr std::size_t kSubrecordHeaderSize = 8; // tag, then 32-bit data size
constexpr std::size_t kSubrecordSizeOffset = 4;

// A record of less than 64 KiB of data needs only the low two bytes of its
// size; the other two must then be 0 as well. A list whose data size needs
// them is read only when its subrecords are laid out exactly as written.
constexpr std::size_t kSmallSizeWidth = 2;
constexpr std::size_t kLargeSizeOffset = kRecordSizeOffset + kSmallSizeWidth;
constexpr std::uint64_t kLargestSmallData = 0xFFFF;
constexpr std::uint64_t kLargestData = 0xFFFFFFFF;

constexpr Tag kLevi = "LEVI";  // leveled item list
constexpr Tag kLevc = "LEVC";  // leveled creature list
constexpr std::size_t kKindLetter = 3;  // 'C' or 'I' tells the kind
constexpr char kCreatureLetter = 'C';
constexpr char kItemLetter = 'I';

// Leveled list record data, in order: NAME, DATA, NNAM, INDX, then per entry
// INAM (item list) or CNAM (creature list) and INTV.
constexpr Tag kName = "NAME";
constexpr Tag kListFlags = "DATA";
constexpr Tag kChanceNone = "NNAM";
constexpr Tag kCount = "INDX";
constexpr Tag kItemId = "INAM";
constexpr Tag kCreatureId = "CNAM";
constexpr Tag kLevel = "INTV";

constexpr std::size_t kFlagsSize = 4;
constexpr std::size_t kChanceNoneSize = 1;
constexpr std::size_t kCountSize = 4;
constexpr std::size_t kLevelSize = 2;

// The reader takes every field from its fixed place, whatever the subrecord
// headers say. Offsets from the start of the record data:
constexpr std::size_t kNameText = kSubrecordHeaderSize;
// ...and from the byte after the name's NUL:
constexpr std::size_t kFlagsAfterName = kSubrecordHeaderSize;
constexpr std::size_t kChanceNoneAfterName = kFlagsAfterName + kFlagsSize + kSubrecordHeaderSize;
constexpr std::size_t kCountAfterName = kChanceNoneAfterName + kChanceNoneSize + kSubrecordHeaderSize;
constexpr std::size_t kEntriesAfterName = kCountAfterName + kCountSize;
// Within an entry: the id from its start, the level from the byte after the id's NUL.
constexpr std::size_t kEntryIdText = kSubrecordHeaderSize;
constexpr std::size_t kLevelAfterId = kSubrecordHeaderSize;
constexpr std::size_t kEntryAfterId = kLevelAfterId + kLevelSize;

// Flag byte of the DATA subrecord. Item lists: each item + 2 x all levels, so
// 3 is both; creature lists: 1 (or 2, or 3 when read) means all levels.
constexpr std::uint8_t kFlagEachItem = 1;
constexpr std::uint8_t kFlagAllLevels = 2;
constexpr std::uint8_t kFlagBoth = kFlagEachItem | kFlagAllLevels;

// What a list record can hold and still be read back.
constexpr std::uint64_t kMaxRecordSize = kRecordHeaderSize + kLargestData;
constexpr std::int64_t kMaxLevel = 65535;
constexpr std::int64_t kMaxChanceNone = 255;

// The file header record, written before the lists.
constexpr Tag kHeaderRecord = "TES3";
constexpr Tag kHeaderData = "HEDR";
constexpr std::uint32_t kHeaderDataSize = 300;
constexpr std::uint8_t kVersion[4] = {0x9A, 0x99, 0x99, 0x3F};  // float 1.2
constexpr std::uint32_t kFileTypePlugin = 0;
constexpr std::size_t kAuthorSize = 32;
constexpr std::size_t kDescriptionSize = 256;
constexpr Tag kMaster = "MAST";
constexpr std::string_view kMasterName{"Morrowind.esm\0", 14};
constexpr Tag kMasterSize = "DATA";
constexpr std::uint64_t kMasterFileSize = 79837557;

constexpr std::size_t kRecordCountOffset =
    kRecordHeaderSize + kSubrecordHeaderSize + 4 + 4 + kAuthorSize + kDescriptionSize;
constexpr std::size_t kHeaderRecordSize = kRecordCountOffset + 4 + kSubrecordHeaderSize +
                                          kMasterName.size() + kSubrecordHeaderSize + 8;
static_assert(kRecordCountOffset == 320);
static_assert(kHeaderRecordSize == 362);

} // namespace quenbrook::Format
