// The file choices: "Browse" on either side, "Create New" and "Update".

#include "app/MergeDlg.h"
#include "platform/FileOps.h"
#include "plugin/Reader.h"
#include "res/Dialogs.h"
#include "res/Resource.h"
#include "ui/CommandHandler.h"
#include "ui/MessageBox.h"
#include "ui/SortedListBox.h"
#include "ui/WaitCursor.h"

#include <filesystem>

using namespace quenbrook;

namespace {

// Qt's dialog has no read-only check box, so the two open dialogs differ in nothing.
const FileDialogOptions kOpenDialog{FileDialogOptions::Kind::Open, "esp", "*.esp|*.esp||", true, false, false};
const FileDialogOptions kCreateNewDialog{FileDialogOptions::Kind::Save, "esp", "", false, true, false};

} // namespace

bool CMergeDlg::Browse(std::string& lastFolder, Side side, std::unique_ptr<MasterSession>* session)
{
    const auto chosen = RunFileDialog(this, kOpenDialog, &lastFolder);
    if (!chosen)
        return false;
    ReadSide(*chosen, side, session);
    return true;
}

void CMergeDlg::ReadSide(const ChosenFile& chosen, Side side, std::unique_ptr<MasterSession>* session)
{
    WaitCursor wait;
    // Read whole before anything of the side changes, so that a file that
    // cannot be read leaves the side as it was.
    auto lists = std::make_unique<CLeveledListArray>();
    if (session) {
        auto master = std::make_unique<MasterSession>(chosen.path, MasterSession::Locking::WhileWriting);
        *lists = master->Read();
        *session = std::move(master);
    } else {
        ReadPlugin(*lists, chosen.path);
    }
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
}

void CMergeDlg::OnBnClickedBrowseMaster()
{
    if (Browse(m_runMemory.masterOpenFolder, MasterSide(), &m_pMasterSession))
        MasterRead();
}

void CMergeDlg::PluginRead() { UpdateData(false); }

void CMergeDlg::OnBnClickedBrowseMerge()
{
    if (Browse(m_runMemory.mergeOpenFolder, MergeSide()))
        PluginRead();
}

void CMergeDlg::OnDropFiles(const std::vector<std::string>& paths, int y)
{
    RunCommand(this, [&] {
        if (paths.size() != 1) {
            ShowMessageBox(this, QStringLiteral("Please drop one plugin file at a time."), MessageIcon::Exclamation);
            return;
        }
        const ChosenFile chosen{std::filesystem::path(paths.front()).filename().string(), paths.front()};
        if (y < kMergeDialogHalvesMeet) {
            ReadSide(chosen, MasterSide(), &m_pMasterSession);
            MasterRead();
        } else {
            ReadSide(chosen, MergeSide());
            PluginRead();
        }
    });
}

void CMergeDlg::OnBnClickedCreateNew()
{
    const auto chosen = RunFileDialog(this, kCreateNewDialog, &m_runMemory.createNewFolder);
    if (!chosen)
        return;
    // Made first, so that a file that cannot be made leaves the master side as it was.
    CreateEmptyFile(chosen->path);
    m_pMasterSession = std::make_unique<MasterSession>(chosen->path, MasterSession::Locking::WhileWriting);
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
    m_pMasterSession->Touch();
}
