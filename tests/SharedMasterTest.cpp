// A master shared through its group by several users: whoever of them merges,
// the master stays in the group with its permissions, so that the others may
// still merge; its owner stays wherever the writer may keep it.

#include "tests/ChildCli.h"
#include "tests/PluginBytes.h"
#include "tests/TestUsers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct MergeStep
{
    const char* writer;  // "alice", "bob" or "root"
    const char* owner;   // who owns the master afterwards
};

TEST(SharedMasterTest, KeepsItsGroupWhoeverOfTheGroupMerges)
{
    std::string whyNot;
    const std::optional<SharedGroup> users = SharedGroupUsers(whyNot);
    if (!users)
        GTEST_SKIP() << whyNot;
    auto user = [&](const std::string& name) { return name == "alice" ? users->alice : users->bob; };
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    // A folder the group may write, without the set-group-id bit that would
    // give new files its group anyway.
    const std::string folder = dir.Path("shared");
    fs::create_directory(folder);
    users->alice.Own(folder, users->group);
    ::chmod(folder.c_str(), 0775);
    const std::string master = dir.Write("shared/master.esp", ListRecordBytes("LEVI", "m", 0, 0, {}).bytes());
    users->alice.Own(master, users->group);
    ::chmod(master.c_str(), 0664);

    // Each step merges a list of its own, and must be allowed to.
    const MergeStep steps[] = {{"bob", "bob"}, {"alice", "alice"}, {"root", "alice"}, {"bob", "bob"}};
    int step = 0;
    for (const MergeStep& s : steps) {
        const std::string what = std::string("step ") + std::to_string(++step) + ", " + s.writer;
        const std::string list = "from_step_" + std::to_string(step);
        const std::string plugin = dir.Write(list + ".esp", ListRecordBytes("LEVI", list, 0, 0, {{1, "x"}}).bytes());
        ::chmod(plugin.c_str(), 0644);
        const bool asRoot = std::string(s.writer) == "root";
        CliResult r = ChildCli({"merge", master, plugin}, [&] { return asRoot || user(s.writer).Become(); }).Wait();
        ASSERT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(ChildCli({"show", master, list}).Wait().status, 0) << what << ": the list is not there";

        struct stat st {};
        ASSERT_EQ(::stat(master.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, users->group) << what;
        EXPECT_EQ(st.st_mode & 07777, 0664u) << what;
        EXPECT_EQ(st.st_uid, user(s.owner).uid) << what;
        EXPECT_EQ(st.st_nlink, 1u) << what << ": replaced, not written in place";
    }
}

} // namespace
