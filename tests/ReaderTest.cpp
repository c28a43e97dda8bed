#include "platform/FileError.h"
#include "plugin/ChunkedReader.h"
#include "plugin/ListScan.h"
#include "plugin/PluginSequence.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "tests/CaseName.h"
#include "tests/ListHelpers.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

using namespace quenbrook;

namespace {

// Scans a heap copy of exactly the given size, so that AddressSanitizer sees
// any read past its end.
CLeveledListArray Scan(const std::vector<std::uint8_t>& bytes)
{
    auto exact = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), exact.get());
    CLeveledListArray lists;
    ScanLists({exact.get(), bytes.size()}, lists);
    return lists;
}

CLeveledListArray Scan(const PluginBytes& bytes) { return Scan(bytes.bytes()); }

std::string Summary(const CLeveledListArray& lists)
{
    std::string out;
    for (int i = 0; i < lists.GetCount(); ++i) {
        const CLeveledList& l = *lists.GetAt(i);
        out += (i ? " | " : "") + std::string(l.m_bCreature ? "C:" : "I:") + l.m_strName + " e" +
               std::to_string(l.m_bEachItem) + "a" + std::to_string(l.m_bAllLevels) + " cn" +
               std::to_string(l.m_nChanceNone) + " [" + Render(l) + "]";
    }
    return out;
}

TEST(ReaderTest, ReadsTheFieldsOfAnItemList)
{
    PluginBytes file = ListRecordBytes("LEVI", "a", 1, 25, {{3, "b"}, {1, "c"}});
    CLeveledListArray lists = Scan(file);
    EXPECT_EQ(Summary(lists), "I:a e1a0 cn25 [3 b, 1 c]") << "file order, not level order";
    EXPECT_EQ(Marks(*lists.GetAt(0)), "00");
}

struct FlagCase
{
    const char* type;
    std::uint8_t flagByte;
    int eachItem;
    int allLevels;
    std::uint8_t writtenBack;
};

class ReaderFlagTest : public testing::TestWithParam<FlagCase> {};

TEST_P(ReaderFlagTest, MapsTheFlagByteAndWritesItBack)
{
    const FlagCase& c = GetParam();
    CLeveledListArray lists = Scan(ListRecordBytes(c.type, "x", c.flagByte, 0, {}));
    ASSERT_EQ(lists.GetCount(), 1);
    EXPECT_EQ(lists.GetAt(0)->m_bEachItem, c.eachItem);
    EXPECT_EQ(lists.GetAt(0)->m_bAllLevels, c.allLevels);
    EXPECT_EQ(ListRecord(*lists.GetAt(0)), ListRecordBytes(c.type, "x", c.writtenBack, 0, {}).bytes());
}

// Item lists: each item + 2 x all levels; creature lists know only all levels.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderFlagTest, testing::Values(
    FlagCase{"LEVI", 0, 0, 0, 0}, FlagCase{"LEVI", 1, 1, 0, 1}, FlagCase{"LEVI", 2, 0, 1, 2},
    FlagCase{"LEVI", 3, 1, 1, 3}, FlagCase{"LEVI", 4, 0, 0, 0}, FlagCase{"LEVI", 255, 0, 0, 0},
    FlagCase{"LEVC", 0, 0, 0, 0}, FlagCase{"LEVC", 1, 0, 1, 1}, FlagCase{"LEVC", 2, 0, 1, 1},
    FlagCase{"LEVC", 3, 0, 1, 1}, FlagCase{"LEVC", 4, 0, 0, 0}),
    NamedBy([](const FlagCase& c) { return std::string(c.type) + " flags " + std::to_string(c.flagByte); }));

TEST(ReaderTest, EmptyNameMovesTheFixedFieldsUp)
{
    // NAME of size 1 holds only its NUL, so DATA starts at offset 9 of the data.
    PluginBytes file = ListRecordBytes("LEVC", "", 2, 7, {{4, "rat"}}, "CNAM");
    EXPECT_EQ(Summary(Scan(file)), "C: e0a1 cn7 [4 rat]");
}

