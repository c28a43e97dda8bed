// Share modes between processes of this program: what each of them may do
// while another reads or writes a file, and that no update is lost.

#include "automerge/AutoMerge.h"
#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/InputFile.h"
#include "plugin/MasterSession.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "tests/CaseName.h"
#include "tests/FaultHelpers.h"
#include "tests/ListHelpers.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

// Builds contents that can be recognised by one name: the tests write OneList("new") and then look
// for "new" to tell which write reached the file.
CLeveledListArray OneList(const std::string& name)
{
    CLeveledListArray lists;
    AddList(lists, MakeList(name, false, {{1, name + "_id"}}));
    return lists;
}

// Keeps the order and any duplicates of the array, so comparing with a vector also checks how many
// lists there are.
std::vector<std::string> NamesOf(const CLeveledListArray& lists)
{
    std::vector<std::string> names;
    for (int i = 0; i < lists.GetCount(); ++i)
        names.push_back(lists.GetAt(i)->m_strName);
    return names;
}

// Opens the file afresh, without a session's lock, and so fails with FileError while a session
// holds the master. To look at lists that a session has returned, use NamesOf.
std::vector<std::string> Names(const std::string& path)
{
    CLeveledListArray lists;
    ReadPlugin(lists, path);
    return NamesOf(lists);
}

// What happens to each operation of ours while another process holds the file.
struct ShareCase
{
    const char* what;
    LockMode heldElsewhere;
    std::function<void(const std::string&)> operation;
    // True if the operation must end in a sharing violation, false if it must go through without
    // an exception.
    bool refused;
};

class ShareModeTest : public testing::TestWithParam<ShareCase> {};

TEST_P(ShareModeTest, ReadingDeniesWritersAndWritingSharesNothing)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {{1, "a"}}).bytes());
    const auto before = ReadBytes(path);
    {
        // The inner scope ends the other process's hold before the file is read again below, since
        // an exclusive hold would keep that read out as well.
        ForeignLock other(path, GetParam().heldElsewhere);
        if (GetParam().refused) {
            try {
                GetParam().operation(path);
                FAIL() << GetParam().what << ": not refused";
            } catch (const FileError& e) {
                EXPECT_EQ(e.cause(), FileError::Cause::SharingViolation) << GetParam().what;
                EXPECT_EQ(e.what(), SharingViolationText(path)) << GetParam().what;
            }
        } else {
            EXPECT_NO_THROW(GetParam().operation(path)) << GetParam().what;
        }
    }
    if (GetParam().refused) {
        EXPECT_EQ(ReadBytes(path), before) << GetParam().what;
    }
    // Neither a refused write nor a lock may leave another file, such as a temporary one, beside
    // the master.
    EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"master.esp"}) << GetParam().what;
}

const auto kRead = [](const std::string& path) {
    CLeveledListArray lists;
    ReadPlugin(lists, path);
};
const auto kWrite = [](const std::string& path) { WritePluginFile(path, OneList("new")); };
const auto kLock = [](const std::string& path) { FileLock lock(path); };
// Creating the session is the whole operation: with Locking::Throughout the refusal must come from
// the constructor, before anything is read.
const auto kSession = [](const std::string& path) { MasterSession session(path, MasterSession::Locking::Throughout); };

// Two readers are the one pair that gets along. With LockMode::Shared held elsewhere kRead passes,
// but kWrite, kLock and kSession are refused, because each of them needs the file to itself.
INSTANTIATE_TEST_SUITE_P(Cases, ShareModeTest, testing::Values(
    ShareCase{"read while another reads", LockMode::Shared, kRead, false},
    ShareCase{"read while another writes", LockMode::Exclusive, kRead, true},
    ShareCase{"write while another reads", LockMode::Shared, kWrite, true},
    ShareCase{"write while another writes", LockMode::Exclusive, kWrite, true},
    ShareCase{"lock while another reads", LockMode::Shared, kLock, true},
    ShareCase{"a merge's session while another reads", LockMode::Shared, kSession, true}),
    NamedBy(&ShareCase::what));

