/*
 * Pins down what a user is told when a file cannot be opened or read, and that a good read returns
 * the bytes unchanged. Tables pair an error code with the cause and sentence expected of
 * FileError, first for errno, then, on Windows, for GetLastError(). Further tests let
 * ReadWholeFile fail on real paths inside a TempDir and compare the exception's text and path.
 * Expected sentences hold a placeholder that each test fills with its own path before comparing.
 * The last tests cover the absolute path that messages show and a byte-for-byte read.
 */
#include "platform/FileError.h"
#include "platform/InputFile.h"
#include "tests/CaseName.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace quenbrook;

namespace {

// One errno value with the cause and the whole sentence expected for it. The text must contain the
// placeholder: the test passes the result of find() straight to replace(), which throws
// std::out_of_range if nothing was found.
struct ErrnoCase
{
    int error;
    FileError::Cause cause;
    std::string text;  // %1 stands for the path
};

class FileErrorTextTest : public testing::TestWithParam<ErrnoCase> {};

TEST_P(FileErrorTextTest, NamesThePathAndTheCause)
{
    const ErrnoCase& c = GetParam();
    // Nothing is created at this path, so cause and text have to follow from the error number
    // alone. With ENOENT the expected text becomes "/games/Data Files/master.esp was not found."
    const std::string path = "/games/Data Files/master.esp";
    FileError e = FileError::FromErrno(c.error, path);
    std::string expected = c.text;
    expected.replace(expected.find("%1"), 2, path);
    EXPECT_EQ(e.cause(), c.cause);
    EXPECT_EQ(e.path(), path);
    EXPECT_EQ(std::string(e.what()), expected);
}

// Several codes share a cause, such as ENOENT and ENOTDIR, while EMFILE stands for those without a
// sentence of their own: there the system's description follows the colon. EDQUOT is guarded
// because not every platform defines it.
INSTANTIATE_TEST_SUITE_P(Causes, FileErrorTextTest, testing::Values(
    ErrnoCase{ENOENT, FileError::Cause::NotFound, "%1 was not found."},
    ErrnoCase{ENOTDIR, FileError::Cause::NotFound, "%1 was not found."},
    ErrnoCase{ENOSPC, FileError::Cause::DiskFull, "Disk full while accessing %1."},
#ifdef EDQUOT
    ErrnoCase{EDQUOT, FileError::Cause::DiskFull, "Disk full while accessing %1."},
#endif
    ErrnoCase{EFBIG, FileError::Cause::DiskFull, "Disk full while accessing %1."},
    ErrnoCase{EACCES, FileError::Cause::AccessDenied, "Access to %1 was denied."},
    ErrnoCase{EROFS, FileError::Cause::AccessDenied, "Access to %1 was denied."},
    ErrnoCase{EISDIR, FileError::Cause::IsDirectory, "%1 is a folder, not a file."},
    ErrnoCase{EIO, FileError::Cause::HardwareIo, "A hardware I/O error was reported while accessing %1."},
    ErrnoCase{EMFILE, FileError::Cause::Other, "An error occurred while accessing %1: Too many open files."}),
    NamedBy([](const ErrnoCase& c) { return std::strerror(c.error); }));

#ifdef _WIN32
struct WindowsErrorCase
{
    const char* what;     // the code's name
    unsigned long error;  // from GetLastError()
    FileError::Cause cause;
    std::string text;  // %1 stands for the path; for Other, the start of the text
};

class WindowsErrorTextTest : public testing::TestWithParam<WindowsErrorCase> {};

TEST_P(WindowsErrorTextTest, NamesThePathAndTheCause)
{
    const WindowsErrorCase& c = GetParam();
    // The folder is real but master.esp is not created in it. That matters for code 5, which has
    // to give AccessDenied here but is reported as a folder when the path is one, as the separate
    // test below shows.
    TempDir dir;
    const std::string path = dir.Path("master.esp");
    FileError e = FileError::FromWindowsError(c.error, path);
    std::string expected = c.text;
    expected.replace(expected.find("%1"), 2, path);
    EXPECT_EQ(e.cause(), c.cause);
    EXPECT_EQ(e.path(), path);
    // Known causes have a fixed sentence that can be compared whole. For Other just the beginning
    // is fixed, so the checks below look at the prefix and at how the text ends.
    if (c.cause != FileError::Cause::Other) {
        EXPECT_EQ(std::string(e.what()), expected);
        return;
    }
    // The rest is the system's own text, in the system's language.
    const std::string text = e.what();
    // Stops the test unless at least three characters follow the prefix. This shows that the
    // system's description was added, and keeps the index size() - 2 below within the text.
    ASSERT_GT(text.size(), expected.size() + 2) << text;
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_EQ(text.back(), '.');
    // Windows ends its messages with a period and a line break of its own. The finished sentence
    // must have one period, not two, and stay on one line.
    EXPECT_NE(text[text.size() - 2], '.') << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
}

// Windows only: the codes of GetLastError().
INSTANTIATE_TEST_SUITE_P(Causes, WindowsErrorTextTest, testing::Values(
    WindowsErrorCase{"ERROR_FILE_NOT_FOUND", 2, FileError::Cause::NotFound, "%1 was not found."},
    WindowsErrorCase{"ERROR_PATH_NOT_FOUND", 3, FileError::Cause::NotFound, "%1 was not found."},
    WindowsErrorCase{"ERROR_DISK_FULL", 112, FileError::Cause::DiskFull, "Disk full while accessing %1."},
    WindowsErrorCase{"ERROR_HANDLE_DISK_FULL", 39, FileError::Cause::DiskFull, "Disk full while accessing %1."},
    WindowsErrorCase{"ERROR_ACCESS_DENIED", 5, FileError::Cause::AccessDenied, "Access to %1 was denied."},
    WindowsErrorCase{"ERROR_SHARING_VIOLATION", 32, FileError::Cause::SharingViolation,
                     "A sharing violation occurred while accessing %1."},
    WindowsErrorCase{"ERROR_LOCK_VIOLATION", 33, FileError::Cause::SharingViolation,
                     "A sharing violation occurred while accessing %1."},
    WindowsErrorCase{"ERROR_INVALID_NAME", 123, FileError::Cause::Other, "An error occurred while accessing %1: "}),
    NamedBy(&WindowsErrorCase::what));

TEST(WindowsErrorTextTest, AccessDeniedOnAFolderSaysItIsAFolder)
{
    TempDir dir;
    std::filesystem::create_directory(PathFromUtf8(dir.Path("dir.esp")));
    EXPECT_EQ(std::string(FileError::FromWindowsError(5, dir.Path("dir.esp")).what()),
              dir.Path("dir.esp") + " is a folder, not a file.");
}
#endif

// Reading files that are not there or not plugins at all.
struct ReadCase
{
    const char* what;
    // Runs inside the test because the path depends on that test's TempDir, which does not exist
    // yet when the table is built. It also creates whatever the case needs on disk.
    std::function<std::string(const TempDir&)> make;  // returns the path to read
    std::string text;
};

class ReadWholeFileErrorTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadWholeFileErrorTest, RaisesWithFullPathAndReason)
{
    TempDir dir;
    std::string path = GetParam().make(dir);
    std::string expected = GetParam().text;
    expected.replace(expected.find("%1"), 2, path);
    try {
        ReadWholeFile(path);
        // FAIL() records the failure and returns from the test; it does not throw, so the handler
        // below cannot swallow it. An exception of another type is not caught here either and
        // fails the test.
        FAIL() << GetParam().what << ": no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), expected) << GetParam().what;
        EXPECT_EQ(e.path(), path);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadWholeFileErrorTest, testing::Values(
    ReadCase{"missing", [](const TempDir& d) { return d.Path("missing.esp"); }, "%1 was not found."},
    ReadCase{"missing, in a folder named in Windows-1252 letters",
             [](const TempDir& d) {
                 // The bytes are UTF-8, so they go through PathFromUtf8: on Windows a path made
                 // from a narrow string would be read in the active code page. Only the folder is
                 // created, which leaves the file in it missing.
                 std::filesystem::create_directory(PathFromUtf8(d.Path("Spiele \xc3\x84")));
                 return d.Path("Spiele \xc3\x84/Kr\xc3\xa4uter.esp");
             },
             "%1 was not found."},
    ReadCase{"below a file", [](const TempDir& d) { return JoinPath(d.Write("plain.esp", "x"), "inner.esp"); },
             "%1 was not found."},
    ReadCase{"folder",
             [](const TempDir& d) {
                 std::filesystem::create_directory(d.Path("dir.esp"));
                 return d.Path("dir.esp");
             },
             "%1 is a folder, not a file."},
    ReadCase{"folder given with a separator after it",
             [](const TempDir& d) {
                 std::filesystem::create_directory(PathFromUtf8(d.Path("sub.esp")));
                 // The separator stays in the returned path, so the message is expected to show
                 // "sub.esp/" as it was given.
                 return d.Path("sub.esp/");
             },
             "%1 is a folder, not a file."},
#ifdef _WIN32
    // Windows has no FIFO to make, and its devices are names such as NUL.
    ReadCase{"device", [](const TempDir&) { return std::string("\\\\.\\NUL"); }, "%1 is not a regular file."}
#else
    ReadCase{"fifo, which must not hang",
             [](const TempDir& d) {
                 ::mkfifo(d.Path("fifo.esp").c_str(), 0600);
                 // Nobody opens the writing end, so an ordinary blocking open for reading would
                 // wait here without end. The reader has to recognise the FIFO without waiting for
                 // a writer.
                 return d.Path("fifo.esp");
             },
             "%1 is not a regular file."},
    ReadCase{"device", [](const TempDir&) { return std::string("/dev/null"); }, "%1 is not a regular file."}
#endif
    ), NamedBy(&ReadCase::what));

TEST(ReadWholeFileTest, RelativePathIsReportedInFull)
{
    try {
        ReadWholeFile("surely-missing-plugin.esp");
        FAIL() << "no error";
    } catch (const FileError& e) {
        // The name is given without a folder, so the error must carry it joined to the working
        // directory. No file of that name may exist there, or the read would succeed.
        EXPECT_EQ(e.path(), Utf8FromPath(std::filesystem::current_path() / "surely-missing-plugin.esp"));
    }
}

// On POSIX systems ".." stays: after a symbolic link it does not lead where
// the text says. Windows itself takes ".." away before it looks a path up.
TEST(FullPathTest, MakesAbsoluteAndDropsOnlyWhatNeverChangesTheFile)
{
    const std::string here = Utf8FromPath(std::filesystem::current_path());
    // The paths are compared as text and are not created. On POSIX "/games/./Data Files//a.esp"
    // loses the "." and the doubled slash, while the slash at the end of "/games/" stays.
    const struct
    {
        std::string given;
        std::string full;
    } cases[] = {
#ifdef _WIN32
        {"C:\\games\\link\\..\\master.esp", "C:\\games\\master.esp"},
        {"C:\\games\\.\\Data Files\\\\a.esp", "C:\\games\\Data Files\\a.esp"},
        {"C:/games/Data Files/a.esp", "C:\\games\\Data Files\\a.esp"},
        {"./master.esp", here + "\\master.esp"},
        {"\\\\server\\share\\a.esp", "\\\\server\\share\\a.esp"},
        {"\\\\?\\UNC\\server\\share\\a.esp", "\\\\?\\UNC\\server\\share\\a.esp"},
        {"C:\\games\\", "C:\\games\\"},
        {"C:\\Spiele \xc3\x84\\a.esp", "C:\\Spiele \xc3\x84\\a.esp"},
#else
        {"/games/link/../master.esp", "/games/link/../master.esp"},
        {"/games/./Data Files//a.esp", "/games/Data Files/a.esp"},
        {"link/../master.esp", here + "/link/../master.esp"},
        {"./master.esp", here + "/master.esp"},
        {"/games/", "/games/"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(FullPath(c.given), c.full) << c.given;
}

TEST(ReadWholeFileTest, ReadsEveryByte)
{
    TempDir dir;
    std::string content(100000, '\0');
    // Since 7 and 256 have no common factor, every byte value occurs in each run of 256. Index 38
    // gives 266, which is stored as 10, a line feed, and index 150 gives 1050, stored as 26;
    // reading in text mode on Windows would alter or stop at such bytes.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    FileBytes file = ReadWholeFile(dir.Write("Spiele \xc3\x84/f.esp", content));
    // Must hold before memcmp runs, which would otherwise read past the end of a shorter buffer.
    ASSERT_EQ(file.size, content.size());
    EXPECT_EQ(std::memcmp(content.data(), file.data.get(), content.size()), 0);
}

} // namespace