TEST(ReaderTest, IdTagIsNotLookedAt)
{
    PluginBytes file = ListRecordBytes("LEVI", "x", 0, 0, {{1, "a"}}, "CNAM");
    EXPECT_EQ(Summary(Scan(file)), "I:x e0a0 cn0 [1 a]");
}

TEST(ReaderTest, FindsListsAmongOtherRecordsInFileOrder)
{
    PluginBytes file;
    file.Tag("TES3").U32(4).U32(0).U32(0).Raw("HEDR");  // passed over: does not begin with L
    file.Append(ListRecordBytes("LEVC", "same", 0, 0, {{1, "a"}}));
    file.Tag("NPC_").U32(5).U32(0).U32(0).Raw("LEVEX");  // L, E, V, E: no record
    file.Append(ListRecordBytes("LEVC", "same", 0, 0, {{2, "b"}}));
    file.Append(ListRecordBytes("LEVI", "none", 0, 0, {}));
    EXPECT_EQ(Summary(Scan(file)), "C:same e0a0 cn0 [1 a] | C:same e0a0 cn0 [2 b] | I:none e0a0 cn0 []");
}

TEST(ReaderTest, RecordRightAfterAnLIsNotFound)
{
    PluginBytes file;
    file.Raw("L").Append(ListRecordBytes("LEVI", "hidden", 0, 0, {{1, "a"}}));
    EXPECT_EQ(Scan(file).GetCount(), 0);
}

TEST(ReaderTest, ListBytesInsideAnotherRecordAreTakenAsAList)
{
    PluginBytes inner = ListRecordBytes("LEVI", "inner", 0, 0, {{1, "a"}});
    PluginBytes file;
    file.Tag("BOOK").U32(static_cast<std::uint32_t>(inner.size())).U32(0).U32(0).Append(inner);
    EXPECT_EQ(Summary(Scan(file)), "I:inner e0a0 cn0 [1 a]");
}

TEST(ReaderTest, NonzeroHeaderByteContinuesTheScanAtThatByte)
{
    // "LEVI", a size, then the record's further header bytes hold another list
    // record: the scan resumes at byte 6, where that record starts.
    PluginBytes inner = ListRecordBytes("LEVC", "at6", 0, 0, {{1, "a"}});
    PluginBytes file;
    file.Tag("LEVI").U16(99).Append(inner);
    EXPECT_EQ(Summary(Scan(file)), "C:at6 e0a0 cn0 [1 a]");
}

TEST(ReaderTest, RecordsWithFlagsOrClaimingMoreDataThanTheyHoldAreNotRead)
{
    PluginBytes file;
    // Record flags word (bytes 12..15) nonzero.
    file.Append(ListRecordBytes("LEVI", "flagged", 0, 0, {}));
    std::vector<std::uint8_t> bytes = file.bytes();
    bytes[12] = 0x20;
    EXPECT_EQ(Scan(bytes).GetCount(), 0);
    // A data size 64 KiB more than the record holds (byte 6 nonzero).
    bytes = file.bytes();
    bytes[6] = 1;
    EXPECT_EQ(Scan(bytes).GetCount(), 0);
}

TEST(ReaderTest, ReadsFullWidthCountAndLevel)
{
    std::vector<TestEntry> entries;
    for (int i = 0; i < 280; ++i)
        entries.push_back({i * 200, "id" + std::to_string(i)});
    CLeveledListArray lists = Scan(ListRecordBytes("LEVI", "big", 0, 0, entries));
    ASSERT_EQ(lists.GetCount(), 1);
    ASSERT_EQ(lists.GetAt(0)->GetCount(), 280);
    EXPECT_EQ(lists.GetAt(0)->GetLevel(279), 55800);
    EXPECT_EQ(lists.GetAt(0)->GetId(279), "id279");
}

TEST(ReaderTest, EmptyInputGivesNoLists)
{
    EXPECT_EQ(Scan(std::vector<std::uint8_t>{}).GetCount(), 0);
}

// Corrupt inputs: what each one claims, and that the scan reads none of the
// bytes outside the file and carries on with the record that follows.
struct CorruptCase
{
    const char* fault;
    PluginBytes bytes;
};

PluginBytes Next() { return ListRecordBytes("LEVI", "next", 0, 0, {{1, "ok"}}); }