// Follows one session through a read and two writes, with no gap in which another program could
// get at the master. After each step it checks either the lists the session returns or the state
// of its lock.
TEST(MasterSessionTest, ReadsWritesAndReadsBackUnderTheLockItHolds)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {}).bytes());
    MasterSession session(path, MasterSession::Locking::Throughout);
    EXPECT_TRUE(LockedElsewhere(path));
    EXPECT_EQ(NamesOf(session.Read()), std::vector<std::string>{"old"});
    EXPECT_EQ(NamesOf(session.Write(OneList("new"))), std::vector<std::string>{"new"});
    // The lock has moved to the file written, so that nothing came between the
    // write and the read-back, nor comes before the next write.
    EXPECT_TRUE(LockedElsewhere(path));
    ASSERT_TRUE(session.lock());
    // If the write put a new file at the path while the lock stayed on the old one, the two
    // identities would differ.
    EXPECT_EQ(session.lock()->identity(), CurrentIdentity(path));
    EXPECT_EQ(NamesOf(session.Write(OneList("newer"))), std::vector<std::string>{"newer"});
    // Readers of their own are kept out, the master among the plugins is not.
    EXPECT_THROW(Names(path), FileError);
    CLeveledListArray asPlugin;
    // Handing over the session's lock lets this read pass where Names(path) has just been refused.
    // A merge needs this when the master is also listed as a plugin.
    ReadPluginFile(asPlugin, InputFile(path, session.lock()));
    EXPECT_EQ(NamesOf(asPlugin), std::vector<std::string>{"newer"});
}

TEST(FileLockTest, AReaderOfThisProcessKeepsItsOwnWriterOut)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", "");
    // Has to stay alive across the write below, as its open file is what keeps the writer out. The
    // file starts empty, so a size of 0 afterwards shows that nothing was written.
    InputFile reading(path);
    EXPECT_THROW(WritePluginFile(path, OneList("new")), FileError);
    EXPECT_EQ(fs::file_size(path), 0u);
}

// The window's way: it reads on one click and writes on another, holding the
// lock only while it writes. Another program may change the master between;
// the write would then lose that update, and is refused.
struct ChangedSinceReadCase
{
    const char* what;
    // Plays the other program. It is called between the session's Read and Write, with the test's
    // folder and the master's path.
    std::function<void(const TempDir&, const std::string&)> change;
    std::string text;  // %1 stands for the path
};

class ChangedSinceReadTest : public testing::TestWithParam<ChangedSinceReadCase> {};

TEST_P(ChangedSinceReadTest, IsRefusedAndTheOtherProgramsFileStays)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {}).bytes());
    MasterSession session(path, MasterSession::Locking::WhileWriting);
    EXPECT_EQ(NamesOf(session.Read()), std::vector<std::string>{"old"});
    // With Locking::WhileWriting nothing is held after Read, which is what lets the change below
    // happen at all.
    EXPECT_FALSE(LockedElsewhere(path));
    GetParam().change(dir, path);
    const bool exists = fs::exists(path);
    // Taken after the change and before the refused write, so it is the other program's version
    // that must survive. One case removes the master, and then there are no bytes to read.
    const auto after = exists ? ReadBytes(path) : std::vector<std::uint8_t>{};
    std::string expected = GetParam().text;
    expected.replace(expected.find("%1"), 2, path);
    try {
        session.Write(OneList("stale"));
        FAIL() << GetParam().what << ": written";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), expected) << GetParam().what;
    }
    // A master that was removed must stay removed; the refused write may not create it again.
    EXPECT_EQ(fs::exists(path), exists) << GetParam().what;
    if (exists) {
        EXPECT_EQ(ReadBytes(path), after) << GetParam().what;
        // The refusal has to give up the lock taken for the write, or other programs would be kept
        // out for as long as the session lives.
        EXPECT_FALSE(LockedElsewhere(path)) << GetParam().what;
    }
}

const std::string kChangedText =
    "%1 was changed by another program since it was read; choose it again to merge into it.";

