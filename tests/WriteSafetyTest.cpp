// What the writer may touch: the master and one new file beside it, created
// exclusively with the master's permissions; no planted link is followed, and a
// new file that a killed writer left is removed by the next write.

#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/SaveFile.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "tests/FaultHelpers.h"
#include "tests/ListHelpers.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

CLeveledListArray SomeLists()
{
    CLeveledListArray lists;
    AddList(lists, MakeList("new", false, {{1, "a"}, {2, "b"}}));
    return lists;
}

// Every path below `root` with its kind and content (a link's target for a link).
std::map<std::string, std::string> Tree(const std::string& root)
{
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(e.path(), root).string();
        if (e.is_symlink()) {
            tree[name] = "link to " + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            auto bytes = ReadBytes(e.path().string());
            tree[name] = "file " + std::string(bytes.begin(), bytes.end());
        } else {
            tree[name] = "folder";
        }
    }
    return tree;
}

TEST(WriteSafetyTest, PlantedLinksAtTheNewFilesNamesAreNeitherFollowedNorRemoved)
{
    TempDir dir;
    dir.Write("outside/victim.esp", "must stay");
    const std::string master = dir.Write("game/master.esp", "old");
    // At the names the writer's new files take, and at the bare pattern.
    for (const char* name : {".master.esp.AAAAAA.tmp", ".master.esp.XXXXXX.tmp", ".master.esp.XXXXXX"})
        fs::create_symlink("../outside/victim.esp", dir.Path(std::string("game/") + name));
    fs::create_symlink("../outside", dir.Path("game/.master.esp.BBBBBB.tmp"));
    auto before = Tree(dir.path());

    WritePluginFile(master, SomeLists());

    auto after = Tree(dir.path());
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

INSTANTIATE_TEST_SUITE_P(Modes, PermissionTest, testing::Values(0600, 0640, 0644, 0660, 0604));

TEST(WriteSafetyTest, TheNewFileIsNeverOpenToOthersWhileItIsWritten)
{
    TempDir dir;
    const std::string master = dir.Write("master.esp", "old");
    ::chmod(master.c_str(), 0600);
    FileLock lock(master);
    SaveFile file(lock);
    for (const std::string& name : FolderEntries(dir.path())) {
        if (name == "master.esp")
            continue;
        struct stat st {};
        ASSERT_EQ(::lstat(dir.Path(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(st.st_mode & 077, 0u) << name;
        EXPECT_TRUE(name.starts_with(".master.esp.") && name.ends_with(".tmp")) << name;
    }
    EXPECT_EQ(FolderEntries(dir.path()).size(), 2u);
}

// A writer killed in the middle leaves its new file; one still being written
// is another's and stays.
TEST(WriteSafetyTest, TheNextWriteRemovesOnlyWhatADeadWriterLeft)
{
    TempDir dir;
    const std::string master = dir.Write("master.esp", "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t writer = ::fork();
    if (writer == 0) {
        FileLock lock(master);
        SaveFile file(lock);
        file.Write("partial", 7);
        char c = 'x';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    std::set<std::string> names = FolderEntries(dir.path());
    ASSERT_EQ(names.size(), 2u);
    const std::string dead = *std::find_if(names.begin(), names.end(), [](auto& n) { return n != "master.esp"; });
    EXPECT_EQ(ReadBytes(master), ReadBytes(dir.Write("expected", "old")));
    fs::remove(dir.Path("expected"));

    // A new file that a live writer holds, and files that only look like one.
    const std::string live = dir.Write(".master.esp.LIVE00.tmp", "in use");
    ForeignLock holder(live, LOCK_EX);
    dir.Write(".master.esp.short.tmp", "not of the pattern");
    dir.Write(".other.esp.ABCDEF.tmp", "another file's");

    WritePluginFile(master, SomeLists());
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{".master.esp.LIVE00.tmp", ".master.esp.short.tmp",
                                                                 ".other.esp.ABCDEF.tmp", "master.esp"}))
        << "the dead writer's " << dead << " should be gone, nothing else";
}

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

} // namespace
