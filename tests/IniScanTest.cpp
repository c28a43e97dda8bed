/*
 * Checks the way from a game's ini text to its list of plugin names. ScanGameFiles gets ready-made
 * lines and SplitTextLines gets text in memory, so a broken scan rule and a broken line rule show
 * up in separate tests. The last tests read real files, through ReadTextLines and
 * ReadLoadedPlugins.
 */
#include "automerge/IniScan.h"
#include "gamesearch/GameFiles.h"
#include "platform/TextLines.h"
#include "tests/CaseName.h"
#include "tests/TempDir.h"

#include "platform/FileError.h"

#include <gtest/gtest.h>

using namespace quenbrook;

namespace {

struct ScanCase
{
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> names;
};

class IniScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(IniScanTest, FindsTheNames)
{
    EXPECT_EQ(ScanGameFiles(GetParam().lines), GetParam().names);
}

// In the first case Zeta and Alpha are taken, then the empty line ends the run, so GameFile4 under
// [General] is not taken. A GameFile line without .esp is skipped and the run goes on; gamefile4
// does end it, and the GameFile5 after it is lost.
INSTANTIATE_TEST_SUITE_P(Cases, IniScanTest, testing::Values(
    ScanCase{"masters skipped, file order kept, an empty line ends the run",
             {"[Game Files]", "GameFile0=Morrowind.esm", "GameFile1=Tribunal.esm", "GameFile2=Zeta.esp",
              "GameFile3=Alpha.esp", "", "[General]", "GameFile4=Late.esp"},
             {"Zeta.esp", "Alpha.esp"}},
    ScanCase{"blanks kept", {"[Game Files]", "GameFile1 = Alpha.esp "}, {" Alpha.esp "}},
    ScanCase{"only the first = counts", {"[Game Files]", "GameFile1=A=B.esp"}, {"A=B.esp"}},
    ScanCase{"no = gives the whole line", {"[Game Files]", "GameFile1 Alpha.esp"}, {"GameFile1 Alpha.esp"}},
    ScanCase{"no notion of comments", {"[Game Files]", ";GameFile5=Old.esp"}, {"Old.esp"}},
    ScanCase{".esp anywhere in the line", {"[Game Files]", "GameFile1=X.esm ; was .esp"}, {"X.esm ; was .esp"}},
    ScanCase{".ESP is skipped, the run goes on", {"[Game Files]", "GameFile4=Mod.ESP", "GameFile5=B.esp"},
             {"B.esp"}},
    ScanCase{"gamefile ends the run", {"[Game Files]", "gamefile4=Mod.esp", "GameFile5=B.esp"}, {}},
    ScanCase{"[Game Files] right after a run ends it and starts none",
             {"[Game Files]", "GameFile0=A.esp", "[Game Files]", "GameFile1=B.esp"}, {"A.esp"}},
    ScanCase{"a later [Game Files] starts another run; duplicates kept",
             {"[Game Files]", "GameFile0=A.esp", "", "[Game Files]", "GameFile0=A.esp", "GameFile1=B.esp"},
             {"A.esp", "A.esp", "B.esp"}},
    ScanCase{"[Game Files] anywhere in a line", {"x[Game Files]y", "GameFile0=A.esp"}, {"A.esp"}},
    ScanCase{"[game files] is not the section", {"[game files]", "GameFile0=A.esp"}, {}},
    ScanCase{"[Game Files] as the last line", {"GameFile0=A.esp", "[Game Files]"}, {}},
    ScanCase{"no [Game Files]", {"[General]", "GameFile0=A.esp"}, {}},
    ScanCase{"empty file", {}, {}}),
    NamedBy(&ScanCase::what));

struct LinesCase
{
    std::string text;
    std::vector<std::string> lines;
};

class TextLinesTest : public testing::TestWithParam<LinesCase> {};

TEST_P(TextLinesTest, SplitsAsTextMode)
{
    EXPECT_EQ(SplitTextLines(GetParam().text), GetParam().lines);
}

// A CR is dropped only together with the LF behind it: "a\rb\n\r" gives "a\rb" and "\r". The NUL
// case passes explicit lengths, 6 bytes in, 3 and 2 out, because a std::string made from a bare
// literal stops at its first NUL.
INSTANTIATE_TEST_SUITE_P(Cases, TextLinesTest, testing::Values(
    LinesCase{"", {}},
    LinesCase{"a", {"a"}},
    LinesCase{"a\n", {"a"}},
    LinesCase{"a\r\nb\r\n", {"a", "b"}},
    LinesCase{"a\n\n\nb", {"a", "", "", "b"}},
    LinesCase{"a\rb\n\r", {"a\rb", "\r"}},
    LinesCase{std::string("a\0b\nc\0", 6), {std::string("a\0b", 3), std::string("c\0", 2)}}),
    NamedBy([](const LinesCase& c) { return c.text.empty() ? "empty" : SpeltOut(c.text); }));

TEST(TextLinesTest, ReadsLinesOfAnyLengthAndNamesAMissingFile)
{
    TempDir dir;
    // Three million characters must come back as one line, and the line behind it must still be
    // found.
    const std::string longLine(3'000'000, 'x');
    EXPECT_EQ(ReadTextLines(dir.Write("long.ini", longLine + "\r\nGameFile0=A.esp")),
              (std::vector<std::string>{longLine, "GameFile0=A.esp"}));
    try {
        ReadTextLines(dir.Path("none.ini"));
        // Reached only if the read returns normally; without it, a missing file that raised no
        // error would pass.
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::NotFound);
        EXPECT_STREQ(e.what(), (dir.Path("none.ini") + " was not found.").c_str());
    }
}

TEST(LoadedPluginsTest, NamesOfACrLfFileHoldNoCarriageReturn)
{
    // The scan keeps all that follows the first =, so a CR left on the line would become part of
    // the name and fail this comparison.
    EXPECT_EQ(ReadLoadedPlugins(QUENBROOK_EXAMPLES "/game/Morrowind.ini"),
              (std::vector<std::string>{"Better Loot.esp", "Wild Creatures.esp"}));
}

} // namespace
