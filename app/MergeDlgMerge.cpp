// "Merge!": the chosen plugin's lists into the master file.

#include "app/MergeDlg.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "ui/AnsiText.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"

using namespace quenbrook;

std::unique_ptr<CLeveledListArray> CMergeDlg::CopyLists(const CLeveledListArray& lists)
{
    auto copy = std::make_unique<CLeveledListArray>();
    for (std::int32_t i = 0; i < lists.GetCount(); ++i)
        copy->Add(std::make_unique<CLeveledList>(*lists.GetAt(i)));
    return copy;
}

void CMergeDlg::OnBnClickedMerge()
{
    if (m_strMasterFile.empty())
        return;
    if (m_strMergeFile.empty())
        return;
    int merged = 0;
    int added = 0;
    {
        WaitCursor wait;
        UpdateData(true);
        // The merge works on a copy: the master lists stay what the master file
        // held until the written file has been read back whole.
        std::unique_ptr<CLeveledListArray> result;
        if (!m_bNewMaster) {
            result = CopyLists(*m_pMasterLists);
            result->MergeFrom(*m_pMergeLists, merged, added);
        }
        FileLock lock = LockMasterForWriting();
        WritePluginFile(m_strMasterPath, m_bNewMaster ? *m_pMergeLists : *result);
        m_masterAsRead = lock.identity();
        auto readBack = std::make_unique<CLeveledListArray>();
        ReadPlugin(*readBack, m_strMasterPath);
        m_pMasterLists = std::move(readBack);
        ShowLists(*m_listMaster, *m_pMasterLists, m_strMasterCount);
    }
    if (m_bNewMaster) {
        merged = 0;
        added = m_pMasterLists->GetCount();
    }
    ShowMessageBox(this,
                   QString::asprintf("Merge successful!\n\n%d Lists Merged\n%d Lists Added", merged, added),
                   MessageIcon::Information);
    m_bNewMaster = false;
    UpdateData(false);
}
