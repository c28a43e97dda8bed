// "Merge!": the chosen plugin's lists into the master file.

#include "app/MergeDlg.h"
#include "ui/SystemDialogs.h"
#include "ui/WaitCursor.h"

using namespace quenbrook;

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
        CLeveledListArray result;
        if (!m_bNewMaster) {
            result = *m_pMasterLists;
            result.MergeFrom(*m_pMergeLists, merged, added);
        }
        const CLeveledListArray& toWrite = m_bNewMaster ? *m_pMergeLists : result;
        m_pMasterLists = std::make_unique<CLeveledListArray>(m_pMasterSession->Write(toWrite));
        ShowLists(m_listMaster, *m_pMasterLists, m_strMasterCount);
    }
    if (m_bNewMaster) {
        merged = 0;
        added = m_pMasterLists->GetCount();
    }
    ShowMessage(this,
                "Merge successful!\n\n" + std::to_string(merged) + " Lists Merged\n" + std::to_string(added) +
                    " Lists Added",
                MessageIcon::Information);
    m_bNewMaster = false;
    UpdateData(false);
}
