// The system's open and save dialogs as the layer asks for them, answered
// through their own controls: the "*.esp" filter, the default extension, the
// read-only check box, a missing folder refused, a file that exists replaced
// only when the user agrees, names beyond ASCII; and the folder dialog.

#include "tests/CaseName.h"
#include "tests/win32/Harness.h"
#include "ui/SystemDialogs.h"
#include "ui/win32/WideText.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <optional>

using namespace quenbrook;
using namespace quenbrook::testing;

namespace {

// A folder of the test's own, with a name beyond ASCII, and one file in it.
class Folder
{
public:
    // The process id in the name keeps two test runs at the same time out of each other's folder.
    // GetTempPath ends its result with a backslash, so none is added before the name.
    Folder()
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"quenbrook Spiele \x00C4 " + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(m_path.c_str(), nullptr);
        // Path() builds on m_path, so this has to come after it is set. The file is opened without
        // sharing, and the handle is closed at once so that the dialog can reach the file.
        const HANDLE file = ::CreateFileW(Path(L"master.esp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ::CloseHandle(file);
        ::CreateDirectoryW(Path(L"Morrowind \x00C9").c_str(), nullptr);
    }
    // RemoveDirectory takes away empty folders and no others, so the files go first, then the
    // inner folder, then the outer one. Deleting new.esp when it is not there just fails and does
    // no harm.
    ~Folder()
    {
        for (const wchar_t* name : {L"master.esp", L"new.esp"})
            ::DeleteFileW(Path(name).c_str());
        ::RemoveDirectoryW(Path(L"Morrowind \x00C9").c_str());
        ::RemoveDirectoryW(m_path.c_str());
    }
    std::wstring Path(const std::wstring& name) const { return m_path + L"\\" + name; }
    // The same path as the layer reports it, for comparing with ChosenFile::path.
    std::string Utf8(const std::wstring& name) const { return win32::Narrow(Path(name)); }

private:
    std::wstring m_path;
};

// The second true hides the read-only check box; the next choice differs from this one in that
// alone.
const FileChoice kMasterOpen{FileChoice::Kind::Open, "esp", "*.esp|*.esp||", true, true, false};
const FileChoice kMergeOpen{FileChoice::Kind::Open, "esp", "*.esp|*.esp||", true, false, false};
// A save dialog with no filter; the last true makes it ask before an existing file is replaced.
const FileChoice kCreateNew{FileChoice::Kind::Save, "esp", "", false, true, true};
// The last true asks for a folder instead of a file.
const FileChoice kGameFolder{FileChoice::Kind::Open, "", "Morrowind.ini or openmw.cfg|*.ini;*.cfg||", true, false, false,
                             true};

// Types `name` into the dialog's file name box.
void TypeName(HWND dialog, const std::wstring& name)
{
    // Depending on the dialog's style the file name box is a combo box or a plain edit, so the
    // second is tried when the first is missing.
    HWND box = ::GetDlgItem(dialog, cmb13);
    if (!box)
        box = ::GetDlgItem(dialog, edt1);
    ::SetWindowTextW(box, name.c_str());
}

// Types the name and presses Open or Save.
Step Choose(const std::wstring& name, SeenBox* seen = nullptr)
{
    // The step runs after Choose has returned, so name is copied in. seen stays a pointer, and
    // what it points to must live until the run is over.
    return [name, seen](const SeenBox& box) {
        if (seen)
            *seen = box;
        TypeName(box.hwnd, name);
        Click(::GetDlgItem(box.hwnd, IDOK));
    };
}

// The step looks at the file types and the check box before it chooses, because choosing closes
// the dialog.
TEST(FileDialogTest, openGivesTheChosenFilesNameAndFullPath)
{
    Folder folder;
    std::optional<ChosenFile> chosen;
    std::vector<std::string> filters;
    // Starts as the opposite of what is expected, so the check fails if the step did not run.
    bool readOnlyBox = true;
    const std::string problems = RunAnswering([&] { chosen = ChooseFile(nullptr, kMasterOpen); },
                                              {[&](const SeenBox& box) {
                                                  HWND types = ::GetDlgItem(box.hwnd, cmb1);
                                                  for (int i = 0; i < ::SendMessageW(types, CB_GETCOUNT, 0, 0); ++i) {
                                                      wchar_t text[64] = {};
                                                      ::SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                                                      filters.push_back(win32::Narrow(text));
                                                  }
                                                  readOnlyBox = ::IsWindowVisible(::GetDlgItem(box.hwnd, chx1));
                                                  // Builds the ordinary choosing step and calls it on
                                                  // the spot with the same box.
                                                  Choose(folder.Path(L"master.esp"))(box);
                                              }});
    EXPECT_EQ(problems, "");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, "master.esp");
    EXPECT_EQ(chosen->path, folder.Utf8(L"master.esp"));
    // The type list shows the label, the part before the first bar, without the pattern after it.
    EXPECT_EQ(filters, std::vector<std::string>{"*.esp"});
    EXPECT_FALSE(readOnlyBox) << "the master's open dialog hides the read-only box";
}

TEST(FileDialogTest, theMergeSidesOpenDialogOffersTheReadOnlyBox)
{
    Folder folder;
    bool readOnlyBox = false;
    std::optional<ChosenFile> chosen;
    RunAnswering([&] { chosen = ChooseFile(nullptr, kMergeOpen); }, {[&](const SeenBox& box) {
                     readOnlyBox = ::IsWindowVisible(::GetDlgItem(box.hwnd, chx1));
                     Click(::GetDlgItem(box.hwnd, IDCANCEL));
                 }});
    EXPECT_TRUE(readOnlyBox);
    EXPECT_FALSE(chosen) << "cancelled";
}

// kMergeOpen asks for an existing folder, not an existing file, so the typed "new" is accepted and
// comes back as "new.esp".
TEST(FileDialogTest, aFileThatDoesNotExistYetIsAcceptedAndGetsTheDefaultExtension)
{
    Folder folder;
    std::optional<ChosenFile> chosen;
    EXPECT_EQ(RunAnswering([&] { chosen = ChooseFile(nullptr, kMergeOpen); }, {Choose(folder.Path(L"new"))}), "");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path, folder.Utf8(L"new.esp"));
}

