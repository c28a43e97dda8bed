// The file choices: "Browse" on either side, "Create New" and "Update".

#include "app/MergeDlg.h"
#include "platform/FileError.h"
#include "platform/FileOps.h"
#include "plugin/Reader.h"
#include "res/Resource.h"
#include "ui/SortedListBox.h"
#include "ui/WaitCursor.h"

using namespace quenbrook;

namespace {

// Qt's dialog has no read-only check box, so the two open dialogs differ in nothing.
const FileDialogOptions kMasterOpenDialog{FileDialogOptions::Kind::Open, "esp", "*.esp|*.esp||", true, false};
const FileDialogOptions kMergeOpenDialog{FileDialogOptions::Kind::Open, "esp", "*.esp|*.esp||", true, false};
const FileDialogOptions kCreateNewDialog{FileDialogOptions::Kind::Save, "esp", "", false, true};

} // namespace

bool CMergeDlg::Browse(const FileDialogOptions& options, Side side, FileIdentity* asRead)
{
    const auto chosen = RunFileDialog(this, options);
    if (!chosen)
        return false;
    WaitCursor wait;
    // Read whole before anything of the side changes, so that a file that
    // cannot be read leaves the side as it was.
    auto lists = std::make_unique<CLeveledListArray>();
    FileLock reading(chosen->path, FileLock::Mode::Shared);
    ReadPlugin(*lists, chosen->path);
    if (asRead)
        *asRead = reading.identity();
    side.lists = std::move(lists);
    side.file = chosen->name;
    side.path = chosen->path;
    ShowLists(*side.listBox, *side.lists, side.count);
    return true;
}

void CMergeDlg::OnBnClickedBrowseMaster()
{
    if (!Browse(kMasterOpenDialog, MasterSide(), &m_masterAsRead))
        return;
    m_bNewMaster = false;
    UpdateData(false);
    GetDlgItem(IDC_MERGE_ALL)->setEnabled(true);
}

void CMergeDlg::OnBnClickedBrowseMerge()
{
    if (Browse(kMergeOpenDialog, MergeSide()))
        UpdateData(false);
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
