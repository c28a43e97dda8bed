// "plugins --openmw" and "merge-all --openmw" end to end. Each test gives the
// tool a home of its own and a search path on which an engine stands with its
// own openmw.cfg beside it (the engine's local file, which OpenMW reads instead
// of the global one), so that nothing of this machine's is read.

#include "tests/CaseName.h"
#include "tests/CliRun.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string kExamples = QUENBROOK_EXAMPLES;

// An installation as Debian's package and OpenMW's launcher leave it: the
// engine with the global file's settings beside it, the user's openmw.cfg.
class OpenMwSetup
{
public:
    // Keeps a reference to dir, so the TempDir has to be declared before the setup and outlive it.
    // The default engineConfig names no config= folder; the user's openmw.cfg is read after it all
    // the same, which the tests that write one with User rely on.
    explicit OpenMwSetup(const TempDir& dir, const std::string& engineConfig =
                                                 "data=\"$T/usr/share/games/openmw/data\"\n"
                                                 "data-local=\"?userdata?data\"\n"
                                                 "script-blacklist=Museum\n"
                                                 "fallback=Water_RippleScale,0.15, 6.5\n")
        : m_dir(dir)
    {
        // A file named openmw that may be executed is what the search along PATH accepts as the
        // engine. Its folder then becomes the local one, and the openmw.cfg written there is read.
        dir.Write("engine/openmw", "#!/bin/sh\n");
        fs::permissions(dir.Path("engine/openmw"), fs::perms::owner_all);
        dir.Write("engine/openmw.cfg", Expand(engineConfig));
        fs::create_directories(dir.Path("usr/share/games/openmw/data"));
    }

    std::string Expand(std::string text) const
    {
        // The search goes on behind the inserted path, so a folder whose own name held $T could
        // not make the loop run for ever.
        for (std::size_t at = text.find("$T"); at != std::string::npos; at = text.find("$T", at + m_dir.path().size()))
            text.replace(at, 2, m_dir.path());
        return text;
    }
    std::string User(const std::string& text) const
    {
        return m_dir.Write("home/.config/openmw/openmw.cfg", Expand(text));
    }
    std::string Plugin(const std::string& place, const std::string& list, const std::string& id) const
    {
        // The TES3 record comes first because merge-all refuses a master that does not begin as a
        // plugin file does, and some tests use the result as their master. One leveled list
        // follows, with the single entry {1, id}, which show prints as "1 - a" for the id a.
        PluginBytes bytes;
        bytes.Tag("TES3").U32(0).U32(0).U32(0);
        bytes.Append(ListRecordBytes("LEVI", list, 0, 0, {{1, id}}));
        return m_dir.Write(place, bytes.bytes());
    }
    CliEnvironment Environment() const
    {
        // PATH holds the engine's folder alone and the XDG variables have no value, so the user's
        // configuration and data folders follow from HOME: home/.config/openmw and
        // home/.local/share/openmw.
        return {{"PATH", m_dir.Path("engine")},
                {"HOME", m_dir.Path("home")},
                {"XDG_CONFIG_HOME", std::nullopt},
                {"XDG_DATA_HOME", std::nullopt}};
    }
    CliResult Run(std::vector<std::string> args) const { return RunCli(m_dir, std::move(args), Environment()); }

private:
    const TempDir& m_dir;
};

const char* const kLauncherUserConfig = "fallback-archive=Morrowind.bsa\n"
                                        "data=\"$T/Morrowind/Data Files\"\n"
                                        "data=\"$T/mods/Loot && More\"\n"
                                        "content=Morrowind.esm\n"
                                        "content=Loot.esp\n"
                                        "content=More.omwaddon\n"
                                        "encoding=win1252\n";

