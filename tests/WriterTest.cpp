/*
 * Checks the bytes that ListRecord and WritePluginFile produce, and what is left on disk when a
 * write is refused or fails. Expected records are built field by field with PluginBytes, while the
 * round trip tests read the written file back through ReadPlugin and compare it list by list. The
 * failure tests put an old file, a folder or nothing at the target path, let the write throw a
 * FileError, and then compare its text, the old bytes and the names in the folder. Each of these
 * tests works in a TempDir of its own, so a name beyond the expected ones means the writer left
 * something behind.
 */
#include "platform/FileError.h"
#include "plugin/ListScan.h"
#include "plugin/MasterSession.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "tests/CaseName.h"
#include "tests/ListHelpers.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#ifdef _WIN32
#include "platform/WindowsText.h"

#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Bytes(const PluginBytes& b) { return b.bytes(); }

// Both flags share one DATA value for an item list: bit 0 is each item and bit 1 is all levels, so
// both set give 3.
TEST(WriterTest, ItemListRecordHasTheExactBytes)
{
    CLeveledList list = MakeList("a", false, {{3, "b"}});
    list.m_bEachItem = 1;
    list.m_bAllLevels = 1;
    list.m_nChanceNone = 25;
    // The data size is the sum of the subrecords, each with 8 bytes of tag and size before its
    // content: NAME 10, DATA 12, NNAM 9, INDX 12, INAM 10 and INTV 10 make 63. The record's own 16
    // header bytes are not counted in it, hence 79 in all. A text of one letter takes 2 bytes.
    PluginBytes expected;
    expected.Tag("LEVI").U32(63).U32(0).U32(0)  // header: data size 63
        .Sub("NAME", 2).Text("a")
        .Sub("DATA", 4).U32(3)                    // each item + 2 x all levels
        .Sub("NNAM", 1).U8(25)
        .Sub("INDX", 4).U32(1)
        .Sub("INAM", 2).Text("b")
        .Sub("INTV", 2).U16(3);
    ASSERT_EQ(expected.size(), 79u);
    EXPECT_EQ(ListRecord(list), Bytes(expected));
}

// In a creature list all levels sits in bit 0, the place that each item has in an item list. With
// both members set here, DATA must therefore be 1 and not 3.
TEST(WriterTest, CreatureListRecordHasTheExactBytes)
{
    CLeveledList list = MakeList("a", true, {{3, "b"}});
    list.m_bEachItem = 1;  // ignored for creature lists
    list.m_bAllLevels = 1;
    list.m_nChanceNone = 25;
    PluginBytes expected;
    expected.Tag("LEVC").U32(63).U32(0).U32(0)
        .Sub("NAME", 2).Text("a")
        .Sub("DATA", 4).U32(1)
        .Sub("NNAM", 1).U8(25)
        .Sub("INDX", 4).U32(1)
        .Sub("CNAM", 2).Text("b")
        .Sub("INTV", 2).U16(3);
    EXPECT_EQ(ListRecord(list), Bytes(expected));
}

TEST(WriterTest, ListWithoutEntriesEndsAfterItsCount)
{
    CLeveledList list = MakeList("name", false);
    std::vector<std::uint8_t> record = ListRecord(list);
    // The size in the header is 46: NAME 13, DATA 12, NNAM 9 and INDX 12. The sum here is the same
    // 62 bytes, with the 4 byte count taken apart as the last thing in the record.
    EXPECT_EQ(record.size(), 16u + 42u + 4u);
    PluginBytes expected;
    expected.Tag("LEVI").U32(46).U32(0).U32(0).Sub("NAME", 5).Text("name").Sub("DATA", 4).U32(0)
        .Sub("NNAM", 1).U8(0).Sub("INDX", 4).U32(0);
    EXPECT_EQ(record, Bytes(expected));
}

