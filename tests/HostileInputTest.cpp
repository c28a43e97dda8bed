// Input made to break the readers: plugin files cut or lying about their
// sizes, files that change while they are read, INI files of odd lines.

#include "automerge/IniScan.h"
#include "gamesearch/GameFiles.h"
#include "platform/FileError.h"
#include "platform/InputFile.h"
#include "plugin/ListScan.h"
#include "plugin/Reader.h"
#include "tests/CaseName.h"
#include "tests/ListHelpers.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

// Joins the lists in array order with one space between them, each as its name and its entries in
// brackets, so one string comparison checks how many lists were read, their order and their
// contents. Good() alone gives "good[1 a]", and an array without lists gives "".
std::string Names(const CLeveledListArray& lists)
{
    std::string out;
    for (int i = 0; i < lists.GetCount(); ++i)
        out += (i ? " " : "") + lists.GetAt(i)->m_strName + "[" + Render(*lists.GetAt(i)) + "]";
    return out;
}

// The one whole record in these cases. Put before or behind a broken one, it shows that the fault
// neither hides a neighbour nor adds a list.
PluginBytes Good() { return ListRecordBytes("LEVI", "good", 0, 0, {{1, "a"}}); }

struct PluginCase
{
    // Doubles as the failure message and, through NamedBy, as the source of the case's name.
    const char* fault;
    PluginBytes bytes;
    const char* lists;  // what is read, as Names gives it
};

// Each file is read from disk (the reader's window) and from memory (the scan
// of a buffer of exactly its size): both give the same lists, every time.
class HostilePluginTest : public testing::TestWithParam<PluginCase> {};

TEST_P(HostilePluginTest, ReadsOnlyWhatIsThereTheSameEachTime)
{
    TempDir dir;
    const std::string path = dir.Write("p.esp", GetParam().bytes.bytes());
    CLeveledListArray fromFile, again;
    ReadPlugin(fromFile, path);
    // A second read of the same unchanged file into a fresh array, so a result that depends on
    // leftover state shows as a difference between the two.
    ReadPlugin(again, path);
    const auto& bytes = GetParam().bytes.bytes();
    // A vector may own spare room behind its last byte, where a read too far would go unnoticed.
    // This block ends exactly with the data, so a memory checker can report such a read.
    auto exact = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), exact.get());
    CLeveledListArray fromMemory;
    ScanLists({exact.get(), bytes.size()}, fromMemory);
    EXPECT_EQ(Names(fromFile), GetParam().lists) << GetParam().fault;
    EXPECT_EQ(Names(again), GetParam().lists) << GetParam().fault;
    EXPECT_EQ(Names(fromMemory), GetParam().lists) << GetParam().fault;
}

// Writes only a record header: the tag, the claimed size and two zero words, 16 bytes in all. No
// data follows from here, so whatever a case appends is what the claimed size would swallow.
PluginBytes Claiming(std::uint32_t size) { return PluginBytes().Tag("LEVI").U32(size).U32(0).U32(0); }

// An empty last value means that no list may come out. In the last case the subrecords take 10,
// 12, 9, 12 and 17 bytes, which is the claimed 60, but the INAM holds the nine letters "no_nul_at"
// and no NUL. The four letters left over lie past the record, so looking on for a NUL would leave
// first the record and then the file.
INSTANTIATE_TEST_SUITE_P(Files, HostilePluginTest, testing::Values(
    PluginCase{"one byte L", PluginBytes().Raw("L"), ""},
    PluginCase{"one zero byte", PluginBytes().U8(0), ""},
    PluginCase{"a bare record type", PluginBytes().Raw("LEVC"), ""},
    PluginCase{"a header cut after its size", PluginBytes().Tag("LEVI").U32(2), ""},
    // Bytes 6 and 7 of the size are not 0 and the data would run past the end of
    // the file: no record, so the scan goes on inside the header.
    PluginCase{"a record claiming 4 GiB before a good one", Claiming(0xFFFFFFFF).Append(Good()), "good[1 a]"},
    PluginCase{"a record claiming 4 GiB at the end", PluginBytes().Append(Good()).Append(Claiming(0xFFFFFFFF)),
               "good[1 a]"},
    PluginCase{"a record claiming 64 KiB past the end", PluginBytes().Append(Good()).Append(Claiming(0xFFFF)),
               "good[1 a]"},
    PluginCase{"an entry id running to the end of the file",
               PluginBytes()
                   .Tag("LEVI").U32(60).U32(0).U32(0)
                   .Sub("NAME", 2).Text("x").Sub("DATA", 4).U32(0).Sub("NNAM", 1).U8(0).Sub("INDX", 4).U32(1)
                   .Sub("INAM", 9).Raw("no_nul_at_all"),
               ""}),
    NamedBy(&PluginCase::fault));

