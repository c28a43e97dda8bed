// The command-line tool under faults: a full disk, a kill at any moment, files
// it may not touch, another merge at the same time, and things that are not
// plugins. Each checks the master afterwards byte for byte.

#include "platform/ContainingFolder.h"
#include "tests/CaseName.h"
#include "tests/ChildCli.h"
#include "tests/FaultHelpers.h"
#include "platform/FileIdentity.h"
#include "platform/InputFile.h"
#include "plugin/PluginSequence.h"
#include "tests/PluginBytes.h"
#ifndef _WIN32
#include "tests/TestUsers.h"
#endif

#include <gtest/gtest.h>

#include <optional>
#include <random>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

// A plugin of `lists` item lists of `entries` entries each, named after `prefix`.
PluginBytes ManyLists(const std::string& prefix, int lists, int entries)
{
    PluginBytes file;
    for (int i = 0; i < lists; ++i) {
        std::vector<TestEntry> e;
        for (int j = 0; j < entries; ++j)
            e.push_back({j + 1, prefix + "_entry_" + std::to_string(j)});
        file.Append(ListRecordBytes("LEVI", prefix + "_list_" + std::to_string(i), 0, 0, e));
    }
    return file;
}

// What a write leaves beside the master when it is killed: the new file of a
// replacing write, or the copy of the old bytes of a write in place.
bool IsLeftover(const std::string& name)
{
    return (name.starts_with(".master.esp.") && name.ends_with(".tmp")) ||
           (name.starts_with(".quenbrook-") && name.ends_with(".old"));
}

// A master with a second name beside it cannot be replaced by a rename: it is
// written in place.
enum class Names { One, HardLinked };

// The other name of a hard-linked master, or nothing.
std::optional<std::string> LinkMaster(const std::string& master, Names names)
{
    if (names == Names::One)
        return std::nullopt;
    const std::string other = JoinPath(FolderOf(master), "other.esp");
    fs::create_hard_link(PathFromUtf8(master), PathFromUtf8(other));
    return other;
}

std::set<std::string> MasterNames(Names names)
{
    return names == Names::One ? std::set<std::string>{"master.esp"}
                               : std::set<std::string>{"master.esp", "other.esp"};
}

// The copy of the old bytes that a write in place keeps beside the master.
std::string CopyBeside(const TempDir& dir)
{
    std::vector<std::string> copies;
    for (const std::string& name : FolderEntries(dir.path()))
        if (name.starts_with(".quenbrook-") && name.ends_with(".old"))
            copies.push_back(dir.Path(name));
    return copies.size() == 1 ? copies.front() : "";
}

// ---- a full disk ----------------------------------------------------------

#ifndef _WIN32
// Not on Windows: Wine is killed by a file size limit, and a small file system
// for it would have to be mounted from the Linux side.

// A file system of 256 KiB, where this machine lets the test mount one, or a
// limit on the file size, which fails the write in the same way. The limit's
// signal is left at its default, which kills a process that does not ignore it.
enum class Medium { SmallFileSystem, FileSizeLimit };

class FullDiskTest : public testing::TestWithParam<std::tuple<Medium, Names>> {};

