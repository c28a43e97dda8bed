/*
 * Checks on real files that CreateEmptyFile leaves a file of length zero and that TouchFile renews
 * the last-write time without altering the contents. Each test works in its own TempDir. For the
 * time checks, MakeOld first sets the file's time back, and IsOld then tells whether a call
 * renewed it. Refused calls go through ExpectFileError, which compares the cause and the path
 * carried by the FileError.
 */
#include "platform/FileError.h"
#include "platform/FileOps.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#ifndef _WIN32
#include <unistd.h>
#endif

using namespace quenbrook;

namespace {

namespace fs = std::filesystem;

// A last-write time long past (a day ago), so that any renewal shows.
void MakeOld(const std::string& path)
{
    fs::last_write_time(PathFromUtf8(path), fs::file_time_type::clock::now() - std::chrono::hours(24));
}

bool IsOld(const std::string& path)
{
    // The limit is an hour short of the 24 that MakeOld sets back: an untouched file, 24 hours
    // old, counts as old, while one just renewed, seconds old, does not.
    return fs::last_write_time(PathFromUtf8(path)) < fs::file_time_type::clock::now() - std::chrono::hours(23);
}

void ExpectFileError(const std::function<void()>& call, FileError::Cause cause, const std::string& path)
{
    try {
        call();
        // Reached only when the call returns normally; without it a call that wrongly succeeds
        // would pass unnoticed.
        ADD_FAILURE() << "no FileError for " << path;
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), cause);
        EXPECT_EQ(e.path(), path);
    }
}

TEST(CreateEmptyFile, MakesANewFileOfLengthZero)
{
    TempDir dir;
    CreateEmptyFile(dir.Path("new.esp"));
    EXPECT_TRUE(fs::exists(PathFromUtf8(dir.Path("new.esp"))));
    EXPECT_EQ(fs::file_size(PathFromUtf8(dir.Path("new.esp"))), 0u);
}

TEST(CreateEmptyFile, TruncatesAnExistingFile)
{
    TempDir dir;
    std::string path = dir.Write("master.esp", "TES3 and more");
    CreateEmptyFile(path);
    EXPECT_EQ(fs::file_size(PathFromUtf8(path)), 0u);
}

TEST(CreateEmptyFile, ReportsAMissingFolderWithTheFullPath)
{
    TempDir dir;
    std::string path = dir.Path("gone/new.esp");
    ExpectFileError([&] { CreateEmptyFile(path); }, FileError::Cause::NotFound, path);
    // ExpectFileError does not look at the message, so the call is made again for it. If nothing
    // is thrown here, this block checks nothing, but the line above has then already failed.
    try {
        CreateEmptyFile(path);
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), path + " was not found.");
    }
}

TEST(CreateEmptyFile, RefusesAFolder)
{
    TempDir dir;
    fs::create_directory(PathFromUtf8(dir.Path("sub.esp")));
    ExpectFileError([&] { CreateEmptyFile(dir.Path("sub.esp")); }, FileError::Cause::IsDirectory,
                    dir.Path("sub.esp"));
}

TEST(TouchFile, KeepsTheBytesAndRenewsTheTime)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes = {0xE9, 'E', 'S', '3', 0, 0x80};
    std::string path = dir.Write("master.esp", bytes);
    MakeOld(path);
    // Without this check, a MakeOld that had no effect would let the last expectation pass even if
    // TouchFile did nothing.
    ASSERT_TRUE(IsOld(path));
    TouchFile(path);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_FALSE(IsOld(path));
}

TEST(TouchFile, RenewsTheTimeOfAnEmptyFileWithoutWriting)
{
    TempDir dir;
    std::string path = dir.Write("master.esp", "");
    MakeOld(path);
    ASSERT_TRUE(IsOld(path));
    TouchFile(path);
    EXPECT_EQ(fs::file_size(PathFromUtf8(path)), 0u);
    EXPECT_FALSE(IsOld(path));
}

TEST(TouchFile, ReportsAMissingFileAndCreatesNothing)
{
    TempDir dir;
    std::string path = dir.Path("master.esp");
    ExpectFileError([&] { TouchFile(path); }, FileError::Cause::NotFound, path);
    EXPECT_FALSE(fs::exists(PathFromUtf8(path)));
}

// On Windows the permissions are the read-only attribute, which this program
// refuses itself: Wine lets root write such a file.
TEST(TouchFile, ReportsAReadOnlyFile)
{
#ifndef _WIN32
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
#endif
    TempDir dir;
    std::string path = dir.Write("master.esp", "TES3");
    MakeOld(path);
    fs::permissions(PathFromUtf8(path), fs::perms::owner_read);
    ExpectFileError([&] { TouchFile(path); }, FileError::Cause::AccessDenied, path);
    ExpectFileError([&] { CreateEmptyFile(path); }, FileError::Cause::AccessDenied, path);
    // CreateEmptyFile would have truncated the file, so the intact text and old time cover both
    // refused calls.
    EXPECT_EQ(FileText(path), "TES3");
    EXPECT_TRUE(IsOld(path));
}

} // namespace