// The file header that comes before the lists; only the record count varies. Its data size is HEDR
// 308 + MAST 22 + DATA 16 = 346, so the first list starts at 362. The count lies at 16 + 8 + 4 + 4
// + 32 + 256 = 320. The four version bytes are the little-endian float 0x3F99999A.
PluginBytes ExpectedHeader(std::uint32_t records)
{
    PluginBytes h;
    h.Tag("TES3").U32(346).U32(0).U32(0)
        .Sub("HEDR", 300).U8(0x9A).U8(0x99).U8(0x99).U8(0x3F)  // version 1.2
        .U32(0)                                                 // file type
        .Zeros(32).Zeros(256)                                   // author, description
        .U32(records)                                           // offset 320
        .Sub("MAST", 14).Text("Morrowind.esm")
        .Sub("DATA", 8).U32(79837557).U32(0);
    return h;
}

TEST(WriterTest, EmptyArrayGivesTheBareHeader)
{
    TempDir dir;
    std::string path = dir.Path("master.esp");
    WritePluginFile(path, CLeveledListArray{});
    std::vector<std::uint8_t> file = ReadBytes(path);
    ASSERT_EQ(file.size(), 362u);
    EXPECT_EQ(file, Bytes(ExpectedHeader(0)));
}

TEST(WriterTest, RecordsFollowTheHeaderWithoutGaps)
{
    // An item list, a creature list without entries and a list with several entries, so that
    // neighbouring records differ in kind and length.
    CLeveledListArray lists;
    AddList(lists, MakeList("one", false, {{1, "a"}}));
    AddList(lists, MakeList("two", true, {}));
    AddList(lists, MakeList("three", false, {{2, "bb"}, {4, "ccc"}}));
    TempDir dir;
    std::string path = dir.Path("master.esp");
    WritePluginFile(path, lists);

    // The count in the header is the number of lists and does not include the header record
    // itself.
    PluginBytes expected = ExpectedHeader(3);
    for (int i = 0; i < 3; ++i) {
        auto record = ListRecord(*lists.GetAt(i));
        expected.Raw(std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
    }
    EXPECT_EQ(ReadBytes(path), Bytes(expected));
}

TEST(WriterTest, RoundTripKeepsListsAndFlagBytes)
{
    CLeveledListArray lists;
    // The pair with both flags set is left to the exact bytes test above.
    const int flagBytes[][2] = {{0, 0}, {1, 0}, {0, 1}};  // each item, all levels
    for (auto [each, all] : flagBytes) {
        CLeveledList item = MakeList("item" + std::to_string(each) + std::to_string(all), false, {{5, "x"}, {1, "y"}});
        item.m_bEachItem = each;
        item.m_bAllLevels = all;
        item.m_nChanceNone = 255;
        AddList(lists, item);
    }
    // Bytes above 0x7F in a name and an id must come back unchanged, as must an empty id and both
    // ends of the level range, 0 and 65535.
    CLeveledList creature = MakeList("creature \xE9", true, {{65535, "\xFFid"}, {0, ""}});
    creature.m_bAllLevels = 1;
    AddList(lists, creature);
    CLeveledList big = MakeList("big", false);
    // With 280 entries the entry count and the highest levels no longer fit in one byte, so a
    // writer that dropped the upper byte would be noticed here.
    for (int i = 0; i < 280; ++i)
        big.AppendEntry(i, "e" + std::to_string(i));
    AddList(lists, big);

    TempDir dir;
    std::string path = dir.Path("master.esp");
    WritePluginFile(path, lists);
    CLeveledListArray back;
    ReadPlugin(back, path);
    // Asserted, not just expected: the loop below indexes both arrays with the count of the first.
    ASSERT_EQ(back.GetCount(), lists.GetCount());
    for (int i = 0; i < lists.GetCount(); ++i) {
        const CLeveledList& a = *lists.GetAt(i);
        const CLeveledList& b = *back.GetAt(i);
        EXPECT_EQ(b.m_strName, a.m_strName);
        EXPECT_EQ(b.m_bCreature, a.m_bCreature);
        EXPECT_EQ(b.m_bEachItem, a.m_bEachItem);
        EXPECT_EQ(b.m_bAllLevels, a.m_bAllLevels);
        EXPECT_EQ(b.m_nChanceNone, a.m_nChanceNone);
        EXPECT_EQ(Render(b), Render(a));
        // One '0' is expected for each entry, so the entries read back must carry no other mark.
        EXPECT_EQ(Marks(b), std::string(a.m_entries.size(), '0'));
    }
}

TEST(WriterTest, CreatureFlagByteTwoComesBackAsOne)
{
    // A DATA value of 2 would mean all levels in an item list. In a creature list, scanning and
    // writing it again must give 1.
    PluginBytes file = ListRecordBytes("LEVC", "c", 2, 0, {});
    CLeveledListArray lists;
    ScanLists(file.bytes(), lists);
    ASSERT_EQ(lists.GetCount(), 1);
    std::vector<std::uint8_t> record = ListRecord(*lists.GetAt(0));
    // The offset skips the record header (16), the NAME tag and size (8), the text "c" (2) and the
    // DATA tag and size (8), which leads to byte 34, the lowest byte of the flags.
    EXPECT_EQ(record[16 + 8 + 2 + 8], 1) << "flag byte";
}

// Lists that the format cannot hold are refused before the file is touched.
struct RefusalCase
{
    // Only names the test instance; the checks do not use it.
    const char* why;
    CLeveledList list;
    // The part of the message between the quoted list name and the final full stop.
    std::string reason;
};

// The list must be called "bad list", because the refusal test has that name fixed in the message
// it expects.
CLeveledList WithChanceNone(int chance)
{
    CLeveledList l = MakeList("bad list", false);
    l.m_nChanceNone = chance;
    return l;
}

class WriterRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(WriterRefusalTest, NamesTheListAndLeavesTheMasterAlone)
{
    TempDir dir;
    std::string path = dir.Write("master.esp", "old master");
    CLeveledListArray lists;
    // A list that can be stored comes first, so a writer that put out records as it checked them
    // would already have changed the file when it reached the bad one.
    AddList(lists, MakeList("fine", false, {{1, "a"}}));
    AddList(lists, GetParam().list);
    try {
        WritePluginFile(path, lists);
        FAIL() << "written";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::CannotStore);
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(std::string(e.what()), path + " cannot be written: the list \"bad list\" " + GetParam().reason + ".");
    }
    EXPECT_EQ(ReadBytes(path), ReadBytes(dir.Write("expected", "old master")));
    // The two names are the master and the "expected" file written on the line before. A temporary
    // file left by the writer would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// Each value lies one step outside its range. The values just inside, such as a chance none of 255
// and the levels 0 and 65535, are accepted in the round trip test.
INSTANTIATE_TEST_SUITE_P(Limits, WriterRefusalTest, testing::Values(
    RefusalCase{"chance none 256", WithChanceNone(256), "has a chance none of 256, outside 0..255"},
    RefusalCase{"chance none -1", WithChanceNone(-1), "has a chance none of -1, outside 0..255"},
    RefusalCase{"level 65536", MakeList("bad list", false, {{65536, "x"}}),
                "has an entry \"x\" of level 65536, outside 0..65535"},
    RefusalCase{"level -1", MakeList("bad list", false, {{-1, "x"}}), "has an entry \"x\" of level -1, outside 0..65535"}),
    NamedBy(&RefusalCase::why));

TEST(WriterTest, AMasterOfManyListsIsRefusedForTheFirstThatCannotBeStored)
{
    // Looked at in parts side by side: whichever part fails first, the error
    // names the list that comes first.
    TempDir dir;
    const std::string path = dir.Path("master.esp");
    // The indices are deliberately not always ascending: for {12288, 4095} the error must name
    // list4095, whatever the order in which the failures are found.
    for (const std::vector<int>& bad : {std::vector<int>{19999}, {5000, 17000}, {12288, 4095}, {0, 8191, 19000}}) {
        CLeveledListArray lists;
        for (int i = 0; i < 20000; ++i) {
            const bool refused = std::find(bad.begin(), bad.end(), i) != bad.end();
            AddList(lists, MakeList("list" + std::to_string(i), false, {{refused ? 70000 : 1, "a"}}));
        }
        const int first = *std::min_element(bad.begin(), bad.end());
        try {
            WritePluginFile(path, lists);
            FAIL() << "written, list " << first;
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), path + " cannot be written: the list \"list" + std::to_string(first) +
                                                 "\" has an entry \"a\" of level 70000, outside 0..65535.");
        }
        // No master existed before, so a refusal must not create one either.
        EXPECT_FALSE(fs::exists(path));
    }
}

