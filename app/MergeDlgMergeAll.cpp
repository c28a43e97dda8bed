// "Merge All Loaded Plugins": every plugin the game loads into the master file.

#include "app/MergeDlg.h"
#include "automerge/AutoMerge.h"
#include "automerge/dialogs/AutoMergeDlg.h"
#include "automerge/dialogs/ProgressDlg.h"
#include "res/Resource.h"
#include "ui/SystemDialogs.h"
#include "ui/WaitCursor.h"

#include <utility>

using namespace quenbrook;

void CMergeDlg::OnBnClickedMergeAll()
{
    if (m_strMasterFile.empty()) {
        ShowMessage(this, "Please select a master leveled list file before attempting the automatic merge.",
                    MessageIcon::Exclamation);
        return;
    }
    UpdateData(true);
    CAutoMergeDlg dlgAutoMerge(m_runMemory, this);
    dlgAutoMerge.m_openMwPlaces = m_openMwPlaces;
    if (dlgAutoMerge.DoModal() != IDOK)
        return;
    const quenbrook::LoadOrderPlugins plugins = dlgAutoMerge.Plugins();
    // The lists' names and ids are in the load order's code page.
    SetCodePage(dlgAutoMerge.LoadOrderCodePage());

    AutoMergeCounts counts;
    {
        WaitCursor wait;
        // Refused at once when another program changed the master since it was read.
        const MasterSession::Holding held = m_pMasterSession->Hold();
        CProgressDlg dlgProgress(this);
        dlgProgress.m_bFileNames = dlgAutoMerge.NamesAreFileNames();
        dlgProgress.Create();
        // Modal while it is shown, so that no click and no close request reaches
        // the main window during the run; it has nothing to press itself.
        dlgProgress.BlockOtherWindows();
        dlgProgress.Show();
        dlgProgress.SetRange(static_cast<int>(plugins.size()));

        AutoMergeOptions options;
        options.hooks.beforePlugin = [&dlgProgress](int index, const std::string& name) {
            dlgProgress.ShowPlugin(index, name);
        };
        options.hooks.afterWrite = [&dlgProgress] { dlgProgress.Hide(); };

        // The merge works on a copy: the master lists stay what the master file
        // held until the written file has been read back whole.
        auto master = m_pMasterLists ? std::make_unique<CLeveledListArray>(*m_pMasterLists) : nullptr;
        // The plugins are read into an array of the run's own: the plugin side
        // keeps the file it shows, so that a later "Merge!" merges that file.
        std::unique_ptr<CLeveledListArray> lastPlugin;
        counts = MergeAllPlugins(*m_pMasterSession, master, plugins, lastPlugin, options);
        std::unique_ptr<CLeveledListArray> replaced = std::exchange(m_pMasterLists, std::move(master));
        ShowLists(m_listMaster, *m_pMasterLists, m_strMasterCount);
        // Only once the list box is filled: frees beside its allocations slow both.
        m_replacedLists.Free(std::move(replaced));
    }
    ShowMessage(this,
                "Merge successful!\n\n" + std::to_string(counts.pluginsChecked) + " Plugins Checked\n" +
                    std::to_string(counts.listsAdded) + " Lists Added",
                MessageIcon::Information);
    m_bNewMaster = false;
    UpdateData(false);
}