INSTANTIATE_TEST_SUITE_P(Changes, ChangedSinceReadTest, testing::Values(
    ChangedSinceReadCase{"written by another session of ours",
                         [](const TempDir&, const std::string& path) {
                             // This second session can write because the outer one holds no lock
                             // at this point.
                             MasterSession other(path, MasterSession::Locking::WhileWriting);
                             other.Read();
                             other.Write(OneList("from_another"));
                         },
                         kChangedText},
    ChangedSinceReadCase{"rewritten in place",
                         [](const TempDir&, const std::string& path) {
                             // The same file stays in place and grows by four bytes, so looking
                             // for a different file at the path would not be enough. The temporary
                             // stream closes at the end of the statement, which puts the bytes in
                             // the file before the session writes.
                             std::ofstream(path, std::ios::binary | std::ios::app) << "more";
                         },
                         kChangedText},
    ChangedSinceReadCase{"removed", [](const TempDir&, const std::string& path) { fs::remove(path); },
                         "%1 was not found."}),
    NamedBy(&ChangedSinceReadCase::what));

// A session's own changes must not count as those of another program. After "first" is written and
// the file touched, "second" is accepted without a new Read, but bytes appended from outside still
// block "third".
TEST(MasterSessionTest, AfterItsOwnWriteOrATouchTheMasterIsStillTheOneRead)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {{1, "a"}}).bytes());
    MasterSession session(path, MasterSession::Locking::WhileWriting);
    session.Read();
    session.Write(OneList("first"));
    const auto written = ReadBytes(path);
    // May leave a trace on the file but not in its bytes, and the session has to go on regarding
    // the file as the one it knows.
    session.Touch();
    EXPECT_EQ(ReadBytes(path), written);
    EXPECT_EQ(NamesOf(session.Write(OneList("second"))), std::vector<std::string>{"second"});
    // A touch after another program's change does not make it the file read.
    std::ofstream(path, std::ios::binary | std::ios::app) << "more";
    session.Touch();
    EXPECT_THROW(session.Write(OneList("third")), FileError);
}

// Programs that take no locks: what they do to the master while a merge holds
// it is not overwritten.
struct ForeignChangeCase
{
    const char* what;
    std::function<void(const TempDir&, const std::string&)> change;
    // Expected of the session's write where the change succeeds. The Windows test does not use it,
    // as there the change itself fails.
    FileError::Cause cause;
};

class ForeignChangeTest : public testing::TestWithParam<ForeignChangeCase> {};

#ifdef _WIN32
// Windows only: there a master that a merge holds is shared with readers only,
// so programs that take no locks cannot change it meanwhile; the merge writes.
TEST_P(ForeignChangeTest, IsRefusedByTheSystemAndTheMergeWrites)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {}).bytes());
    const auto before = ReadBytes(path);
    MasterSession session(path, MasterSession::Locking::Throughout);
    session.Read();
    // Any exception will do, because the cases fail in different ways: rename and remove throw
    // filesystem_error, the in-place case a runtime_error.
    EXPECT_ANY_THROW(GetParam().change(dir, path)) << GetParam().what;
    EXPECT_EQ(ReadBytes(path), before) << GetParam().what;
    EXPECT_EQ(NamesOf(session.Write(OneList("new"))), std::vector<std::string>{"new"}) << GetParam().what;
}
#else
TEST_P(ForeignChangeTest, IsNotOverwritten)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {}).bytes());
    MasterSession session(path, MasterSession::Locking::Throughout);
    session.Read();
    // The call is not guarded: here the change goes through although the session holds its lock,
    // so it is left to the session's Write to notice it.
    GetParam().change(dir, path);
    const bool exists = fs::exists(path);
    const auto after = exists ? ReadBytes(path) : std::vector<std::uint8_t>{};
    try {
        session.Write(OneList("new"));
        FAIL() << GetParam().what << ": written";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), GetParam().cause) << GetParam().what;
        EXPECT_EQ(e.path(), path);
    }
    EXPECT_EQ(fs::exists(path), exists);
    if (exists) {
        EXPECT_EQ(ReadBytes(path), after) << GetParam().what;
    }
    // In the rename case other.esp has become the master, so a single name is expected there too.
    // Any further entry would be something the refused write left behind.
    EXPECT_EQ(FolderEntries(dir.path()), exists ? std::set<std::string>{"master.esp"} : std::set<std::string>{});
}
#endif