TEST_P(FullDiskTest, OldMasterStaysAndThePartialFileGoes)
{
    const auto [medium, names] = GetParam();
    TempDir dir;
    const std::string small = dir.Path("small");
    fs::create_directory(small);
    const bool mounted = medium == Medium::SmallFileSystem &&
                         ::mount("tmpfs", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") == 0;
    if (medium == Medium::SmallFileSystem && !mounted)
        GTEST_SKIP() << "this machine does not let the test mount a small file system";
    struct Unmount
    {
        bool mounted;
        std::string path;
        ~Unmount()
        {
            if (mounted)
                ::umount2(path.c_str(), MNT_DETACH);
        }
    } unmount{mounted, small};

    const std::string master = dir.Write("small/master.esp", ManyLists("old", 3, 3).bytes());
    const std::optional<std::string> other = LinkMaster(master, names);
    const auto before = ReadBytes(master);
    const std::string plugin = dir.Write("plugin.esp", ManyLists("big", 400, 30).bytes());  // about 600 KB
    auto limit = [&] {
        if (mounted)
            return true;
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit r {};
        ::getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = 100'000;
        return ::setrlimit(RLIMIT_FSIZE, &r) == 0;
    };
    ChildCli cli({"merge", master, plugin}, limit);
    CliResult r = cli.Wait();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Disk full while accessing " + master + ".\n");
    EXPECT_EQ(ReadBytes(master), before);
    if (other) {
        EXPECT_EQ(ReadBytes(*other), before);
    }
    EXPECT_EQ(FolderEntries(small), MasterNames(names));
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDiskTest,
                         testing::Combine(testing::Values(Medium::SmallFileSystem, Medium::FileSizeLimit),
                                          testing::Values(Names::One, Names::HardLinked)),
                         NamedBy([](const std::tuple<Medium, Names>& c) {
                             return std::string(std::get<0>(c) == Medium::SmallFileSystem ? "SmallFileSystem "
                                                                                         : "FileSizeLimit ") +
                                    (std::get<1>(c) == Names::One ? "OneName" : "HardLinked");
                         }));
#endif

// ---- a kill at any moment -------------------------------------------------

class KillTest : public testing::TestWithParam<Names> {};

TEST_P(KillTest, MasterIsAlwaysTheOldOrTheNewFile)
{
    const Names names = GetParam();
    TempDir dir;
    const std::string master = dir.Path("master.esp");
    const std::string plugin = dir.Write("plugin.esp", ManyLists("plugin", 50, 5).bytes());
    const auto oldBytes = ManyLists("old", 3000, 12).bytes();  // a few MB, so that the write takes a while

    // The new master and how long a whole run takes.
    dir.Write("master.esp", oldBytes);
    const std::optional<std::string> other = LinkMaster(master, names);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(ChildCli({"merge", master, plugin}).Wait().status, 0);
    const auto run = std::chrono::steady_clock::now() - start;
    const auto newBytes = ReadBytes(master);
    ASSERT_NE(newBytes, oldBytes);
    std::set<std::string> expected = MasterNames(names);
    expected.insert("plugin.esp");

    std::mt19937 random(12345);
    std::uniform_int_distribution<long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(run).count());
    int oldSeen = 0, newSeen = 0, leftoversSeen = 0;
#ifdef _WIN32
    // Under Wine each start of a program takes a large part of a second.
    const int rounds = 20;
#else
    const int rounds = 100;
#endif
    for (int round = 0; round < rounds; ++round) {
        dir.Write("master.esp", oldBytes);  // in place: a hard link stays one
        ChildCli cli({"merge", master, plugin});
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        cli.Kill();
        int leftovers = 0;
        for (const std::string& name : FolderEntries(dir.path()))
            leftovers += IsLeftover(name);
        leftoversSeen += leftovers;
        // A write in place puts the old bytes back at the next start, before anything reads them.
        if (names == Names::HardLinked) {
            ASSERT_EQ(ChildCli({"dump", master}).Wait().status, 0) << "round " << round;
        }

        const auto now = ReadBytes(master);
        ASSERT_TRUE(now == oldBytes || now == newBytes) << "round " << round << ": " << now.size() << " bytes";
        if (other) {
            ASSERT_EQ(ReadBytes(*other), now) << "round " << round;
        }
        (now == oldBytes ? oldSeen : newSeen)++;
        leftovers = 0;
        for (const std::string& name : FolderEntries(dir.path())) {
            if (IsLeftover(name))
                ++leftovers;
            else
                EXPECT_TRUE(expected.contains(name)) << name;
        }
        // Each write removes what a killed one left, before it starts its own.
        ASSERT_LE(leftovers, names == Names::One ? 1 : 0) << "round " << round;
    }
    std::cout << "kills: " << oldSeen << " left the old master, " << newSeen << " the new; " << leftoversSeen
              << " left a new file or a copy behind\n";

    ChildCli last({"merge", master, plugin});
    EXPECT_EQ(last.Wait().status, 0);
    EXPECT_EQ(ReadBytes(master), newBytes);
    EXPECT_EQ(FolderEntries(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, KillTest, testing::Values(Names::One, Names::HardLinked),
                         NamedBy([](Names n) { return n == Names::One ? "OneName" : "HardLinked"; }));

#ifndef _WIN32
// When the next start may not write the master, the error names the copy that
// holds its old bytes; the next start of someone who may puts them back. (Not
// on Windows: it needs a user without rights.)
TEST(InterruptedWriteTest, ACopyThatCannotBePutBackIsNamed)
{
    const TestUser reader = Unprivileged();
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const auto oldBytes = ManyLists("old", 10, 3).bytes();
    const std::string master = dir.Write("master.esp", oldBytes);
    fs::create_hard_link(master, dir.Path("other.esp"));
    KillWriterMidWay(master, ManyLists("new", 10, 3).bytes());
    ASSERT_NE(ReadBytes(master), oldBytes);
    struct stat st {};
    ASSERT_EQ(::stat(master.c_str(), &st), 0);
    const std::string copy = dir.Path(".quenbrook-" + std::to_string(st.st_ino) + ".old");
    ASSERT_TRUE(fs::exists(copy));
    if (::geteuid() != 0)
        ::chmod(master.c_str(), 0444);

    CliResult r = ChildCli({"dump", master}, [&] { return reader.Become(); }).Wait();
    if (r.status == ChildCli::kCannotPrepare)
        GTEST_SKIP() << "cannot run as a user without rights here";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, master + " was left half-written when a write of it stopped; its previous content is kept in " +
                         copy + ".\n");
    EXPECT_TRUE(fs::exists(copy));

    ::chmod(master.c_str(), 0644);
    r = ChildCli({"dump", master}).Wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(master), oldBytes);
    EXPECT_EQ(ReadBytes(dir.Path("other.esp")), oldBytes);
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"master.esp", "other.esp"}));
}
#endif

