// What the writer may touch: the master and one new file beside it, created
// exclusively with the master's permissions; no planted link is followed, and a
// new file that a killed writer left is removed by the next write.

#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/SaveFile.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "tests/CaseName.h"
#include "tests/FaultHelpers.h"
#include "tests/ListHelpers.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

CLeveledListArray SomeLists()
{
    CLeveledListArray lists;
    AddList(lists, MakeList("new", false, {{1, "a"}, {2, "b"}}));
    return lists;
}

#ifndef _WIN32
// Not on Windows: Wine makes no symbolic links, and the permissions there are
// attributes (see WriterTest).
TEST(WriteSafetyTest, PlantedLinksAtTheNewFilesNamesAreNeitherFollowedNorRemoved)
{
    TempDir dir;
    dir.Write("outside/victim.esp", "must stay");
    const std::string master = dir.Write("game/master.esp", "old");
    // At the names the writer's new files take, and at the bare pattern.
    for (const char* name : {".master.esp.quenbrook-AAAAAA.tmp", ".master.esp.quenbrook-XXXXXX.tmp",
                             ".master.esp.quenbrook-XXXXXX"})
        fs::create_symlink("../outside/victim.esp", dir.Path(std::string("game/") + name));
    fs::create_symlink("../outside", dir.Path("game/.master.esp.quenbrook-BBBBBB.tmp"));
    auto before = FolderTree(dir.path());

    WritePluginFile(master, SomeLists());

    auto after = FolderTree(dir.path());
    ASSERT_NE(after["game/master.esp"], before["game/master.esp"]);
    after.erase("game/master.esp");
    before.erase("game/master.esp");
    EXPECT_EQ(after, before);
}

class PermissionTest : public testing::TestWithParam<mode_t> {};

