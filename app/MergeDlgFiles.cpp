// The file choices: "Browse" on either side, "Create New" and "Update".

#include "FileChoices.h"
#include "FileOps.h"
#include "MergeDlg.h"
#include "Reader.h"
#include "Resource.h"
#include "SortedListBox.h"
#include "WaitCursor.h"

// Qt's dialog has no read-only check box, so the two open dialogs differ in nothing.
const FileDialogOptions kMasterOpenDialog{FileDialogOptions::Kind::Open, "esp", "*.esp|*.esp||", true, false};
const FileDialogOptions kMergeOpenDialog{FileDialogOptions::Kind::Open, "esp", "*.esp|*.esp||", true, false};
const FileDialogOptions kCreateNewDialog{FileDialogOptions::Kind::Save, "esp", "", false, true};

bool CMergeDlg::Browse(const FileDialogOptions& options, Side side)
{
    const auto chosen = RunFileDialog(this, options);
    if (!chosen)
        return false;
    WaitCursor wait;
    // Read whole before anything of the side changes, so that a file that
    // cannot be read leaves the side as it was.
    auto lists = std::make_unique<CLeveledListArray>();
    ReadPlugin(*lists, chosen->path);
    side.lists = std::move(lists);
    side.file = chosen->name;
    side.path = chosen->path;
    ShowLists(*side.listBox, *side.lists, side.count);
    return true;
}

void CMergeDlg::OnBnClickedBrowseMaster()
{
    if (!Browse(kMasterOpenDialog, MasterSide()))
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
    TouchFile(m_strMasterPath);
}