#ifndef _WIN32
// The copy lies beside the file itself: a file read by its own name, or
// through a chain of links, is put back first; so is one read as a plugin of
// a load order, which is looked up by its name alone in the folder of the
// load order's first plugin: the file itself, a link there, or a name in
// another folder, or through a folder beside it. (Not on Windows: no links.)
TEST(InterruptedWriteTest, AFileReadIsPutBackFirstWhateverNamesIt)
{
    struct Read
    {
        const char* name;
        const char* firstPlugin;  // read whole when null
    };
    const auto oldBytes = ManyLists("old", 10, 3).bytes();
    std::vector<std::string> oldLists;
    for (int i = 0; i < 10; ++i)
        oldLists.push_back("old_list_" + std::to_string(i));
    for (const Read& read : {Read{"master.esp", nullptr}, Read{"links/second.esp", nullptr},
                             Read{"master.esp", "first.esp"}, Read{"links/second.esp", "links/first.esp"},
                             Read{"links/second.esp", "first.esp"}, Read{"links/../master.esp", "links/first.esp"}}) {
        const std::string how = std::string(read.name) + (read.firstPlugin ? " after " : ", whole") +
                                (read.firstPlugin ? read.firstPlugin : "");
        TempDir dir;
        const std::string master = dir.Write("master.esp", oldBytes);
        LinkMaster(master, Names::HardLinked);
        KillWriterMidWay(master, ManyLists("new", 10, 3).bytes());
        ASSERT_FALSE(CopyBeside(dir).empty());
        ASSERT_NE(ReadBytes(master), oldBytes);
        fs::create_directory(PathFromUtf8(dir.Path("links")));
        fs::create_symlink("../master.esp", PathFromUtf8(dir.Path("links/third.esp")));
        fs::create_symlink("third.esp", PathFromUtf8(dir.Path("links/second.esp")));

        if (read.firstPlugin) {
            const std::string first = dir.Write(read.firstPlugin, ManyLists("first", 2, 1).bytes());
            PluginSequenceReader reader({first, dir.Path(read.name)}, {1U});
            reader.ReadNext();
            const CLeveledListArray lists = reader.ReadNext();
            std::vector<std::string> names;
            for (int i = 0; i < lists.GetCount(); ++i)
                names.push_back(lists.GetAt(i)->m_strName);
            EXPECT_EQ(names, oldLists) << how;
        } else {
            const FileBytes whole = ReadWholeFile(dir.Path(read.name));
            EXPECT_EQ(std::vector<std::uint8_t>(whole.bytes().begin(), whole.bytes().end()), oldBytes) << how;
        }
        EXPECT_EQ(ReadBytes(master), oldBytes) << how;
        EXPECT_TRUE(CopyBeside(dir).empty()) << how;
    }
}
#endif