PluginBytes IdWithoutNul()
{
    PluginBytes r;
    r.Tag("LEVI").U32(12).U32(0).U32(0);
    r.Sub("NAME", 4).Raw("abcd");  // no NUL inside the 12 bytes of data
    return r.Append(Next());
}

PluginBytes CountBeyondRecord()
{
    PluginBytes data;
    data.Sub("NAME", 2).Text("x").Sub("DATA", 4).U32(0).Sub("NNAM", 1).U8(0).Sub("INDX", 4).U32(3);
    data.Sub("INAM", 2).Text("a").Sub("INTV", 2).U16(1);  // one entry where three are claimed
    PluginBytes r;
    r.Tag("LEVI").U32(static_cast<std::uint32_t>(data.size())).U32(0).U32(0).Append(data);
    return r.Append(Next());
}

PluginBytes HugeCount()
{
    PluginBytes data;
    data.Sub("NAME", 2).Text("x").Sub("DATA", 4).U32(0).Sub("NNAM", 1).U8(0).Sub("INDX", 4).U32(0xFFFFFFFF);
    PluginBytes r;
    r.Tag("LEVI").U32(static_cast<std::uint32_t>(data.size())).U32(0).U32(0).Append(data);
    return r.Append(Next());
}

PluginBytes SizeTooSmallForLayout()
{
    // The file goes on, but the record's own data ends inside the fixed fields.
    PluginBytes r;
    r.Tag("LEVI").U32(14).U32(0).U32(0);
    r.Sub("NAME", 2).Text("x").Raw("DATA");
    return r.Append(Next());
}

PluginBytes LevelCutOff()
{
    PluginBytes data;
    data.Sub("NAME", 2).Text("x").Sub("DATA", 4).U32(0).Sub("NNAM", 1).U8(0).Sub("INDX", 4).U32(1);
    data.Sub("INAM", 2).Text("a").Sub("INTV", 2).U8(1);  // one byte of the level
    PluginBytes r;
    r.Tag("LEVI").U32(static_cast<std::uint32_t>(data.size())).U32(0).U32(0).Append(data);
    return r.Append(Next());
}

class ReaderCorruptionTest : public testing::TestWithParam<CorruptCase> {};

TEST_P(ReaderCorruptionTest, SkipsTheBadRecordAndReadsTheNext)
{
    EXPECT_EQ(Summary(Scan(GetParam().bytes)), "I:next e0a0 cn0 [1 ok]") << GetParam().fault;
}

INSTANTIATE_TEST_SUITE_P(Faults, ReaderCorruptionTest, testing::Values(
    CorruptCase{"id without NUL", IdWithoutNul()},
    CorruptCase{"count claims more entries than the record holds", CountBeyondRecord()},
    CorruptCase{"count of 4 billion", HugeCount()},
    CorruptCase{"data size ends inside the fixed fields", SizeTooSmallForLayout()},
    CorruptCase{"level cut off by the record's end", LevelCutOff()}), NamedBy(&CorruptCase::fault));

TEST(ReaderCorruptionTest, RecordClaimingMoreThanTheFileHoldsIsNotRead)
{
    PluginBytes file = ListRecordBytes("LEVI", "cut", 0, 0, {{1, "a"}});
    std::vector<std::uint8_t> bytes = file.bytes();
    bytes[4] = 0xFF;  // data size 0xFF.. past the end
    bytes[5] = 0xFF;
    EXPECT_EQ(Scan(bytes).GetCount(), 0);
}

TEST(ReaderCorruptionTest, EveryTruncationReadsOnlyWhollyPresentRecords)
{
    PluginBytes file;
    file.Append(ListRecordBytes("LEVI", "first", 1, 2, {{1, "a"}, {2, "b"}}));
    const std::size_t firstEnd = file.size();
    file.Append(ListRecordBytes("LEVC", "second", 1, 3, {{3, "c"}}));
    for (std::size_t length = 0; length <= file.size(); ++length) {
        std::vector<std::uint8_t> prefix(file.bytes().begin(), file.bytes().begin() + length);
        CLeveledListArray lists = Scan(prefix);
        int expected = length < firstEnd ? 0 : length < file.size() ? 1 : 2;
        EXPECT_EQ(lists.GetCount(), expected) << "cut at " << length;
    }
}

