// Masters that a rename cannot replace as a whole are written in place: every
// name of the file sees the new lists, and the file keeps its owner; nothing is
// left beside it. (Faults of that write are in FaultTest.cpp.)

#include "platform/FileIdentity.h"
#include "plugin/MasterSession.h"
#include "plugin/Writer.h"
#include "tests/CaseName.h"
#include "tests/ChildCli.h"
#include "tests/FaultHelpers.h"
#include "tests/ListHelpers.h"
#include "tests/PluginBytes.h"
#ifndef _WIN32
#include "tests/TestUsers.h"
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#endif

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

PluginBytes Lists(const std::string& prefix)
{
    PluginBytes file;
    for (int i = 0; i < 3; ++i)
        file.Append(ListRecordBytes("LEVI", prefix + std::to_string(i), 0, 0, {{i + 1, prefix + "_item"}}));
    return file;
}

std::string LongName(std::size_t bytes)
{
    return std::string(bytes - 4, 'm') + ".esp";
}

#ifdef _WIN32
// Windows only: the masters a rename cannot replace there, each merged by the
// tool: every name sees the new lists, the file stays the same file, and
// nothing is left beside it. (Bind mounts, sticky folders and other users are
// POSIX matters.)
TEST(UnreplaceableMasterTest, EveryNameSeesTheNewListsAndNothingIsLeftBeside)
{
    const struct
    {
        const char* what;
        std::string name;
        bool linked;
        bool created;
    } cases[] = {
        {"a second name in another folder", "master.esp", true, false},
        {"the longest name whose new file's name fits", LongName(233), false, false},
        {"a name of 240 letters", LongName(240), false, false},
        {"a name of 255 letters", LongName(255), false, false},
        {"a new master with a name of 255 letters", LongName(255), false, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string plugin = dir.Write("plugin.esp", Lists("new").bytes());
        const std::string reference = dir.Write("reference/master.esp", Lists("old").bytes());
        ASSERT_EQ(ChildCli({"merge", reference, plugin}).Wait().status, 0);
        const std::string expected = ChildCli({"dump", reference}).Wait().out;
        const std::string master = c.created ? dir.Path("game/" + c.name) : dir.Write("game/" + c.name, Lists("old").bytes());
        fs::create_directories(PathFromUtf8(dir.Path("game")));
        std::vector<std::string> names{master};
        if (c.linked) {
            names.push_back(dir.Path("backup/master-link.esp"));
            fs::create_directories(PathFromUtf8(dir.Path("backup")));
            fs::create_hard_link(PathFromUtf8(master), PathFromUtf8(names.back()));
        }
        if (c.created) {
            ASSERT_EQ(ChildCli({"merge", "--create", master, reference}).Wait().status, 0) << c.what;
        }
        const FileIdentity before = CurrentIdentity(master);
        std::set<std::string> entries = FolderEntries(dir.Path("game"));
        CliResult r = ChildCli({"merge", master, plugin}).Wait();
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        for (const std::string& name : names)
            EXPECT_EQ(ChildCli({"dump", name}).Wait().out, expected) << c.what << ": " << name;
        // A rename makes it another file; a write in place keeps the file. A new
        // file's name is 22 letters longer than the master's.
        const bool inPlace = c.linked || c.name.size() + 22 > 255;
        EXPECT_EQ(CurrentIdentity(master).SameFile(before), inPlace) << c.what;
        EXPECT_EQ(FolderEntries(dir.Path("game")), entries) << c.what;
    }
}
#else
// A master as a case makes it.
struct Master
{
    std::string path;
    std::vector<std::string> otherNames;  // other paths of the same file
    TestUser writer;                      // who merges into it
    std::string skip;                     // why the case cannot be made here
    std::shared_ptr<void> undo;           // undone before the folder goes
};

struct UnreplaceableCase
{
    const char* what;
    std::function<Master(const TempDir&)> make;
    bool created = false;  // the master does not exist before: merge --create
};

Master InFolder(const TempDir& dir, const std::string& name)
{
    Master m;
    m.path = dir.Write("game/" + name, Lists("old").bytes());
    return m;
}

Master HardLinked(const TempDir& dir)
{
    Master m = InFolder(dir, "master.esp");
    fs::create_directory(dir.Path("backup"));
    m.otherNames.push_back(dir.Path("backup/master-link.esp"));
    fs::create_hard_link(m.path, m.otherNames.back());
    return m;
}

Master BindMounted(const TempDir& dir)
{
    Master m = InFolder(dir, "master.esp");
    m.otherNames.push_back(dir.Write("store/real.esp", Lists("old").bytes()));
    if (::mount(m.otherNames.back().c_str(), m.path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        m.skip = std::string("mount --bind was refused: ") + std::strerror(errno);
        return m;
    }
    m.undo = std::shared_ptr<void>(nullptr, [path = m.path](void*) { ::umount2(path.c_str(), MNT_DETACH); });
    return m;
}

// The folder is its owner's and sticky, open to all; the master may be
// written by all, but replaced only by its owner.
Master InSomeoneElsesStickyFolder(const TempDir& dir)
{
    Master m;
    std::string whyNot;
    const std::optional<SharedGroup> users = SharedGroupUsers(whyNot);
    if (!users) {
        m.skip = whyNot;
        return m;
    }
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.Path("sticky");
    fs::create_directory(folder);
    users->alice.Own(folder);
    ::chmod(folder.c_str(), 01777);
    m.path = dir.Write("sticky/master.esp", Lists("old").bytes());
    users->alice.Own(m.path);
    ::chmod(m.path.c_str(), 0666);
    m.writer = users->bob;
    return m;
}

class UnreplaceableMasterTest : public testing::TestWithParam<UnreplaceableCase> {};

TEST_P(UnreplaceableMasterTest, EveryNameSeesTheNewListsAndNothingIsLeftBeside)
{
    const UnreplaceableCase& c = GetParam();
    TempDir dir;
    const std::string plugin = dir.Write("plugin.esp", Lists("new").bytes());
    ::chmod(plugin.c_str(), 0644);
    auto merge = [&](const std::string& master) {
        std::vector<std::string> args{"merge"};
        if (c.created)
            args.push_back("--create");
        args.insert(args.end(), {master, plugin});
        return args;
    };
    // What the merge gives, made by a merge into a plain master.
    const std::string reference = dir.Write("reference/master.esp", Lists("old").bytes());
    ASSERT_EQ(ChildCli(merge(reference)).Wait().status, 0);
    const std::string expected = ChildCli({"dump", reference}).Wait().out;

    const Master m = c.make(dir);
    if (!m.skip.empty())
        GTEST_SKIP() << m.skip;
    struct stat before {};
    const bool existed = ::stat(m.path.c_str(), &before) == 0;
    ASSERT_NE(existed, c.created);
    const std::string folder = fs::path(m.path).parent_path();
    std::set<std::string> entries = FolderEntries(folder);
    if (c.created)
        entries.insert(fs::path(m.path).filename());

    CliResult r = ChildCli(merge(m.path), [&] { return m.writer.Become(); }).Wait();
    ASSERT_NE(r.status, ChildCli::kCannotPrepare) << "cannot become the writer";
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    std::vector<std::string> names{m.path};
    names.insert(names.end(), m.otherNames.begin(), m.otherNames.end());
    for (const std::string& name : names)
        EXPECT_EQ(ChildCli({"dump", name}).Wait().out, expected) << c.what << ": " << name;
    struct stat after {};
    ASSERT_EQ(::stat(m.path.c_str(), &after), 0);
    if (existed) {
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.what;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    }
    EXPECT_EQ(FolderEntries(folder), entries) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreplaceableMasterTest, testing::Values(
    UnreplaceableCase{"a second name in another folder", HardLinked},
    UnreplaceableCase{"a bind mount", BindMounted},
    UnreplaceableCase{"someone else's sticky folder", InSomeoneElsesStickyFolder},
    UnreplaceableCase{"a name of 244 bytes", [](const TempDir& d) { return InFolder(d, LongName(244)); }},
    UnreplaceableCase{"a name of 255 bytes", [](const TempDir& d) { return InFolder(d, LongName(255)); }},
    UnreplaceableCase{"a new master with a name of 255 bytes",
                      [](const TempDir& d) {
                          fs::create_directory(d.Path("game"));
                          return Master{d.Path("game/" + LongName(255)), {}, {}, {}, {}};
                      },
                      true}),
    NamedBy(&UnreplaceableCase::what));
#endif

// The window knows the master as its session last wrote it, and a merge's lock
// follows the file it wrote; written in place, the file keeps its inode, and
// both must still follow it.
TEST(InPlaceWriteTest, TheSessionKnowsTheMasterAsWrittenInPlace)
{
    TempDir dir;
    const std::string master = dir.Write("master.esp", Lists("old").bytes());
    fs::create_hard_link(PathFromUtf8(master), PathFromUtf8(dir.Path("other.esp")));
    CLeveledListArray lists;
    AddList(lists, MakeList("written", false, {{1, "a"}, {2, "b"}}));
    for (auto locking : {MasterSession::Locking::WhileWriting, MasterSession::Locking::Throughout}) {
        MasterSession session(master, locking);
        session.Read();
        for (int round = 0; round < 2; ++round) {
            const FileIdentity before = CurrentIdentity(master);
            EXPECT_EQ(session.Write(lists).GetCount(), 1) << "round " << round;
            EXPECT_NE(CurrentIdentity(master), before) << "round " << round;
            if (session.lock()) {
                EXPECT_EQ(session.lock()->identity(), CurrentIdentity(master)) << "round " << round;
            }
        }
        EXPECT_EQ(ReadBytes(master), ReadBytes(dir.Path("other.esp")));
    }
}

} // namespace