// What the next start does with the copy a killed writer left, as it was left
// or as it could be left by a writer killed earlier (the master not touched
// yet) or changed since.
struct CopyCase
{
    const char* what;
    std::function<void(const std::string& copy)> change;
    bool masterUntouched;  // the writer died before it changed the master
    bool putBack;          // else the error names the copy, which stays
};

class LeftCopyTest : public testing::TestWithParam<CopyCase> {};

TEST_P(LeftCopyTest, IsPutBackOnlyWhenComplete)
{
    const CopyCase& c = GetParam();
    TempDir dir;
    const auto oldBytes = ManyLists("old", 10, 3).bytes();
    const std::string master = dir.Write("master.esp", oldBytes);
    LinkMaster(master, Names::HardLinked);
    KillWriterMidWay(master, ManyLists("new", 10, 3).bytes());
    const std::string copy = CopyBeside(dir);
    ASSERT_FALSE(copy.empty());
    c.change(copy);
    if (c.masterUntouched)
        dir.Write("master.esp", oldBytes);
    const auto before = ReadBytes(master);

    CliResult r = ChildCli({"dump", master}).Wait();
    if (c.putBack) {
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(ReadBytes(master), oldBytes) << c.what;
        EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"master.esp", "other.esp"})) << c.what;
    } else {
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, master + " was left half-written when a write of it stopped; its previous content is kept "
                                  "in " + copy + ".\n") << c.what;
        EXPECT_EQ(ReadBytes(master), before) << c.what;
        EXPECT_TRUE(fs::exists(PathFromUtf8(copy))) << c.what;
    }
}

void CutTo(const std::string& path, std::uintmax_t size) { fs::resize_file(PathFromUtf8(path), size); }

INSTANTIATE_TEST_SUITE_P(Cases, LeftCopyTest, testing::Values(
    CopyCase{"as the killed writer left it", [](const std::string&) {}, false, true},
    CopyCase{"begun, empty", [](const std::string& p) { CutTo(p, 0); }, true, true},
    CopyCase{"begun, cut within its first line", [](const std::string& p) { CutTo(p, 20); }, true, true},
    CopyCase{"complete, then cut short", [](const std::string& p) { CutTo(p, fs::file_size(PathFromUtf8(p)) - 10); },
             false, false}
#ifndef _WIN32
    // Not on Windows: a file is given to another user only on POSIX systems.
    , CopyCase{"made by another user",
             [](const std::string& p) {
                 // Only root can give a file away; for anyone else the copy stays theirs and is put back.
                 if (::geteuid() == 0 && ::chown(p.c_str(), 65534, 65534) != 0)
                     throw std::runtime_error("cannot give " + p + " away");
             },
             false, ::geteuid() != 0}
#endif
    ), NamedBy(&CopyCase::what));

