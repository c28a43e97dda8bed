// Share modes between processes of this program: what each of them may do
// while another reads or writes a file, and that no update is lost.

#include "automerge/AutoMerge.h"
#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "tests/FaultHelpers.h"
#include "tests/ListHelpers.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/file.h>

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

bool LockedElsewhere(const std::string& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return fd && ::flock(fd.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

CLeveledListArray OneList(const std::string& name)
{
    CLeveledListArray lists;
    AddList(lists, MakeList(name, false, {{1, name + "_id"}}));
    return lists;
}

std::vector<std::string> Names(const std::string& path)
{
    CLeveledListArray lists;
    ReadPlugin(lists, path);
    std::vector<std::string> names;
    for (int i = 0; i < lists.GetCount(); ++i)
        names.push_back(lists.GetAt(i)->m_strName);
    return names;
}

// What happens to each operation of ours while another process holds the file.
struct ShareCase
{
    const char* what;
    int heldElsewhere;  // LOCK_SH or LOCK_EX
    std::function<void(const std::string&)> operation;
    bool refused;
};

class ShareModeTest : public testing::TestWithParam<ShareCase> {};

TEST_P(ShareModeTest, ReadingDeniesWritersAndWritingSharesNothing)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {{1, "a"}}).bytes());
    const auto before = ReadBytes(path);
    {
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
    EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"master.esp"}) << GetParam().what;
}

const auto kRead = [](const std::string& path) {
    CLeveledListArray lists;
    ReadPlugin(lists, path);
};
const auto kWrite = [](const std::string& path) { WritePluginFile(path, OneList("new")); };
const auto kLockShared = [](const std::string& path) { FileLock lock(path, FileLock::Mode::Shared); };
const auto kLockExclusive = [](const std::string& path) { FileLock lock(path, FileLock::Mode::Exclusive); };

INSTANTIATE_TEST_SUITE_P(Cases, ShareModeTest, testing::Values(
    ShareCase{"read while another reads", LOCK_SH, kRead, false},
    ShareCase{"read while another writes", LOCK_EX, kRead, true},
    ShareCase{"write while another reads", LOCK_SH, kWrite, true},
    ShareCase{"write while another writes", LOCK_EX, kWrite, true},
    ShareCase{"shared lock while another reads", LOCK_SH, kLockShared, false},
    ShareCase{"exclusive lock while another reads", LOCK_SH, kLockExclusive, true},
    ShareCase{"shared lock while another writes", LOCK_EX, kLockShared, true}));

TEST(FileLockTest, OwnReadsAndWritesShareTheLockThisProcessHolds)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {}).bytes());
    FileLock lock(path, FileLock::Mode::Exclusive);
    EXPECT_TRUE(LockedElsewhere(path));
    EXPECT_EQ(Names(path), std::vector<std::string>{"old"});
    WritePluginFile(path, OneList("new"));
    // The lock has moved to the file written, so that nothing comes between the
    // write and the read-back.
    EXPECT_TRUE(LockedElsewhere(path));
    EXPECT_EQ(lock.identity(), CurrentIdentity(path));
    EXPECT_EQ(Names(path), std::vector<std::string>{"new"});
    WritePluginFile(path, OneList("newer"));
    EXPECT_EQ(Names(path), std::vector<std::string>{"newer"});
}

TEST(FileLockTest, ASharedLockOfThisProcessKeepsItsOwnWriterOut)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", "");
    FileLock reading(path, FileLock::Mode::Shared);
    EXPECT_THROW(WritePluginFile(path, OneList("new")), FileError);
    EXPECT_EQ(fs::file_size(path), 0u);
}

// The window's way: it reads on one click and writes on another, so it keeps
// the identity of the file as read. Two of them interleave: A reads, B reads,
// A writes, B writes. B's write would lose A's update, and is refused.
TEST(FileLockTest, AWriterRefusesAMasterChangedSinceItWasRead)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {}).bytes());
    auto readAs = [&] {
        FileLock lock(path, FileLock::Mode::Shared);
        CLeveledListArray lists;
        ReadPlugin(lists, path);
        return lock.identity();
    };
    const FileIdentity a = readAs();
    const FileIdentity b = readAs();
    {
        FileLock lock(path, FileLock::Mode::Exclusive);
        lock.Expect(a);
        WritePluginFile(path, OneList("from_a"));
    }
    try {
        FileLock lock(path, FileLock::Mode::Exclusive);
        lock.Expect(b);
        WritePluginFile(path, OneList("from_b"));
        FAIL() << "B's write went through";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), SharingViolationText(path));
    }
    EXPECT_EQ(Names(path), std::vector<std::string>{"from_a"});
}