INSTANTIATE_TEST_SUITE_P(Changes, ForeignChangeTest, testing::Values(
    ForeignChangeCase{"replaced by a rename",
                      [](const TempDir& d, const std::string& path) {
                          fs::rename(PathFromUtf8(d.Write("other.esp", "another program's master")), PathFromUtf8(path));
                      },
                      FileError::Cause::SharingViolation},
    ForeignChangeCase{"rewritten in place",
                      [](const TempDir&, const std::string& path) {
                          std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::app);
                          // A stream reports failure by its state and does not throw. The flush
                          // makes a failed write show here and not unnoticed in the destructor,
                          // and the throw is what the Windows test waits for.
                          if (!(out << "more" << std::flush))
                              throw std::runtime_error("not written");
                      },
                      FileError::Cause::SharingViolation},
    ForeignChangeCase{"removed", [](const TempDir&, const std::string& path) { fs::remove(PathFromUtf8(path)); },
                      FileError::Cause::NotFound}),
    NamedBy(&ForeignChangeCase::what));

TEST(FileLockTest, ANewFileIsNotWrittenOverOneThatAppearedMeanwhile)
{
    TempDir dir;
    const std::string path = dir.Path("master.esp");
    MasterSession session(path, MasterSession::Locking::Throughout, FileLock::Missing::Allow);
    ASSERT_TRUE(session.lock());
    // The session has a lock although there is no file yet, and the lock remembers that absence.
    // The write below is measured against it, so a file that has turned up since makes it fail.
    EXPECT_FALSE(session.lock()->identity().exists());
    dir.Write("master.esp", "made by another");
    EXPECT_THROW(session.Write(OneList("new")), FileError);
    // The same text is written to a second file so that both sides are read by ReadBytes and
    // compare as bytes.
    EXPECT_EQ(ReadBytes(path), ReadBytes(dir.Write("expected", "made by another")));
}

TEST(FileLockTest, MissingFileIsNotFoundUnlessAllowed)
{
    TempDir dir;
    const std::string path = dir.Path("master.esp");
    try {
        FileLock lock(path);
        FAIL() << "locked";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), path + " was not found.");
    }
    // Trying to lock a missing file must not create it, as opening it for writing easily could.
    EXPECT_FALSE(fs::exists(path));
}

// The automatic merge of the window refuses, before it reads any plugin, a
// master that has changed since it was read.
TEST(FileLockTest, MergeAllRefusesAMasterChangedSinceItWasRead)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {}).bytes());
    MasterSession session(path, MasterSession::Locking::WhileWriting);
    // MergeAllPlugins takes the master's lists through a unique_ptr, so the result of Read is
    // moved to the heap first.
    auto master = std::make_unique<CLeveledListArray>(session.Read());
    WritePluginFile(path, OneList("written_meanwhile"));
    // A real plugin with one list, so that the FileError below cannot be put down to a plugin that
    // is not there.
    dir.Write("Data Files/p.esp", ListRecordBytes("LEVI", "p", 0, 0, {}).bytes());
    std::unique_ptr<CLeveledListArray> plugin;
    int pluginsRead = 0;
    AutoMergeOptions options;
    // Counts the plugins the merge gets to. A count of 0 after the exception shows that the master
    // was checked before the first of them.
    options.hooks.beforePlugin = [&](int, const std::string&) { ++pluginsRead; };
    EXPECT_THROW(MergeAllPlugins(session, master, dir.Path("Data Files"), {"p.esp"}, plugin, options), FileError);
    EXPECT_EQ(pluginsRead, 0);
    EXPECT_EQ(Names(path), std::vector<std::string>{"written_meanwhile"});
}

} // namespace