// ---- files that may not be touched --------------------------------------

#ifdef _WIN32
// Windows only: a read-only attribute, which this program refuses itself
// (Wine lets root write the file), for the master and for a new master's
// name.
TEST(ReadOnlyAttributeTest, IsRefusedAsAccessDeniedAndChangesNothing)
{
    TempDir dir;
    const std::string master = dir.Write("master.esp", ManyLists("old", 2, 2).bytes());
    const std::string plugin = dir.Write("plugin.esp", ManyLists("new", 2, 2).bytes());
    fs::permissions(PathFromUtf8(master), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = ReadBytes(master);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"merge", master, plugin}, std::vector<std::string>{"merge", "--create", master, plugin}}) {
        CliResult r = ChildCli(args).Wait();
        EXPECT_EQ(r.status, 1) << args[1];
        EXPECT_EQ(r.err, "Access to " + master + " was denied.\n") << args[1];
        EXPECT_EQ(ReadBytes(master), before);
        EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"master.esp", "plugin.esp"}));
    }
}
#else

// Root may write any file, so these run the tool as a user without rights.
struct DeniedCase
{
    const char* what;
    mode_t folderMode, masterMode, pluginMode;
    const char* deniedFile;  // "master" or "plugin"
};

class DeniedTest : public testing::TestWithParam<DeniedCase> {};

TEST_P(DeniedTest, NamesTheFileAndWritesNothing)
{
    const DeniedCase& c = GetParam();
    const TestUser user = Unprivileged();
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.Path("game");
    const std::string master = dir.Write("game/master.esp", ManyLists("old", 2, 2).bytes());
    const std::string plugin = dir.Write("game/plugin.esp", ManyLists("new", 2, 2).bytes());
    for (const std::string& p : {folder, master, plugin})
        user.Own(p);
    ::chmod(master.c_str(), c.masterMode);
    ::chmod(plugin.c_str(), c.pluginMode);
    ::chmod(folder.c_str(), c.folderMode);
    const auto before = ReadBytes(master);

    ChildCli cli({"merge", master, plugin}, [&] { return user.Become(); });
    CliResult r = cli.Wait();
    if (r.status == ChildCli::kCannotPrepare)
        GTEST_SKIP() << "cannot run as a user without rights here";
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "Access to " + (std::string(c.deniedFile) == "master" ? master : plugin) + " was denied.\n")
        << c.what;
    EXPECT_EQ(ReadBytes(master), before) << c.what;
    EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"master.esp", "plugin.esp"})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, DeniedTest, testing::Values(
    DeniedCase{"read-only master", 0755, 0444, 0644, "master"},
    DeniedCase{"read-only folder", 0555, 0644, 0644, "master"},
    DeniedCase{"unreadable plugin", 0755, 0644, 0000, "plugin"}), NamedBy(&DeniedCase::what));
#endif

// ---- another process at the same time -----------------------------------

struct BusyCase
{
    const char* what;
    LockMode heldElsewhere;
    std::vector<std::string> command;  // MASTER and PLUGIN stand for the files
};

class BusyTest : public testing::TestWithParam<BusyCase> {};

