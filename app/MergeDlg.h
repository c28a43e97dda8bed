#pragma once

#include "app/BackgroundFree.h"
#include "gamesearch/OpenMwPlaces.h"
#include "lists/LeveledListArray.h"
#include "platform/CodePage.h"
#include "plugin/MasterSession.h"
#include "ui/FileChoice.h"
#include "ui/RunMemory.h"
#include "ui/TemplateDialog.h"

#include <memory>
#include <string>
#include <vector>

// The main window: the master leveled-list file in the upper half, the plugin
// to merge into it in the lower half, and every command between them.
class CMergeDlg : public quenbrook::TemplateDialog
{
public:
    explicit CMergeDlg(quenbrook::TemplateDialog* parent = nullptr);
    ~CMergeDlg() override;

    // The window's icon: the program's icon resource.
    int m_hIcon;
    std::string m_strMasterFile;
    std::string m_strMergeFile;
    std::unique_ptr<CLeveledListArray> m_pMasterLists;
    std::unique_ptr<CLeveledListArray> m_pMergeLists;
    // True while the master is one that "Create New" made and nothing has written since.
    bool m_bNewMaster = false;
    std::string m_strMasterPath;
    std::string m_strMergePath;
    quenbrook::ListBox m_listMaster;
    quenbrook::ListBox m_listMerge;
    std::string m_strMasterCount;
    std::string m_strMergeCount;
    // Where "Merge All Loaded Plugins" looks for OpenMW's configuration.
    std::vector<quenbrook::OpenMwPlaces> m_openMwPlaces;
    // The code page in which both sides show list names and ids: that of the
    // load order last merged in this run (Windows-1252 before).
    quenbrook::CodePage m_codePage = quenbrook::CodePage::Windows1252;
    void SetCodePage(quenbrook::CodePage codePage);

    // Refills one side's list box and count text (the count reaches its static
    // only with the next transfer to the controls).
    void ShowLists(const quenbrook::ListBox& list, const CLeveledListArray& lists, std::string& count);

    // The commands, in the order the window connects them.
    void OnBnClickedMerge();
    void OnBnClickedBrowseMaster();
    void OnBnClickedCreateNew();
    void OnBnClickedBrowseMerge();
    void OnLbnDblclkMasterLists();
    void OnLbnDblclkMergeLists();
    void OnBnClickedUpdate();
    void OnBnClickedMergeAll();

protected:
    void DoDataExchange(quenbrook::DataTransfer& dx) override;
    bool OnInitDialog() override;
    // A plugin dropped on either half is chosen for it, as its "Browse" would.
    void OnDropFiles(const std::vector<std::string>& paths, int y) override;

private:
    // One side's members, as the commands that work on either side see them.
    struct Side
    {
        std::string& file;
        std::string& path;
        std::unique_ptr<CLeveledListArray>& lists;
        quenbrook::ListBox listBox;
        std::string& count;
    };
    Side MasterSide() { return {m_strMasterFile, m_strMasterPath, m_pMasterLists, m_listMaster, m_strMasterCount}; }
    Side MergeSide() { return {m_strMergeFile, m_strMergePath, m_pMergeLists, m_listMerge, m_strMergeCount}; }

    // Runs the side's open dialog, which opens in and leaves its folder in
    // `lastFolder`, and reads the chosen file into the side; false when the
    // dialog was cancelled. With `session`, the file is read as a master, by a
    // new session that it receives.
    bool Browse(const quenbrook::FileChoice& choice, std::string& lastFolder, Side side,
                std::unique_ptr<quenbrook::MasterSession>* session = nullptr);
    // Reads the file into the side, as Browse does once it is chosen; a file
    // that cannot be read leaves the side as it was.
    void ReadSide(const quenbrook::ChosenFile& chosen, Side side,
                  std::unique_ptr<quenbrook::MasterSession>* session = nullptr);
    // The master side after a master was read; the plugin side after a plugin was.
    void MasterRead();
    void PluginRead();
    void ConnectMessageMap();
    void OnAbout();
    void ShowListDetails(const quenbrook::ListBox& list, const CLeveledListArray* lists);

    // The master file the window read, created or last wrote, which every
    // command that replaces it writes through: an update by another program
    // must not be lost to a write from stale lists. One per chosen master.
    std::unique_ptr<quenbrook::MasterSession> m_pMasterSession;
    // What the window keeps from one command to the next until it closes.
    quenbrook::RunMemory m_runMemory;
    // The master lists a merge replaced. Last, so that it is destroyed first:
    // the window closes only once they are freed.
    BackgroundFree m_replacedLists;
};
