/*
 * Checks how a Windows path is turned into a folder of a Wine prefix, and how a name is found in a
 * folder when its case or encoding differs. The fixture builds a small prefix with one linked
 * drive, and its Map helper leaves the reason for a failure in a shared string that the tests read
 * straight after the call. The lookup tests work on plain temporary folders and need no prefix.
 */
#include "gamesearch/FolderLookup.h"
#include "gamesearch/WineDrives.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quenbrook;

namespace fs = std::filesystem;

namespace {

class WindowsPathTest : public testing::Test
{
protected:
    WindowsPathTest()
    {
        fs::create_directories(m_dir.Path("pfx/drive_c/Program Files/Bethesda Softworks/Morrowind"));
        fs::create_directories(m_dir.Path("pfx/dosdevices"));
        fs::create_directory_symlink("../drive_c", m_dir.Path("pfx/dosdevices/c:"));
    }
    std::optional<std::string> Map(std::string_view windowsPath) { return WindowsPathInPrefix(prefix, windowsPath, why); }

    // Must stay the first member: prefix and game are built from it, and members are initialised
    // in the order they are declared.
    TempDir m_dir;
    const std::string prefix = m_dir.Path("pfx");
    const std::string game = m_dir.Path("pfx/drive_c/Program Files/Bethesda Softworks/Morrowind");
    std::string why;
};

TEST_F(WindowsPathTest, MapsThroughTheDriveLinkWhateverTheCase)
{
    EXPECT_EQ(Map("C:\\Program Files\\Bethesda Softworks\\Morrowind"), game);
    EXPECT_EQ(Map("c:\\PROGRAM FILES\\bethesda softworks\\MORROWIND\\"), game);
    EXPECT_EQ(Map("C:/Program Files//Bethesda Softworks/./Morrowind"), game);
    // There is no folder "Other" on the disk, so ".." has to cancel it by name.
    EXPECT_EQ(Map("C:\\Program Files\\Other\\..\\Bethesda Softworks\\Morrowind"), game);
    EXPECT_EQ(Map("C:\\..\\Program Files"), m_dir.Path("pfx/drive_c/Program Files"));
    EXPECT_EQ(Map("C:"), m_dir.Path("pfx/drive_c"));
}

TEST_F(WindowsPathTest, SaysWhyAPathDoesNotMap)
{
    EXPECT_FALSE(Map("C:\\Program Files\\Morrowind"));
    EXPECT_EQ(why, m_dir.Path("pfx/drive_c/Program Files/Morrowind") + " (for C:\\Program Files\\Morrowind) was not found");
    EXPECT_FALSE(Map("E:\\Morrowind"));
    EXPECT_EQ(why, "drive E: of E:\\Morrowind is not mapped in " + prefix + "/dosdevices");
    for (const char* notOnADrive : {"\\\\server\\share\\Morrowind", "Morrowind", "C:Morrowind", ""}) {
        EXPECT_FALSE(Map(notOnADrive));
        EXPECT_EQ(why, "\"" + std::string(notOnADrive) + "\" is not a path on a drive");
    }
}

TEST(FolderLookupTest, ExactSpellingFirstThenTheLowestOfTheOtherCases)
{
    TempDir dir;
    for (const char* name : {"mod.esp", "Mod.esp", "MOD.esp"})
        dir.Write(name, "");
    EXPECT_EQ(FindInFolder(dir.path(), "mod.esp"), dir.Path("mod.esp"));
    EXPECT_EQ(FindInFolder(dir.path(), "Mod.esp"), dir.Path("Mod.esp"));
    // No exact match, so byte order decides: "MOD.esp" comes first because 'O' (0x4F) sorts before
    // 'o' (0x6F).
    EXPECT_EQ(FindInFolder(dir.path(), "mOD.ESP"), dir.Path("MOD.esp"));
    EXPECT_EQ(FindInFolder(dir.path(), "other.esp"), std::nullopt);
    EXPECT_EQ(FindInFolder(dir.path(), ""), std::nullopt);
    EXPECT_EQ(FindInFolder(dir.Path("none"), "mod.esp"), std::nullopt);
}

TEST(FolderLookupTest, FindsAWindows1252NameByItsBytesOrItsUtf8Spelling)
{
    TempDir dir;
    dir.Write("Caf\xC3\xA9 \xC5\x92uvre.esp", "");  // UTF-8, as Wine stores it
    dir.Write("Na\xEFve.esp", "");                  // Windows-1252 bytes, copied as they were
    const std::string utf8 = dir.Path("Caf\xC3\xA9 \xC5\x92uvre.esp");
    // In Windows-1252, 0xE9 is é and 0x8C is Œ; the file's name holds them as C3 A9 and C5 92.
    EXPECT_EQ(FindWindowsName(dir.path(), "Caf\xE9 \x8Cuvre.esp"), utf8);
    EXPECT_EQ(FindWindowsName(dir.path(), "CAF\xC9 \x9CUVRE.ESP"), utf8);
    EXPECT_EQ(FindWindowsName(dir.path(), "Na\xEFve.esp"), dir.Path("Na\xEFve.esp"));
    EXPECT_EQ(FindWindowsName(dir.path(), "NA\xCFVE.esp"), dir.Path("Na\xEFve.esp"));
    EXPECT_EQ(FindWindowsName(dir.path(), "Cafe \x8Cuvre.esp"), std::nullopt);
}

} // namespace
