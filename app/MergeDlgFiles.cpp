// The file choices: "Browse" on either side, "Create New" and "Update".

#include "FileChoices.h"
#include "FileError.h"
#include "FileOps.h"
#include "MergeDlg.h"
#include "Reader.h"
#include "Resource.h"
#include "SortedListBox.h"
#include "WaitCursor.h"
#include "WindowSettings.h"

#include <filesystem>

// Qt's dialog has no read-only check box, so the two open dialogs differ in nothing.
const FileDialogOptions kMasterOpenDialog{FileDialogOptions::Kind::Open, "esp", "*.esp|*.esp||", true, false, false,
                                          WindowSettings::Folder::MasterOpen};
const FileDialogOptions kMergeOpenDialog{FileDialogOptions::Kind::Open, "esp", "*.esp|*.esp||", true, false, false,
                                         WindowSettings::Folder::MergeOpen};
const FileDialogOptions kCreateNewDialog{FileDialogOptions::Kind::Save, "esp", "", false, true, false,
                                         WindowSettings::Folder::CreateNew};

bool CMergeDlg::Browse(const FileDialogOptions& options, Side side, FileIdentity* asRead)
{
    const auto chosen = RunFileDialog(this, options);
    if (!chosen)
        return false;
    ReadSide(*chosen, side, asRead);
    return true;
}

void CMergeDlg::ReadSide(const ChosenFile& chosen, Side side, FileIdentity* asRead)
{
    WaitCursor wait;
    // Read whole before anything of the side changes, so that a file that
    // cannot be read leaves the side as it was.
    auto lists = std::make_unique<CLeveledListArray>();
    FileLock reading(chosen.path, FileLock::Mode::Shared);
    ReadPlugin(*lists, chosen.path);
    if (asRead)
        *asRead = reading.identity();
    side.lists = std::move(lists);
    side.file = chosen.name;
    side.path = chosen.path;
    ShowLists(*side.listBox, *side.lists, side.count);
}

void CMergeDlg::MasterRead()
{
    m_bNewMaster = false;
    UpdateData(false);
    GetDlgItem(IDC_MERGE_ALL)->setEnabled(true);
    WindowSettings::SetLastMaster(m_strMasterPath);
}

void CMergeDlg::OnBnClickedBrowseMaster()
{
    if (Browse(kMasterOpenDialog, MasterSide(), &m_masterAsRead))
        MasterRead();
}

void CMergeDlg::OnBnClickedBrowseMerge()
{
    if (Browse(kMergeOpenDialog, MergeSide()))
        UpdateData(false);
}

void CMergeDlg::ReadLastMaster()
{
    const std::string path = WindowSettings::LastMaster();
    if (path.empty())
        return;
    // Forgotten unless it reads: a master that is gone is reported once, not at every start.
    WindowSettings::SetLastMaster({});
    ReadSide({std::filesystem::path(path).filename().string(), path}, MasterSide(), &m_masterAsRead);
    MasterRead();
}

void CMergeDlg::OnBnClickedCreateNew()
{
    const auto chosen = RunFileDialog(this, kCreateNewDialog);
    if (!chosen)
        return;
    // Made first, so that a file that cannot be made leaves the master side as it was.
    CreateEmptyFile(chosen->path);
    m_masterAsRead = CurrentIdentity(chosen->path);
    m_pMasterLists = std::make_unique<CLeveledListArray>();
    m_strMasterFile = chosen->name;
    m_strMasterPath = chosen->path;
    m_listMaster->ResetContent();
    m_listMaster->AddString("Empty master list");
    m_strMasterCount = "0 Leveled Lists";
    GetDlgItem(IDC_MERGE_ALL)->setEnabled(true);
    UpdateData(false);
    m_bNewMaster = true;
    WindowSettings::SetLastMaster(m_strMasterPath);
}

void CMergeDlg::OnBnClickedUpdate()
{
    if (m_strMasterPath.empty())
        return;
    // A new last-write time is no change of the lists: the window still holds
    // what the file holds, unless another program changed it before.
    const bool unchanged = CurrentIdentity(m_strMasterPath) == m_masterAsRead;
    TouchFile(m_strMasterPath);
    if (unchanged)
        m_masterAsRead = CurrentIdentity(m_strMasterPath);
}

FileLock CMergeDlg::LockMasterForWriting() const
{
    FileLock lock(m_strMasterPath, FileLock::Mode::Exclusive, FileLock::Missing::Allow);
    if (!lock.identity().exists && m_masterAsRead.exists)
        throw FileError(FileError::Cause::NotFound, FullPath(m_strMasterPath));
    if (!(lock.identity() == m_masterAsRead))
        throw FileError(FileError::Cause::ChangedSinceRead, FullPath(m_strMasterPath));
    return lock;
}