// Programs that take no locks: what they do to the file under our lock is not
// overwritten.
struct ForeignChangeCase
{
    const char* what;
    std::function<void(const TempDir&, const std::string&)> change;
    FileError::Cause cause;
};

class ForeignChangeTest : public testing::TestWithParam<ForeignChangeCase> {};

TEST_P(ForeignChangeTest, IsNotOverwritten)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {}).bytes());
    FileLock lock(path, FileLock::Mode::Exclusive);
    GetParam().change(dir, path);
    const bool exists = fs::exists(path);
    const auto after = exists ? ReadBytes(path) : std::vector<std::uint8_t>{};
    try {
        WritePluginFile(path, OneList("new"));
        FAIL() << GetParam().what << ": written";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), GetParam().cause) << GetParam().what;
        EXPECT_EQ(e.path(), path);
    }
    EXPECT_EQ(fs::exists(path), exists);
    if (exists) {
        EXPECT_EQ(ReadBytes(path), after) << GetParam().what;
    }
    EXPECT_EQ(FolderEntries(dir.path()), exists ? std::set<std::string>{"master.esp"} : std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Changes, ForeignChangeTest, testing::Values(
    ForeignChangeCase{"replaced by a rename",
                      [](const TempDir& d, const std::string& path) {
                          fs::rename(d.Write("other.esp", "another program's master"), path);
                      },
                      FileError::Cause::SharingViolation},
    ForeignChangeCase{"rewritten in place",
                      [](const TempDir&, const std::string& path) {
                          std::ofstream(path, std::ios::binary | std::ios::app) << "more";
                      },
                      FileError::Cause::SharingViolation},
    ForeignChangeCase{"removed", [](const TempDir&, const std::string& path) { fs::remove(path); },
                      FileError::Cause::NotFound}));

TEST(FileLockTest, ANewFileIsNotWrittenOverOneThatAppearedMeanwhile)
{
    TempDir dir;
    const std::string path = dir.Path("master.esp");
    FileLock lock(path, FileLock::Mode::Exclusive, FileLock::Missing::Allow);
    EXPECT_FALSE(lock.identity().exists);
    dir.Write("master.esp", "made by another");
    EXPECT_THROW(WritePluginFile(path, OneList("new")), FileError);
    EXPECT_EQ(ReadBytes(path), ReadBytes(dir.Write("expected", "made by another")));
}

TEST(FileLockTest, MissingFileIsNotFoundUnlessAllowed)
{
    TempDir dir;
    const std::string path = dir.Path("master.esp");
    try {
        FileLock lock(path, FileLock::Mode::Exclusive);
        FAIL() << "locked";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), path + " was not found.");
    }
    EXPECT_FALSE(fs::exists(path));
}

// The automatic merge, given the master's identity as read, refuses before it
// reads any plugin when the master has changed since.
TEST(FileLockTest, MergeAllRefusesAMasterChangedSinceItWasRead)
{
    TempDir dir;
    const std::string path = dir.Write("master.esp", ListRecordBytes("LEVI", "old", 0, 0, {}).bytes());
    auto master = std::make_unique<CLeveledListArray>();
    FileIdentity asRead;
    {
        FileLock lock(path, FileLock::Mode::Shared);
        ReadPlugin(*master, path);
        asRead = lock.identity();
    }
    WritePluginFile(path, OneList("written_meanwhile"));
    dir.Write("Data Files/p.esp", ListRecordBytes("LEVI", "p", 0, 0, {}).bytes());
    std::unique_ptr<CLeveledListArray> plugin;
    int pluginsRead = 0;
    AutoMergeOptions options;
    options.hooks.beforePlugin = [&](int, const std::string&) { ++pluginsRead; };
    options.masterAsRead = asRead;
    EXPECT_THROW(MergeAllPlugins(master, path, dir.Path("Data Files"), {"p.esp"}, plugin, options), FileError);
    EXPECT_EQ(pluginsRead, 0);
    EXPECT_EQ(Names(path), std::vector<std::string>{"written_meanwhile"});
}

} // namespace