#ifdef _WIN32
// Windows only: a file read there is shared with readers only, so no other
// program may cut, grow or write it meanwhile (what the tests below check on
// POSIX systems cannot happen).
TEST(InputFileTest, NoOtherProgramMayChangeAFileWhileItIsRead)
{
    TempDir dir;
    const std::string path = dir.Write("p.esp", std::string(1000, 'x'));
    // Must be open before the two attempts below, since it is this open handle that makes them
    // fail.
    InputFile file(path);
    std::error_code ec;
    // With the error code the refusal comes back as a value; the overload without it would throw
    // and end the test here.
    fs::resize_file(PathFromUtf8(path), 500, ec);
    EXPECT_TRUE(ec) << "cut while read";
    // Append mode keeps the content if the open should succeed, so the count checked at the end
    // would still tell of the cut alone.
    EXPECT_FALSE(std::ofstream(PathFromUtf8(path), std::ios::binary | std::ios::app).is_open()) << "written while read";
    std::vector<std::uint8_t> buffer(2000);
    // The buffer is larger than the file, so the count is the file's own size: still 1000 after
    // both attempts.
    EXPECT_EQ(file.Read(buffer), 1000u);
}
#else
TEST(InputFileTest, AFileThatShrinksOrGrowsWhileItIsReadIsAnError)
{
    TempDir dir;
    const std::string path = dir.Write("p.esp", std::string(1000, 'x'));
    // Larger than both new sizes, so a single Read reaches the end of the file whether it now has
    // 500 or 1500 bytes.
    std::vector<std::uint8_t> buffer(2000);
    for (std::uintmax_t newSize : {500u, 1500u}) {
        // The round before left the file at its new size; each round must open it at 1000 bytes
        // again.
        dir.Write("p.esp", std::string(1000, 'x'));
        InputFile file(path);
        fs::resize_file(path, newSize);
        try {
            // A short count would look like an ordinary end of file, so the change has to arrive
            // as an exception.
            file.Read(buffer);
            FAIL() << "read to " << newSize << " without an error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.cause(), FileError::Cause::Changed);
            EXPECT_EQ(e.what(), path + " changed while it was being read.");
        }
    }
}

TEST(InputFileTest, AFileCutBetweenReadsIsAnError)
{
    TempDir dir;
    const std::string path = dir.Write("p.esp", std::string(1000, 'x'));
    InputFile file(path);
    std::vector<std::uint8_t> buffer(400);
    EXPECT_EQ(file.Read(buffer), 400u);
    // After 400 bytes are read, 200 of the 600 are left. The next read wants 400 and the file had
    // 1000 when opened, so this end comes too early.
    fs::resize_file(path, 600);
    EXPECT_THROW(file.Read(buffer), FileError);
}

// A piece read at an offset, as the threads that read ahead read them.
struct PieceCase
{
    const char* what;
    std::uintmax_t newSize;  // the file's size after it was opened with 1000 bytes
    std::uint64_t offset;
    std::size_t length;
    // Handed to ReadAt to say that the piece ends where the file should end. Growth is an error
    // only with it: at 1500 bytes the piece 0 to 200 reads well without it, while 800 to 1000 with
    // it must throw.
    bool toEnd;
    // Whether ReadAt must throw; if not, the piece must hold the original bytes.
    bool changed;
};

class InputFilePieceTest : public testing::TestWithParam<PieceCase> {};