// Records whose data size needs bytes 6 and 7: a list only when laid out
// exactly; otherwise the scan goes on inside them as before.
std::vector<TestEntry> LargeEntries(int count, const std::string& prefix)
{
    std::vector<TestEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({i % 60, prefix + std::to_string(100000 + i)});
    return entries;
}

// 3,000 entries with ids of 22 bytes: a record of 123 KB.
PluginBytes LargeList(const std::string& name) { return ListRecordBytes("LEVI", name, 3, 5, LargeEntries(3000, "large_list_entry_")); }

PluginBytes Small(const std::string& name) { return ListRecordBytes("LEVC", name, 0, 0, {{1, "a"}}); }

// Names and entry counts.
std::string Counts(const CLeveledListArray& lists)
{
    std::string out;
    for (int i = 0; i < lists.GetCount(); ++i)
        out += (i ? " " : "") + lists.GetAt(i)->m_strName + "(" + std::to_string(lists.GetAt(i)->GetCount()) + ")";
    return out;
}

struct LargeCase
{
    const char* what;
    PluginBytes bytes;
    const char* lists;  // as Counts gives them
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.what; }

PluginBytes NoListOf70000Bytes()
{
    PluginBytes noise;
    for (int i = 0; i < 2000; ++i)
        noise.Raw("NAME LEVEL").Zeros(2);
    PluginBytes r;
    r.Tag("LEVI").U32(70000 - 16).U32(0).U32(0).Append(noise).Append(Small("inner"));
    return r.Zeros(70000 - r.size());
}

