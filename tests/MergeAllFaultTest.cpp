// "Merge All Loaded Plugins" when files vanish while it runs: the run stops with
// the error naming the file, and the master is not written.

#include "automerge/AutoMerge.h"
#include "platform/FileError.h"
#include "plugin/MasterSession.h"
#include "tests/CaseName.h"
#include "tests/FaultHelpers.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

struct VanishCase
{
    const char* what;
    const char* removed;  // relative to the test's folder
};

class MergeAllVanishTest : public testing::TestWithParam<VanishCase> {};

TEST_P(MergeAllVanishTest, StopsTheRunAndWritesNothing)
{
    TempDir dir;
    const std::string master = dir.Write("master.esp", ListRecordBytes("LEVI", "m", 0, 0, {{1, "m"}}).bytes());
    for (const char* name : {"One.esp", "Two.esp", "Three.esp"})
        dir.Write(std::string("Data Files/") + name, ListRecordBytes("LEVI", name, 0, 0, {{1, "x"}}).bytes());
    const std::string removed = dir.Path(GetParam().removed);
    const auto masterBefore = ReadBytes(master);

    MasterSession session(master, MasterSession::Locking::Throughout);
    auto lists = std::make_unique<CLeveledListArray>(session.Read());
    std::unique_ptr<CLeveledListArray> plugin;
    std::vector<int> read;
    AutoMergeOptions options;
    options.reading.threads = 0;  // so that Two.esp is opened only at its turn
    options.hooks.beforePlugin = [&](int index, const std::string&) {
        read.push_back(index);
        if (index == 1)
            fs::remove(removed);
    };
    bool written = false;
    options.hooks.afterWrite = [&] { written = true; };
    try {
        MergeAllPlugins(session, lists, dir.Path("Data Files"), {"One.esp", "Two.esp", "Three.esp"}, plugin, options);
        FAIL() << GetParam().what << ": no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::NotFound) << GetParam().what;
        EXPECT_EQ(e.what(), removed + " was not found.") << GetParam().what;
    }
    EXPECT_FALSE(written);
    const bool masterRemoved = removed == master;
    EXPECT_EQ(read, masterRemoved ? (std::vector<int>{0, 1, 2}) : (std::vector<int>{0, 1})) << GetParam().what;
    if (masterRemoved) {
        EXPECT_FALSE(fs::exists(master));
    } else {
        EXPECT_EQ(ReadBytes(master), masterBefore);
    }
    const std::set<std::string> left = masterRemoved ? std::set<std::string>{"Data Files"}
                                                     : std::set<std::string>{"Data Files", "master.esp"};
    EXPECT_EQ(FolderEntries(dir.path()), left);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeAllVanishTest, testing::Values(
    VanishCase{"the plugin about to be read", "Data Files/Two.esp"}
#ifndef _WIN32
    // Not on Windows, where no other program may remove a file that a merge holds.
    , VanishCase{"the master", "master.esp"}
#endif
    ), NamedBy(&VanishCase::what));

} // namespace