struct MissingFolderCase
{
    const char* name;
    FileChoice choice;
    // Relative to the test's folder, in which nothing of this name exists.
    const wchar_t* typed;
    // Wine hides its folder dialog while the refusal is up, without ending it.
    bool hiddenMeanwhile;
};

class MissingFolderTest : public ::testing::TestWithParam<MissingFolderCase>
{
};

TEST_P(MissingFolderTest, isRefusedAndTheDialogStaysOpenUntilCancelled)
{
    const MissingFolderCase& c = GetParam();
    Folder folder;
    std::optional<ChosenFile> chosen;
    SeenBox refusal;
    const std::string problems =
        RunAnswering([&] { chosen = ChooseFile(nullptr, c.choice); },
                     {[&](const SeenBox& box) {
                          // The refusal opens and is answered inside the press of Open.
                          Choose(folder.Path(c.typed))(box);
                          // The press has returned, so the refusal has been read and closed by the
                          // second step, yet the dialog must still be there, ready for another
                          // try.
                          EXPECT_TRUE(::IsWindow(box.hwnd));
                          // IsWindowVisible may give any non-zero number for true, so it is made a
                          // bool before it is compared.
                          EXPECT_EQ(::IsWindowVisible(box.hwnd) != FALSE, !c.hiddenMeanwhile);
                          Click(::GetDlgItem(box.hwnd, IDCANCEL));
                      },
                      Press(IDOK, &refusal)});
    EXPECT_EQ(problems, "");
    EXPECT_FALSE(chosen);
    // The wording is the system's own and varies with its language, so the test asks just for some
    // text.
    EXPECT_FALSE(refusal.text.empty());
}

INSTANTIATE_TEST_SUITE_P(
    FileDialogs, MissingFolderTest,
    ::testing::Values(MissingFolderCase{"fileInAMissingFolder", kMasterOpen, L"no such folder\\master.esp", false},
                      MissingFolderCase{"missingGameFolder", kGameFolder, L"no such folder", true}),
    NamedBy(&MissingFolderCase::name));

TEST(FileDialogTest, saveOverAnExistingFileOnlyWhenTheUserAgrees)
{
    Folder folder;
    // One folder serves both rounds, as choosing a file to save over does not touch the file
    // itself.
    for (const int answer : {IDNO, IDYES}) {
        std::optional<ChosenFile> chosen;
        SeenBox question;
        const std::string problems = RunAnswering(
            [&] { chosen = ChooseFile(nullptr, kCreateNew); },
            {[&](const SeenBox& box) {
                 // "master" gets the default extension and so meets the master.esp made by Folder,
                 // which brings up the question.
                 Choose(folder.Path(L"master"))(box);
                 // No leads back to the save dialog, which then has to be cancelled for ChooseFile
                 // to return; Yes has already closed it.
                 if (answer == IDNO)
                     Click(::GetDlgItem(box.hwnd, IDCANCEL));
             },
             Press(answer, &question)});
        EXPECT_EQ(problems, "");
        EXPECT_NE(std::find(question.buttons.begin(), question.buttons.end(), IDYES), question.buttons.end());
        EXPECT_EQ(chosen.has_value(), answer == IDYES);
        if (chosen) {
            EXPECT_EQ(chosen->path, folder.Utf8(L"master.esp"));
        }
    }
}

TEST(FolderDialogTest, aFolderIsChosenWithItsNameAndFullPath)
{
    Folder folder;
    std::optional<ChosenFile> chosen;
    SeenBox dialog;
    EXPECT_EQ(RunAnswering([&] { chosen = ChooseFile(nullptr, kGameFolder); },
                           {Choose(folder.Path(L"Morrowind \x00C9"), &dialog)}),
              "");
    ASSERT_TRUE(chosen);
    // C3 89 is U+00C9 in UTF-8: the name is the last part of the path, in the layer's encoding.
    EXPECT_EQ(chosen->name, "Morrowind \xC3\x89");
    EXPECT_EQ(chosen->path, folder.Utf8(L"Morrowind \x00C9"));
    EXPECT_FALSE(::IsWindow(dialog.hwnd)) << "the dialog is gone once it has answered";
}

} // namespace