TEST(OpenMwCliTest, PrintsThePluginsOfTheUsersLoadOrder)
{
    // The plugins are printed in the order of the content= lines, each at its path in the data
    // folder that wins. Morrowind.esm is in the load order too but is a master, so it is not in
    // the expected output.
    TempDir dir;
    OpenMwSetup openmw(dir);
    openmw.User(kLauncherUserConfig);
    openmw.Plugin("Morrowind/Data Files/Morrowind.esm", "m", "x");
    const std::string loot = openmw.Plugin("Morrowind/Data Files/loot.ESP", "loot", "a");
    const std::string more = openmw.Plugin("mods/Loot & More/More.omwaddon", "more", "b");
    // One in data-local, OpenMW's own, wins over the data folders.
    const std::string local = openmw.Plugin("home/.local/share/openmw/data/Loot.esp", "loot", "c");

    // The configuration may be left to the search, or given as its folder or as the file itself;
    // the three have to give the same lines.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"plugins", "--openmw"}, {"plugins", "--openmw", dir.Path("home/.config/openmw")},
          {"plugins", "--openmw=" + dir.Path("home/.config/openmw/openmw.cfg")}}) {
        const CliResult r = openmw.Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, local + "\n" + more + "\n") << args.back();
        EXPECT_EQ(r.err, "");
    }
    // With the copy in data-local gone, the data folder's loot.ESP takes over: the lookup ignores
    // case, and the printed path has the file's own spelling.
    fs::remove(local);
    EXPECT_EQ(openmw.Run({"plugins", "--openmw"}).out, loot + "\n" + more + "\n");
}

TEST(OpenMwCliTest, MergesTheExampleConfiguration)
{
    TempDir dir;
    OpenMwSetup openmw(dir);
    const std::string master = dir.Path("master.esp");
    // merge-all writes to its master, so it works on a copy and the example stays as it is.
    fs::copy_file(kExamples + "/Example Master.esp", master);
    const std::string config = kExamples + "/openmw/openmw.cfg";
    CliResult r = openmw.Run({"plugins", "--openmw", config});
    EXPECT_EQ(r.status, 0) << r.err;
    // The paths keep their /../ because a relative data= path is joined to the configuration's
    // folder without being tidied.
    EXPECT_EQ(r.out, kExamples + "/openmw/../game/Data Files/Better Loot.esp\n" + kExamples +
                         "/openmw/../game/Data Files/Wild Creatures.esp\n" + kExamples +
                         "/openmw/mods/Extra Loot/Extra Loot.omwaddon\n");
    r = openmw.Run({"merge-all", "--openmw", config, master});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 plugins checked, 3 lists added\n" + master + ": 5 leveled lists\n");
    r = RunCli(dir, {"show", master, "ex_loot_common"});
    // The line breaks on both sides make this match a whole line, so that "14 - misc_ex_lantern"
    // would not pass.
    EXPECT_NE(r.out.find("\n4 - misc_ex_lantern\n"), std::string::npos) << r.out;
}

// The master in the load order, where OpenMW's docs put generated plugins: it
// is read like any plugin and adds nothing.
TEST(OpenMwCliTest, MergesTheUsersLoadOrderWithTheMasterInIt)
{
    TempDir dir;
    OpenMwSetup openmw(dir);
    // Merged Lists.esp is not in the data= folder; it is found through the data-local line of the
    // engine's file, which leads to home/.local/share/openmw/data.
    openmw.User("data=\"$T/Data Files\"\ncontent=A.esp\ncontent=B.esp\ncontent=Merged Lists.esp\n");
    openmw.Plugin("Data Files/A.esp", "shared", "a");
    openmw.Plugin("Data Files/B.esp", "shared", "b");
    const std::string master = openmw.Plugin("home/.local/share/openmw/data/Merged Lists.esp", "own", "m");
    const CliResult r = openmw.Run({"merge-all", "--openmw", master});
    EXPECT_EQ(r.status, 0) << r.err;
    // The master counts among the 3 plugins checked. The list shared comes from both A.esp and
    // B.esp but is added once, with the entries of both, and together with own that makes 2.
    EXPECT_EQ(r.out, "3 plugins checked, 1 lists added\n" + master + ": 2 leveled lists\n");
    EXPECT_NE(RunCli(dir, {"show", master, "shared"}).out.find("\n1 - a\n1 - b\n"), std::string::npos);
}