PluginBytes WithHeaderByte(PluginBytes record, std::size_t at)
{
    std::vector<std::uint8_t> bytes = record.bytes();
    bytes[at] = 1;
    return PluginBytes().Raw(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

PluginBytes Cut(const PluginBytes& record, std::size_t less)
{
    return PluginBytes().Raw(
        std::string_view(reinterpret_cast<const char*>(record.bytes().data()), record.size() - less));
}

PluginBytes Wrapped(const PluginBytes& inner)
{
    return PluginBytes().Tag("BOOK").U32(static_cast<std::uint32_t>(inner.size())).U32(0).U32(0).Append(inner);
}

class LargeRecordTest : public testing::TestWithParam<LargeCase> {};

// From memory, and from a file in the reader's chunks.
TEST_P(LargeRecordTest, ReadsTheListsThatAreThere)
{
    const LargeCase& c = GetParam();
    EXPECT_EQ(Counts(Scan(c.bytes)), c.lists);
    TempDir dir;
    CLeveledListArray lists;
    ReadPlugin(lists, dir.Write("p.esp", c.bytes.bytes()));
    EXPECT_EQ(Counts(lists), c.lists);
}

INSTANTIATE_TEST_SUITE_P(Files, LargeRecordTest, testing::Values(
    LargeCase{"a list of 123 KB between two small ones",
              PluginBytes().Append(Small("before")).Append(LargeList("large")).Append(Small("after")),
              "before(1) large(3000) after(1)"},
    LargeCase{"two large lists, the second of creatures",
              PluginBytes().Append(LargeList("one")).Append(ListRecordBytes("LEVC", "two", 1, 0, LargeEntries(4000, "c"), "CNAM")),
              "one(3000) two(4000)"},
    LargeCase{"a large list inside another record", Wrapped(LargeList("inside")), "inside(3000)"},
    LargeCase{"a 70,000-byte record laid out as no list, with a small list inside",
              PluginBytes().Append(NoListOf70000Bytes()).Append(Small("after")), "inner(1) after(1)"},
    LargeCase{"a large list with record flags", PluginBytes().Append(WithHeaderByte(LargeList("flagged"), 12)).Append(Small("after")),
              "after(1)"},
    LargeCase{"a large list right after an L", PluginBytes().Raw("L").Append(LargeList("hidden")).Append(Small("after")),
              "after(1)"},
    LargeCase{"a large list cut short by the end of the file",
              PluginBytes().Append(Small("before")).Append(Cut(LargeList("cut"), 1)), "before(1)"}),
    NamedBy(&LargeCase::what));

TEST(ReadPluginTest, EmptyFileGivesNoListsAndMissingFileNamesItsFullPath)
{
    TempDir dir;
    std::string empty = dir.Write("empty.esp", "");
    CLeveledListArray lists;
    ReadPlugin(lists, empty);
    EXPECT_EQ(lists.GetCount(), 0);

    std::string missing = dir.Path("missing.esp");
    try {
        ReadPlugin(lists, missing);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::NotFound);
        EXPECT_EQ(std::string(e.what()), missing + " was not found.");
    }
}

// Files read one after another, the later ones possibly ahead on other
// threads: one that cannot be read is reported at its turn, after the ones
// before it, and nothing is read after it.
TEST(ReadAheadTest, AFileThatCannotBeReadIsReportedAtItsTurn)
{
    TempDir dir;
    const std::string one = dir.Write("one.esp", ListRecordBytes("LEVI", "one", 0, 0, {{1, "a"}}).bytes());
    const std::string missing = dir.Path("missing.esp");
    const std::string three = dir.Write("three.esp", ListRecordBytes("LEVI", "three", 0, 0, {}).bytes());
    const std::vector<std::string> paths{one, missing, three};
    auto expectMissing = [&](const std::function<void()>& read, const std::string& how) {
        try {
            read();
            ADD_FAILURE() << how << ": no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.cause(), FileError::Cause::NotFound) << how;
            EXPECT_EQ(std::string(e.what()), missing + " was not found.") << how;
        }
    };
    for (unsigned threads : {0U, 3U}) {
        const std::string how = std::to_string(threads) + " threads";

        PluginSequenceReader whole(paths, {threads});
        EXPECT_EQ(whole.ReadNext().GetAt(0)->m_strName, "one") << how;
        expectMissing([&] { whole.ReadNext(); }, "whole files, " + how);
        EXPECT_THROW(whole.ReadNext(), std::logic_error) << how;
    }
}

// The plugins that lie in the first one's folder are looked up there by name;
// the others by their whole paths, each giving its own file's lists: one in a
// folder whose name begins with that folder's, one in a folder inside it, one
// named with a "." in its path; and a missing one is named in full.
TEST(ReadAheadTest, EveryPluginIsReadFromItsOwnFolder)
{
    TempDir dir;
    const std::vector<std::string> names{"a/x.esp", "ab/x.esp", "a/sub/x.esp", "a/./y.esp", "a/gone.esp", "x.esp"};
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(dir.Write(name, ListRecordBytes("LEVI", name, 0, 0, {{1, "a"}}).bytes()));
    std::filesystem::remove(paths[4]);
    for (unsigned threads : {0U, 1U}) {
        PluginSequenceReader reader(paths, {threads});
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string how = names[i] + ", " + std::to_string(threads) + " threads";
            if (i == 4) {
                try {
                    reader.ReadNext();
                    ADD_FAILURE() << how << ": read, though removed";
                } catch (const FileError& e) {
                    EXPECT_EQ(std::string(e.what()), paths[i] + " was not found.") << how;
                }
                reader.SkipFailed();
                continue;
            }
            const CLeveledListArray lists = reader.ReadNext();
            ASSERT_EQ(lists.GetCount(), 1) << how;
            EXPECT_EQ(lists.GetAt(0)->m_strName, names[i]) << how;
        }
    }
}

// A file that failed holds the reading back until the caller skips it: nothing
// after it is read before (here: a file removed then is missed, not read ahead),
// and the reading goes on after it.
TEST(ReadAheadTest, AFailedFileHoldsTheReadingUntilItIsSkipped)
{
    for (unsigned threads : {0U, 1U}) {
        const std::string how = std::to_string(threads) + " threads";
        TempDir dir;
        const std::string one = dir.Write("one.esp", ListRecordBytes("LEVI", "one", 0, 0, {{1, "a"}}).bytes());
        const std::string missing = dir.Path("missing.esp");
        const std::string removed = dir.Write("removed.esp", ListRecordBytes("LEVI", "r", 0, 0, {}).bytes());
        const std::string four = dir.Write("four.esp", ListRecordBytes("LEVI", "four", 0, 0, {}).bytes());
        PluginSequenceReader reader({one, missing, removed, four}, {threads});
        EXPECT_THROW(reader.SkipFailed(), std::logic_error) << how;
        EXPECT_EQ(reader.ReadNext().GetAt(0)->m_strName, "one") << how;
        EXPECT_THROW(reader.ReadNext(), FileError) << how;
        std::filesystem::remove(removed);
        reader.SkipFailed();
        try {
            reader.ReadNext();
            ADD_FAILURE() << how << ": the file after the failed one was read before it was skipped";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), removed + " was not found.") << how;
        }
        reader.SkipFailed();
        EXPECT_EQ(reader.ReadNext().GetAt(0)->m_strName, "four") << how;
        EXPECT_THROW(reader.ReadNext(), std::logic_error) << how;
    }
}