// An item list "x" whose record holds exactly `dataSize` bytes of data: 43
// bytes before the entries, 21 for each entry "ab", the last id filling the rest.
CLeveledList WithDataSize(std::size_t dataSize)
{
    // The 43 bytes are NAME 10, DATA 12, NNAM 9 and INDX 12; an entry "ab" takes INAM 11 and INTV
    // 10. The size asked for must be at least 62, since the subtractions below are unsigned and
    // would wrap.
    CLeveledList l = MakeList("x", false);
    std::size_t size = 43;
    // Stops with 22 to 42 bytes left for sizes beyond 85, which is room for one last entry. For
    // 65519 it adds 3116 entries, 65436 bytes, and leaves 40.
    for (; dataSize - size > 2 * 21; size += 21)
        l.AppendEntry(1, "ab");
    // An entry takes 19 bytes besides the letters of its id: two subrecord heads of 8, the byte
    // after the text and the 2 byte level. The 40 bytes left for 65519 thus become an id of 21
    // letters.
    l.AppendEntry(2, std::string(dataSize - size - 19, 'z'));
    return l;
}

class WriterRecordSizeTest : public testing::TestWithParam<std::size_t> {};

// Around 64 KiB, where the data size first needs its upper bytes, and well
// beyond: the size is written in full, every entry is read back.
TEST_P(WriterRecordSizeTest, WritesTheRecordWholeAndReadsItBack)
{
    const CLeveledList list = WithDataSize(GetParam());
    // The entries are copied out so that the expected record comes from ListRecordBytes and not
    // from the function under test.
    std::vector<TestEntry> entries;
    for (const auto& e : list.m_entries)
        entries.push_back({e.m_nLevel, std::string(e.m_strId)});
    const PluginBytes expected = ListRecordBytes("LEVI", "x", 0, 0, entries);
    // Confirms that WithDataSize really hit the size, without which the case would miss its
    // boundary.
    ASSERT_EQ(expected.size(), 16 + GetParam());
    EXPECT_EQ(ListRecord(list), expected.bytes());

    CLeveledListArray lists;
    // The neighbours show whether the size in the header is right: a wrong one would make the
    // reader look for the next record in the wrong place and lose "after".
    AddList(lists, MakeList("before", true, {{1, "a"}}));
    AddList(lists, list);
    AddList(lists, MakeList("after", false, {{1, "b"}}));
    TempDir dir;
    const std::string path = dir.Path("m.esp");
    WritePluginFile(path, lists);
    CLeveledListArray back;
    ReadPlugin(back, path);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.GetAt(0)->m_strName, "before");
    EXPECT_EQ(Render(*back.GetAt(1)), Render(list));
    EXPECT_EQ(back.GetAt(2)->m_strName, "after");
}

