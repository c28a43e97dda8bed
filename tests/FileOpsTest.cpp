#include "platform/FileError.h"
#include "platform/FileOps.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace quenbrook;

namespace {

// A last-write time long past, so that any renewal shows.
void MakeOld(const std::string& path)
{
    struct timespec times[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

time_t WriteTime(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mtim.tv_sec;
}

void ExpectFileError(const std::function<void()>& call, FileError::Cause cause, const std::string& path)
{
    try {
        call();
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
    EXPECT_TRUE(std::filesystem::exists(dir.Path("new.esp")));
    EXPECT_EQ(std::filesystem::file_size(dir.Path("new.esp")), 0u);
}

TEST(CreateEmptyFile, TruncatesAnExistingFile)
{
    TempDir dir;
    std::string path = dir.Write("master.esp", "TES3 and more");
    CreateEmptyFile(path);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(CreateEmptyFile, ReportsAMissingFolderWithTheFullPath)
{
    TempDir dir;
    std::string path = dir.Path("gone/new.esp");
    ExpectFileError([&] { CreateEmptyFile(path); }, FileError::Cause::NotFound, path);
    try {
        CreateEmptyFile(path);
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), path + " was not found.");
    }
}

TEST(CreateEmptyFile, RefusesAFolder)
{
    TempDir dir;
    std::filesystem::create_directory(dir.Path("sub.esp"));
    ExpectFileError([&] { CreateEmptyFile(dir.Path("sub.esp")); }, FileError::Cause::IsDirectory,
                    dir.Path("sub.esp"));
}

TEST(TouchFile, KeepsTheBytesAndRenewsTheTime)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes = {0xE9, 'E', 'S', '3', 0, 0x80};
    std::string path = dir.Write("master.esp", bytes);
    MakeOld(path);
    TouchFile(path);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_GT(WriteTime(path), 946684800);
}

TEST(TouchFile, RenewsTheTimeOfAnEmptyFileWithoutWriting)
{
    TempDir dir;
    std::string path = dir.Write("master.esp", "");
    MakeOld(path);
    TouchFile(path);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_GT(WriteTime(path), 946684800);
}

TEST(TouchFile, ReportsAMissingFileAndCreatesNothing)
{
    TempDir dir;
    std::string path = dir.Path("master.esp");
    ExpectFileError([&] { TouchFile(path); }, FileError::Cause::NotFound, path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TouchFile, ReportsAReadOnlyFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    TempDir dir;
    std::string path = dir.Write("master.esp", "TES3");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    ExpectFileError([&] { TouchFile(path); }, FileError::Cause::AccessDenied, path);
}

} // namespace