// Files are read ahead only while what they hold, in entries and two for each
// list, stays below the bound: once one file fills it, the next is read only
// at its turn (here: removed meanwhile, it is missed, not read ahead).
TEST(ReadAheadTest, NothingMoreIsReadAheadOnceTheHeldListsFillTheirRoom)
{
    TempDir dir;
    // One list of two entries: 4, all the room there is.
    const std::string one = dir.Write("one.esp", ListRecordBytes("LEVI", "one", 0, 0, {{1, "a"}, {2, "b"}}).bytes());
    const std::string two = dir.Write("two.esp", ListRecordBytes("LEVI", "two", 0, 0, {}).bytes());
    PluginSequenceReader reader({one, two}, {1U, 4096, 4});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reader.NextReadWell() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(reader.NextReadWell()) << "the first file was never read ahead";
    // Time enough for a reader that did not count what is held to go on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::filesystem::remove(two);
    EXPECT_EQ(reader.ReadNext().GetAt(0)->m_strName, "one");
    try {
        reader.ReadNext();
        ADD_FAILURE() << "the second file was read ahead beyond the room";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::NotFound);
    }
}

} // namespace

namespace {

// A file that cannot be opened, somewhere among others, with so many threads.
struct MissingCase
{
    unsigned threads;
    std::size_t missingAt;
};

class MissingFileTest : public testing::TestWithParam<MissingCase> {};

// However many threads read ahead (the calling thread among them while it
// waits), no file after one that cannot be opened is opened before the caller
// skips it: the files after it, removed at its turn, are all missed.
TEST_P(MissingFileTest, NoFileAfterItIsOpenedBeforeItIsSkipped)
{
    const MissingCase& c = GetParam();
    for (int round = 0; round < 20; ++round) {
        TempDir dir;
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < c.missingAt + 12; ++i) {
            const std::string name = "file" + std::to_string(i) + ".esp";
            const auto bytes = ListRecordBytes("LEVI", name, 0, 0, {{1, "a"}}).bytes();
            paths.push_back(i == c.missingAt ? dir.Path(name) : dir.Write(name, bytes));
        }
        PluginSequenceReader reader(paths, {c.threads});
        for (std::size_t i = 0; i < c.missingAt; ++i)
            ASSERT_EQ(reader.ReadNext().GetAt(0)->m_strName, "file" + std::to_string(i) + ".esp") << "round " << round;
        ASSERT_THROW(reader.ReadNext(), FileError) << "round " << round;
        for (std::size_t i = c.missingAt + 1; i < paths.size(); ++i)
            std::filesystem::remove(paths[i]);
        for (std::size_t i = c.missingAt + 1; i < paths.size(); ++i) {
            reader.SkipFailed();
            try {
                reader.ReadNext();
                FAIL() << "round " << round << ": " << paths[i] << " was read before the file before it was skipped";
            } catch (const FileError& e) {
                ASSERT_EQ(e.cause(), FileError::Cause::NotFound) << "round " << round << ", " << paths[i];
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingFileTest,
                         testing::Values(MissingCase{1, 0}, MissingCase{1, 1}, MissingCase{2, 1}, MissingCase{4, 0},
                                         MissingCase{4, 3}),
                         NamedBy([](const MissingCase& c) {
                             return std::to_string(c.threads) + " threads missing at " + std::to_string(c.missingAt);
                         }));

} // namespace