struct FailureCase
{
    const char* what;
    std::vector<std::string> args;  // "$T" for the test's folder
    std::string out;
    std::string err;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

class OpenMwCliFailureTest : public testing::TestWithParam<FailureCase> {};

// Each failure is said on standard error, exits with 1 and leaves the master
// and the configuration byte for byte.
TEST_P(OpenMwCliFailureTest, SaysWhyAndChangesNothing)
{
    TempDir dir;
    OpenMwSetup openmw(dir);
    // Gone.esp stands between two plugins that exist, so the failure comes after one plugin was
    // found. The second line, with its unknown token, causes the warning in kWarning, whose line
    // number depends on this text.
    const std::string user =
        openmw.User("data=\"$T/Data Files\"\ndata=?nowhere?mods\ncontent=A.esp\ncontent=Gone.esp\ncontent=B.esp\n");
    const std::string a = openmw.Plugin("Data Files/A.esp", "a", "x");
    openmw.Plugin("Data Files/B.esp", "b", "y");
    const std::string master = openmw.Plugin("master.esp", "own", "m");
    const auto masterBefore = ReadBytes(master);
    const auto userBefore = ReadBytes(user);

    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(openmw.Expand(arg));
    const CliResult r = openmw.Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, openmw.Expand(GetParam().out));
    EXPECT_EQ(r.err, openmw.Expand(GetParam().err));
    EXPECT_EQ(ReadBytes(master), masterBefore);
    EXPECT_EQ(ReadBytes(user), userBefore);
}

const std::string kWarning = "quenbrook-cli: warning: $T/home/.config/openmw/openmw.cfg, line 2: ?nowhere?mods begins "
                             "with the unknown token ?nowhere?; it is left out, as OpenMW leaves it out\n";

// The missing plugin is reported in Data Files, the last data folder that exists. plugins prints
// A.esp before it reaches Gone.esp, so that path is expected on standard output, while merge-all
// prints nothing there. The last two cases expect no kWarning: in one the user's file is not the
// one named, in the other the file is refused as the master without a warning about the load
// order.
INSTANTIATE_TEST_SUITE_P(Failures, OpenMwCliFailureTest, testing::Values(
    FailureCase{"a plugin no data folder has, at its turn", {"plugins", "--openmw"},
                "$T/Data Files/A.esp\n", kWarning + "$T/Data Files/Gone.esp was not found.\n"},
    FailureCase{"the same in a merge", {"merge-all", "--openmw", "$T/master.esp"},
                "", kWarning + "$T/Data Files/Gone.esp was not found.\n"},
    FailureCase{"a CFG that is not there", {"plugins", "--openmw", "$T/elsewhere/openmw.cfg"},
                "", "$T/elsewhere/openmw.cfg was not found.\n"},
    FailureCase{"a CFG given without a MASTER is not taken for one",
                {"merge-all", "--openmw", "$T/home/.config/openmw/openmw.cfg"}, "",
                "An error occurred while accessing $T/home/.config/openmw/openmw.cfg: it does not begin as a plugin "
                "file does, so it is not taken for the master.\n"}
), NamedBy(&FailureCase::what));

TEST(OpenMwCliTest, SaysWhereItLookedWhenNothingIsFound)
{
    TempDir dir;
    OpenMwSetup openmw(dir, "data=/nowhere\n");
    const CliResult r = openmw.Run({"plugins", "--openmw"});
    EXPECT_EQ(r.status, 1);
    // The engine's file exists without a content= line while the user's is absent, and the message
    // tells the two apart.
    EXPECT_EQ(r.err, "No OpenMW load order was found. Looked at:\n"
                     "OpenMW: " + dir.Path("engine/openmw.cfg") + " names no content file, and there is no " +
                         dir.Path("home/.config/openmw/openmw.cfg") + "\n"
                     "OpenMW (Flatpak): no " + dir.Path("home/.var/app/org.openmw.OpenMW/config/openmw/openmw.cfg") +
                         "\n");
}

} // namespace