TEST_P(BusyTest, IsASharingViolationAndChangesNothing)
{
    TempDir dir;
    const std::string master = dir.Write("master.esp", ManyLists("old", 2, 2).bytes());
    const std::string plugin = dir.Write("plugin.esp", ManyLists("new", 2, 2).bytes());
    const auto before = ReadBytes(master);
    std::vector<std::string> args = GetParam().command;
    for (std::string& a : args)
        a = a == "MASTER" ? master : a == "PLUGIN" ? plugin : a;
    ForeignLock other(master, GetParam().heldElsewhere);
    CliResult r = ChildCli(args).Wait();
    EXPECT_EQ(r.status, 1) << GetParam().what;
    EXPECT_EQ(r.err, SharingViolationText(master) + "\n") << GetParam().what;
    EXPECT_EQ(ReadBytes(master), before);
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"master.esp", "plugin.esp"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, BusyTest, testing::Values(
    BusyCase{"merge while another writes", LockMode::Exclusive, {"merge", "MASTER", "PLUGIN"}},
    BusyCase{"merge while another reads", LockMode::Shared, {"merge", "MASTER", "PLUGIN"}},
    BusyCase{"create while another reads", LockMode::Shared, {"merge", "--create", "MASTER", "PLUGIN"}},
    BusyCase{"dump while another writes", LockMode::Exclusive, {"dump", "MASTER"}},
    BusyCase{"merge from a plugin another writes", LockMode::Exclusive, {"merge", "PLUGIN", "MASTER"}}),
    NamedBy(&BusyCase::what));

#ifdef _WIN32
// Windows only: another program that holds a file without sharing it, which
// Windows itself keeps every other program from.
TEST(HeldByAnotherProgramTest, IsASharingViolationNamingTheFile)
{
    TempDir dir;
    const std::string master = dir.Write("master.esp", ManyLists("old", 2, 2).bytes());
    const std::string plugin = dir.Write("plugin.esp", ManyLists("new", 2, 2).bytes());
    const auto masterBefore = ReadBytes(master), pluginBefore = ReadBytes(plugin);
    const struct
    {
        std::string held;
        std::vector<std::string> command;
    } cases[] = {
        {master, {"merge", master, plugin}},
        {master, {"merge", "--create", master, plugin}},
        {plugin, {"merge", master, plugin}},
        {plugin, {"dump", plugin}},
    };
    for (const auto& c : cases) {
        HeldUnshared other(c.held);
        CliResult r = ChildCli(c.command).Wait();
        EXPECT_EQ(r.status, 1) << c.command[0] << " " << c.held;
        EXPECT_EQ(r.err, SharingViolationText(c.held) + "\n") << c.command[0] << " " << c.held;
    }
    EXPECT_EQ(ReadBytes(master), masterBefore);
    EXPECT_EQ(ReadBytes(plugin), pluginBefore);
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"master.esp", "plugin.esp"}));
}
#endif

std::vector<std::string> ListNames(const std::string& path)
{
    CliResult r = ChildCli({"dump", path}).Wait();
    std::vector<std::string> names;
    for (std::size_t at = r.out.find("\"name\":\""); at != std::string::npos; at = r.out.find("\"name\":\"", at)) {
        at += 8;
        names.push_back(r.out.substr(at, r.out.find('"', at) - at));
    }
    return names;
}

// Merges started together, each adding its own list: every one that reports
// success has its list in the master at the end, and every other one was refused.
TEST(ConcurrentMergeTest, NoUpdateIsLost)
{
    TempDir dir;
    const std::string master = dir.Path("master.esp");
    const auto masterBytes = ManyLists("old", 1500, 10).bytes();
    constexpr int kMerges = 4;
    std::vector<std::string> plugins;
    for (int k = 0; k < kMerges; ++k)
        plugins.push_back(dir.Write("p" + std::to_string(k) + ".esp",
                                    ListRecordBytes("LEVI", "from_" + std::to_string(k), 0, 0, {{1, "x"}}).bytes()));
    int refused = 0;
    for (int round = 0; round < 12; ++round) {
        dir.Write("master.esp", masterBytes);
        std::vector<std::unique_ptr<ChildCli>> merges;
        for (int k = 0; k < kMerges; ++k)
            merges.push_back(std::make_unique<ChildCli>(std::vector<std::string>{"merge", master, plugins[k]}));
        std::set<std::string> expected;
        for (int k = 0; k < kMerges; ++k) {
            CliResult r = merges[k]->Wait();
            if (r.status == 0) {
                expected.insert("from_" + std::to_string(k));
            } else {
                ++refused;
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.err, SharingViolationText(master) + "\n");
            }
        }
        ASSERT_FALSE(expected.empty()) << "round " << round << ": every merge was refused";
        std::set<std::string> added;
        for (const std::string& name : ListNames(master))
            if (name.starts_with("from_"))
                added.insert(name);
        ASSERT_EQ(added, expected) << "round " << round;
    }
    std::cout << refused << " of " << 12 * kMerges << " merges were refused\n";
}