TEST_P(PermissionTest, MasterKeepsItsPermissionsWhateverTheUmask)
{
    TempDir dir;
    const std::string master = dir.Write("master.esp", "old");
    ::chmod(master.c_str(), GetParam());
    mode_t oldMask = ::umask(077);
    WritePluginFile(master, SomeLists());
    ::umask(oldMask);
    struct stat st {};
    ASSERT_EQ(::stat(master.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, PermissionTest, testing::Values(0600, 0640, 0644, 0660, 0604),
                         NamedBy([](mode_t m) {
                             std::ostringstream mode;
                             mode << "mode 0" << std::oct << m;
                             return mode.str();
                         }));

TEST(WriteSafetyTest, TheNewFileIsNeverOpenToOthersWhileItIsWritten)
{
    TempDir dir;
    const std::string master = dir.Write("master.esp", "old");
    ::chmod(master.c_str(), 0600);
    FileLock lock(master);
    SaveFile file(lock);
    // More than the writer gathers, so that the new file is made.
    const std::vector<std::uint8_t> bytes(4 << 20, 'n');
    file.Write(bytes.data(), bytes.size());
    for (const std::string& name : FolderEntries(dir.path())) {
        if (name == "master.esp")
            continue;
        struct stat st {};
        ASSERT_EQ(::lstat(dir.Path(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(st.st_mode & 077, 0u) << name;
        EXPECT_TRUE(name.starts_with(".master.esp.quenbrook-") && name.ends_with(".tmp")) << name;
    }
    EXPECT_EQ(FolderEntries(dir.path()).size(), 2u);
}

#endif

std::vector<std::uint8_t> StartOfOurFile(const std::string& rest)
{
    std::vector<std::uint8_t> bytes = HeaderRecord(3);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

TEST(WriteSafetyTest, TheNextWriteRemovesWhatAKilledWriterLeft)
{
    TempDir dir;
    const std::string master = dir.Write("master.esp", "old");
    KillWriterMidWay(master, StartOfOurFile("LEVI"));
    std::set<std::string> names = FolderEntries(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(FileText(master), "old");

    WritePluginFile(master, SomeLists());
    EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"master.esp"});
}

// Only a file that this program's writer made and left is removed: its name
// bears the mark, it is a regular file of this user that no one holds, and it
// starts as the writer's files start.
enum class Made { File, HeldByALiveWriter, Link, Folder, OtherUsersFile };

struct LeftoverCase
{
    const char* what;
    const char* name;
    Made made;
    std::string content;
    bool removed;
};

TEST(WriteSafetyTest, TheNextWriteRemovesOnlyLeftoversOfItsOwn)
{
    const std::string ours(reinterpret_cast<const char*>(HeaderRecord(1).data()), 40);
    const std::vector<LeftoverCase> cases = {
        {"a killed writer's, cut short", ".master.esp.quenbrook-Dead01.tmp", Made::File, ours, true},
        {"a killed writer's, before it wrote", ".master.esp.quenbrook-Empty0.tmp", Made::File, "", true},
        {"a killed writer's, within the header", ".master.esp.quenbrook-Cut000.tmp", Made::File, ours.substr(0, 5),
         true},
        {"the user's backup", ".master.esp.backup.tmp", Made::File, ours, false},
        {"the pattern without the mark", ".master.esp.123456.tmp", Made::File, ours, false},
        {"the mark, other content", ".master.esp.quenbrook-Notes0.tmp", Made::File, "the user's notes", false},
        {"the mark, not of the pattern", ".master.esp.quenbrook-short.tmp", Made::File, ours, false},
        {"another master's", ".other.esp.quenbrook-ABCDEF.tmp", Made::File, ours, false},
        {"held by a live writer", ".master.esp.quenbrook-LIVE00.tmp", Made::HeldByALiveWriter, ours, false},
        {"a folder", ".master.esp.quenbrook-Fold00.tmp", Made::Folder, "", false},
#ifndef _WIN32
        // Not on Windows: Wine makes no symbolic links, and files are given away on POSIX systems only.
        {"a link to a file that starts alike", ".master.esp.quenbrook-Link00.tmp", Made::Link, ours, false},
        {"another user's", ".master.esp.quenbrook-Other0.tmp", Made::OtherUsersFile, ours, false},
#endif
    };
    TempDir dir;
    const std::string master = dir.Write("master.esp", "old");
    dir.Write("elsewhere/target", ours);
    std::vector<ForeignLock> holders;
    for (const LeftoverCase& c : cases) {
        const std::string path = dir.Path(c.name);
        switch (c.made) {
        case Made::File: dir.Write(c.name, c.content); break;
        case Made::HeldByALiveWriter: holders.emplace_back(dir.Write(c.name, c.content), LockMode::Exclusive); break;
        case Made::Folder: fs::create_directory(PathFromUtf8(path)); break;
#ifndef _WIN32
        case Made::Link: fs::create_symlink("elsewhere/target", path); break;
        case Made::OtherUsersFile:
            dir.Write(c.name, c.content);
            // Only root can give a file away; anyone else has no other user's file to test with.
            if (::geteuid() == 0)
                ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
            else
                fs::remove(path);
            break;
#else
        default: break;
#endif
        }
    }

    WritePluginFile(master, SomeLists());
    for (const LeftoverCase& c : cases) {
#ifndef _WIN32
        if (c.made == Made::OtherUsersFile && ::geteuid() != 0)
            continue;
#endif
        EXPECT_EQ(!fs::exists(fs::symlink_status(PathFromUtf8(dir.Path(c.name)))), c.removed) << c.what;
    }
    EXPECT_EQ(FileText(dir.Path("elsewhere/target")), ours);
}

#ifndef _WIN32
// Not on Windows, which has no umask: a new file there takes its folder's rights.
TEST(WriteSafetyTest, ANewMasterGetsTheUsualPermissions)
{
    TempDir dir;
    const std::string master = dir.Path("master.esp");
    mode_t oldMask = ::umask(027);
    WritePluginFile(master, SomeLists());
    ::umask(oldMask);
    struct stat st {};
    ASSERT_EQ(::stat(master.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"master.esp"});
}

#endif

} // namespace