// With the 16 header bytes, 65519 and 65520 bring the whole record to 65535 and 65536 bytes; the
// next three values do the same for the data size alone.
INSTANTIATE_TEST_SUITE_P(DataSizes, WriterRecordSizeTest,
                         testing::Values(65519, 65520, 65535, 65536, 65537, 0x1FFFF, 123456, 1234567),
                         NamedBy([](std::size_t size) { return std::to_string(size) + " bytes"; }));

// One list of 200 entries. An entry takes at least 26 bytes, so the file is well over 5000 bytes,
// which the disk full test needs to pass its limit of 1000.
CLeveledListArray SomeLists()
{
    CLeveledListArray lists;
    CLeveledList l = MakeList("new", false);
    for (int i = 0; i < 200; ++i)
        l.AppendEntry(i, "entry_" + std::to_string(i));
    AddList(lists, l);
    return lists;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(quenbrook::PathFromUtf8(folder)))
        names.push_back(quenbrook::Utf8FromPath(e.path().filename()));
    // A directory iterator gives names in no particular order, and the callers compare with a
    // fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriterTest, AListThatCannotBeStoredFarIntoALargeMasterLeavesTheMasterUntouched)
{
    // The levels of a large master are looked at as its records are built:
    // the list refused is still the first that fails, whatever else fails
    // with it, and the master is as it was, not even rewritten where it is
    // written in place (a second name of it).
    const struct
    {
        const char* what;
        std::vector<int> bad;
        bool linked;
        bool viaSession;
        // Here the refusal of the list must win over the missing folder: the expected cause is
        // still CannotStore.
        bool folderMissing;
    } cases[] = {
        {"the last list", {19999}, false, false, false},
        {"two, the first of them in an earlier block", {17000, 5000}, false, true, false},
        {"written in place", {19999}, true, false, false},
        {"written in place by the session", {3, 12000}, true, true, false},
        {"in a folder that is not there", {15000}, false, false, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = c.folderMissing ? dir.Path("missing/master.esp") : dir.Write("master.esp", "old master");
        if (c.linked)
            fs::create_hard_link(quenbrook::PathFromUtf8(path), quenbrook::PathFromUtf8(dir.Path("link.esp")));
        // Taken after the hard link is made, so the link counts among the names that must remain.
        const std::vector<std::string> before = FolderNames(dir.path());
#ifndef _WIN32
        // A write in place that is undone leaves the file's last change behind.
        const auto changed = [&] {
            struct stat st {};
            EXPECT_EQ(::stat(path.c_str(), &st), 0) << c.what;
            // The status change time moves with a write to the file even when the same bytes are
            // put back, which comparing contents could not show.
            return std::pair(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
        };
        const auto changedBefore = c.folderMissing ? std::pair<time_t, long>() : changed();
#endif
        CLeveledListArray lists;
        // With its two entries a record takes about 160 bytes, so the 20000 lists make a file of
        // some 3 MB.
        for (int i = 0; i < 20000; ++i) {
            const bool refused = std::find(c.bad.begin(), c.bad.end(), i) != c.bad.end();
            // Records of some size, so that the master takes several blocks.
            AddList(lists, MakeList("list" + std::to_string(i), false,
                                    {{refused ? 70000 : 1, "a"}, {2, std::string(60, 'b')}}));
        }
        const int first = *std::min_element(c.bad.begin(), c.bad.end());
        try {
            if (c.viaSession) {
                // The session lives inside the try block, so it is already destroyed when the
                // handler and the checks after it look at the master.
                MasterSession session(path, MasterSession::Locking::Throughout);
                session.Write(std::move(lists));
            } else {
                WritePluginFile(path, lists);
            }
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": written";
        } catch (const FileError& e) {
            EXPECT_EQ(e.cause(), FileError::Cause::CannotStore) << c.what;
            EXPECT_EQ(std::string(e.what()), quenbrook::FullPath(path) + " cannot be written: the list \"list" +
                                                 std::to_string(first) + "\" has an entry \"a\" of level 70000, outside 0..65535.")
                << c.what;
        }
        // Must come before "expected" is written below, which would add a name to the folder.
        EXPECT_EQ(FolderNames(dir.path()), before) << c.what;
        if (c.folderMissing)
            continue;
        EXPECT_EQ(ReadBytes(path), ReadBytes(dir.Write("expected", "old master"))) << c.what;
#ifndef _WIN32
        EXPECT_EQ(changed(), changedBefore) << c.what;
#endif
    }
}

#ifndef _WIN32
// Not on Windows: Wine knows no file size limit, and a full disk for it would
// have to be mounted from the Linux side.
TEST(WriterFailureTest, FullDiskLeavesTheOldMasterAndNoPartialFile)
{
    TempDir dir;
    std::string path = dir.Write("master.esp", "old master bytes");
    // A file size limit makes the write fail as a full disk does.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The text is kept and compared later, once the limit and the signal handler are back in
    // place. It stays empty if nothing is thrown, and the comparison then fails.
    std::string message;
    try {
        WritePluginFile(path, SomeLists());
    } catch (const FileError& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(message, "Disk full while accessing " + path + ".");
    EXPECT_EQ(ReadBytes(path), ReadBytes(dir.Write("expected", "old master bytes")));
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"expected", "master.esp"}));
}
#endif