// ---- things that are not plugins ------------------------------------------

struct NotAFileCase
{
    const char* what;
    std::function<std::string(const TempDir&)> make;  // an empty string: cannot be made here
    const char* text;
};

std::string MakeFolder(const TempDir& d)
{
    fs::create_directory(PathFromUtf8(d.Path("thing")));
    return d.Path("thing");
}
#ifndef _WIN32
// Not on Windows, which makes neither in a folder.
std::string MakeFifo(const TempDir& d) { return ::mkfifo(d.Path("thing").c_str(), 0644) == 0 ? d.Path("thing") : ""; }
std::string MakeDevice(const TempDir& d)
{
    // A null device of the test's own, so that no system file is ever at stake.
    return ::mknod(d.Path("thing").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? d.Path("thing") : "";
}
#endif

struct Role
{
    const char* what;
    std::vector<std::string> command;  // THING, MASTER and PLUGIN stand for the files
};

class NotAFileTest : public testing::TestWithParam<std::tuple<NotAFileCase, Role>> {};

TEST_P(NotAFileTest, IsAClearErrorWithoutHangOrChange)
{
    const auto& [thing, role] = GetParam();
    TempDir dir;
    const std::string path = thing.make(dir);
    if (path.empty())
        GTEST_SKIP() << "cannot make a " << thing.what << " here";
    const FileIdentity before = CurrentIdentity(path);
    const std::string master = dir.Write("master.esp", ManyLists("old", 2, 2).bytes());
    const std::string plugin = dir.Write("plugin.esp", ManyLists("new", 2, 2).bytes());
    const auto masterBefore = ReadBytes(master);
    std::vector<std::string> args = role.command;
    for (std::string& a : args)
        a = a == "THING" ? path : a == "MASTER" ? master : a == "PLUGIN" ? plugin : a;

    CliResult r = ChildCli(args).Wait(20);
    ASSERT_NE(r.status, ChildCli::kHung) << thing.what << " " << role.what;
    EXPECT_EQ(r.status, 1) << thing.what << " " << role.what;
    std::string text = thing.text;
    text.replace(text.find("%1"), 2, path);
    EXPECT_EQ(r.err, text + "\n") << thing.what << " " << role.what;
    EXPECT_TRUE(CurrentIdentity(path).SameFile(before)) << thing.what << " " << role.what << ": replaced";
    EXPECT_EQ(ReadBytes(master), masterBefore);
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"master.esp", "plugin.esp", "thing"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, NotAFileTest, testing::Combine(
    testing::Values(NotAFileCase{"folder", MakeFolder, "%1 is a folder, not a file."}
#ifndef _WIN32
                    , NotAFileCase{"FIFO", MakeFifo, "%1 is not a regular file."},
                    NotAFileCase{"device", MakeDevice, "%1 is not a regular file."}
#endif
                    ),
    testing::Values(Role{"as the master", {"merge", "THING", "PLUGIN"}},
                    Role{"as a created master", {"merge", "--create", "THING", "PLUGIN"}},
                    Role{"as a plugin", {"merge", "MASTER", "THING"}},
                    Role{"dumped", {"dump", "THING"}})),
    NamedBy([](const std::tuple<NotAFileCase, Role>& c) {
        return std::string(std::get<0>(c).what) + " " + std::get<1>(c).what;
    }));

} // namespace
