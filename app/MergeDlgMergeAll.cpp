// "Merge All Loaded Plugins": every plugin the game loads into the master file.

#include "AutoMerge.h"
#include "AutoMergeDlg.h"
#include "MergeDlg.h"
#include "MessageBox.h"
#include "ProgressDlg.h"
#include "WaitCursor.h"
#include "WindowSettings.h"

void CMergeDlg::OnBnClickedMergeAll()
{
    if (m_strMasterFile.empty()) {
        ShowMessageBox(this,
                       QStringLiteral("Please select a master leveled list file before attempting the automatic merge."),
                       MessageIcon::Exclamation);
        return;
    }
    UpdateData(true);
    CAutoMergeDlg dlgAutoMerge(this);
    dlgAutoMerge.m_openMwPlaces = m_openMwPlaces;
    if (dlgAutoMerge.DoModal() != QDialog::Accepted)
        return;
    const quenbrook::LoadOrderPlugins plugins = dlgAutoMerge.Plugins();
    // The lists' names and ids are in the load order's code page.
    SetCodePage(dlgAutoMerge.LoadOrderCodePage());
    WindowSettings::RememberCodePage(m_codePage);

    AutoMergeCounts counts;
    {
        WaitCursor wait;
        FileLock lock = LockMasterForWriting();
        CProgressDlg dlgProgress(this);
        dlgProgress.m_bFileNames = dlgAutoMerge.NamesAreFileNames();
        dlgProgress.Create();
        // Modal while it is shown, so that no click and no close request reaches
        // the main window during the run; it has nothing to press itself.
        dlgProgress.setWindowModality(Qt::ApplicationModal);
        dlgProgress.show();
        dlgProgress.SetRange(static_cast<int>(plugins.size()));

        AutoMergeOptions options;
        options.hooks.beforePlugin = [&dlgProgress](int index, const std::string& name) {
            dlgProgress.ShowPlugin(index, name);
        };
        options.hooks.afterWrite = [&dlgProgress] { dlgProgress.hide(); };

        // The merge works on a copy: the master lists stay what the master file
        // held until the written file has been read back whole.
        std::unique_ptr<CLeveledListArray> master = m_pMasterLists ? CopyLists(*m_pMasterLists) : nullptr;
        // The plugins are read into an array of the run's own: the plugin side
        // keeps the file it shows, so that a later "Merge!" merges that file.
        std::unique_ptr<CLeveledListArray> lastPlugin;
        counts = MergeAllPlugins(master, m_strMasterPath, plugins, lastPlugin, options);
        m_masterAsRead = lock.identity();
        m_pMasterLists = std::move(master);
        ShowLists(*m_listMaster, *m_pMasterLists, m_strMasterCount);
    }
    ShowMessageBox(this,
                   QString::asprintf("Merge successful!\n\n%d Plugins Checked\n%d Lists Added", counts.pluginsChecked,
                                     counts.listsAdded),
                   MessageIcon::Information);
    m_bNewMaster = false;
    UpdateData(false);
}