TEST_P(InputFilePieceTest, FindsTheFileAsItWasOpenedOrSaysItChanged)
{
    const PieceCase& c = GetParam();
    TempDir dir;
    std::string bytes(1000, 'x');
    // The alphabet repeats every 26 bytes, so a piece taken from a slightly wrong offset differs
    // from the expected text, which equal bytes would not show.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    const std::string path = dir.Write("p.esp", bytes);
    const InputFile file(path);
    // Comes after the open, so the file object knows 1000 bytes. The unchanged cases pass through
    // here too, with the size it already has.
    fs::resize_file(path, c.newSize);
    std::vector<std::uint8_t> piece(c.length);
    try {
        file.ReadAt(c.offset, piece, c.toEnd);
        EXPECT_FALSE(c.changed) << c.what << ": no error";
        EXPECT_EQ(std::string(piece.begin(), piece.end()), bytes.substr(c.offset, c.length)) << c.what;
    } catch (const FileError& e) {
        EXPECT_TRUE(c.changed) << c.what << ": " << e.what();
        EXPECT_EQ(e.cause(), FileError::Cause::Changed) << c.what;
        EXPECT_EQ(e.what(), path + " changed while it was being read.") << c.what;
    }
}

// The one-byte cases hold the exact borders: at 999 bytes the last piece finds 199 of its 200, and
// at 1001 it is complete but one byte follows it. Cut to 500, the piece at 400 finds only 100
// bytes; cut to 300, it begins past the end.
INSTANTIATE_TEST_SUITE_P(Cases, InputFilePieceTest, testing::Values(
    PieceCase{"unchanged, the last piece", 1000, 800, 200, true, false},
    PieceCase{"unchanged, a piece inside", 1000, 100, 300, false, false},
    PieceCase{"grown after a piece inside", 1500, 0, 200, false, false},
    PieceCase{"grown past the last piece", 1500, 800, 200, true, true},
    PieceCase{"grown by one byte past the last piece", 1001, 800, 200, true, true},
    PieceCase{"cut by one byte in the last piece", 999, 800, 200, true, true},
    PieceCase{"unchanged, the whole file as the last piece", 1000, 0, 1000, true, false},
    PieceCase{"grown by one byte past the whole file", 1001, 0, 1000, true, true},
    PieceCase{"cut inside the piece", 500, 400, 200, false, true},
    PieceCase{"cut before the piece", 300, 400, 200, false, true}), NamedBy(&PieceCase::what));
#endif

struct IniCase
{
    const char* what;
    // A std::string, as the text may hold a NUL.
    std::string text;
    std::vector<std::string> names;
};

class HostileIniTest : public testing::TestWithParam<IniCase> {};

TEST_P(HostileIniTest, ReadsTheNamesAsTheLinesHoldThem)
{
    TempDir dir;
    EXPECT_EQ(ReadLoadedPlugins(dir.Write("Morrowind.ini", GetParam().text)), GetParam().names) << GetParam().what;
}

const std::string kMegabyteName(1 << 20, 'n');

// Texts with a NUL are given with a length, as the constructor would otherwise stop at the NUL. In
// the case of the lone CR, GameFile0 still belongs to the header's line and is not read, while
// GameFile2 becomes part of the name in GameFile1.
INSTANTIATE_TEST_SUITE_P(Files, HostileIniTest, testing::Values(
    IniCase{"a line of a megabyte", "[Game Files]\r\nGameFile0=" + kMegabyteName + ".esp\r\nGameFile1=b.esp\r\n",
            {kMegabyteName + ".esp", "b.esp"}},
    IniCase{"a NUL inside a name", std::string("[Game Files]\nGameFile0=a\0b.esp\n", 32),
            {std::string("a\0b.esp", 7)}},
    IniCase{"no line end at the end", "[Game Files]\r\nGameFile0=a.esp", {"a.esp"}},
    IniCase{"CR alone does not end a line", "[Game Files]\rGameFile0=a.esp\r\nGameFile1=b.esp\rGameFile2=c.esp\n",
            {"b.esp\rGameFile2=c.esp"}},
    IniCase{"a lone CR at the end stays", "[Game Files]\nGameFile0=a.esp\r", {"a.esp\r"}},
    IniCase{"only line ends", "\r\n\n\r\n", {}}), NamedBy(&IniCase::what));

} // namespace