// The lists can be stored here, so the missing folder is what gets reported.
TEST(WriterFailureTest, MissingFolderIsNotFound)
{
    TempDir dir;
    std::string path = dir.Path("no such folder/master.esp");
    try {
        WritePluginFile(path, SomeLists());
        FAIL() << "written";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), path + " was not found.");
    }
}

TEST(WriterFailureTest, FolderInPlaceOfTheMasterIsRefused)
{
    TempDir dir;
    std::string path = dir.Path("master.esp");
    fs::create_directory(quenbrook::PathFromUtf8(path));
    try {
        WritePluginFile(path, SomeLists());
        FAIL() << "written";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::IsDirectory);
        EXPECT_EQ(std::string(e.what()), path + " is a folder, not a file.");
    }
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"master.esp"}));
    // Nothing may have been written into the folder that stands in the master's place either.
    EXPECT_TRUE(fs::is_empty(quenbrook::PathFromUtf8(path)));
}

// On Windows the permissions are the read-only attribute, which this program
// refuses itself: a rename would replace such a file, and Wine lets root write it.
TEST(WriterFailureTest, ReadOnlyMasterIsNotReplaced)
{
#ifndef _WIN32
    // Root passes the permission check, so the write would succeed and the test would fail for no
    // fault of the writer.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
#endif
    TempDir dir;
    std::string path = dir.Write("master.esp", "read only");
    // Replaces the whole set of permissions: the owner may still read, which the comparison at the
    // end needs, and nobody may write.
    fs::permissions(quenbrook::PathFromUtf8(path), fs::perms::owner_read);
    try {
        WritePluginFile(path, SomeLists());
        FAIL() << "written";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Access to " + path + " was denied.");
    }
    EXPECT_EQ(ReadBytes(path), ReadBytes(dir.Write("expected", "read only")));
}

#ifdef _WIN32
// Windows only: what the permissions are elsewhere, its attributes are here.
// Wine keeps none of them through a rename by itself.
TEST(WriterTest, KeepsTheAttributesOfTheMaster)
{
    TempDir dir;
    std::string path = dir.Write("master.esp", "old");
    const std::wstring wide = quenbrook::WideFromUtf8(path);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    WritePluginFile(path, SomeLists());
    CLeveledListArray back;
    ReadPlugin(back, path);
    // Shows that the new content is in place, so the attributes checked next belong to a file that
    // was really written.
    EXPECT_EQ(back.GetCount(), 1);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << attributes;
    // Also catches a failed query: INVALID_FILE_ATTRIBUTES has every bit set, which would pass the
    // check for hidden but not this one.
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY) << attributes;
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"master.esp"}));
}
#else
// Not on Windows: Wine makes no symbolic links, and its permissions are attributes.
TEST(WriterTest, ReplacesTheTargetOfALinkAndKeepsPermissions)
{
    TempDir dir;
    std::string target = dir.Write("real/master.esp", "old");
    ::chmod(target.c_str(), 0640);
    std::string link = dir.Path("link.esp");
    // A relative link target is resolved from the folder of the link, not from the current
    // directory, so this leads to the file in "real".
    fs::create_symlink("real/master.esp", link);
    WritePluginFile(link, SomeLists());
    // A rename onto the link's own path would have put a plain file in its place and left the
    // target old.
    EXPECT_TRUE(fs::is_symlink(link));
    CLeveledListArray back;
    ReadPlugin(back, target);
    EXPECT_EQ(back.GetCount(), 1);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Looks beside the target, not beside the link, for a temporary file left behind.
    EXPECT_EQ(FolderNames(dir.Path("real")), (std::vector<std::string>{"master.esp"}));
}

#endif

} // namespace
