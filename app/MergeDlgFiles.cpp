// The file choices: "Browse" on either side, "Create New" and "Update".

#include "app/MergeDlg.h"
#include "platform/ContainingFolder.h"
#include "platform/FileOps.h"
#include "platform/Utf8Path.h"
#include "plugin/Reader.h"
#include "res/Dialogs.h"
#include "res/Resource.h"
#include "ui/SystemDialogs.h"
#include "ui/WaitCursor.h"

using namespace quenbrook;

namespace {

// The open dialog of either side: the master's hides the read-only check box,
// the plugin's shows it.
FileChoice OpenDialog(bool hideReadOnly)
{
    FileChoice choice;
    choice.defaultExtension = "esp";
    choice.filter = "*.esp|*.esp||";
    choice.pathMustExist = true;
    choice.hideReadOnly = hideReadOnly;
    return choice;
}

FileChoice CreateNewDialog()
{
    FileChoice choice;
    choice.kind = FileChoice::Kind::Save;
    choice.defaultExtension = "esp";
    choice.hideReadOnly = true;
    choice.overwritePrompt = true;
    return choice;
}

// Runs the dialog, which opens in and leaves its folder in `lastFolder`.
std::optional<ChosenFile> Choose(const TemplateDialog* owner, const FileChoice& choice, std::string& lastFolder)
{
    std::optional<ChosenFile> chosen = ChooseFile(owner, choice, lastFolder);
    if (chosen)
        lastFolder = FolderOf(chosen->path);
    return chosen;
}

} // namespace

bool CMergeDlg::Browse(const FileChoice& choice, std::string& lastFolder, Side side,
                       std::unique_ptr<MasterSession>* session)
{
    const auto chosen = Choose(this, choice, lastFolder);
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
    ShowLists(side.listBox, *side.lists, side.count);
}

void CMergeDlg::MasterRead()
{
    m_bNewMaster = false;
    UpdateData(false);
    GetDlgItem(IDC_MERGE_ALL).Enable(true);
}

void CMergeDlg::OnBnClickedBrowseMaster()
{
    if (Browse(OpenDialog(true), m_runMemory.masterOpenFolder, MasterSide(), &m_pMasterSession))
        MasterRead();
}

void CMergeDlg::PluginRead() { UpdateData(false); }

void CMergeDlg::OnBnClickedBrowseMerge()
{
    if (Browse(OpenDialog(false), m_runMemory.mergeOpenFolder, MergeSide()))
        PluginRead();
}

void CMergeDlg::OnDropFiles(const std::vector<std::string>& paths, int y)
{
    if (paths.size() != 1) {
        ShowMessage(this, "Please drop one plugin file at a time.", MessageIcon::Exclamation);
        return;
    }
    const ChosenFile chosen{Utf8FromPath(PathFromUtf8(paths.front()).filename()), paths.front()};
    if (y < kMergeDialogHalvesMeet) {
        ReadSide(chosen, MasterSide(), &m_pMasterSession);
        MasterRead();
    } else {
        ReadSide(chosen, MergeSide());
        PluginRead();
    }
}

void CMergeDlg::OnBnClickedCreateNew()
{
    const auto chosen = Choose(this, CreateNewDialog(), m_runMemory.createNewFolder);
    if (!chosen)
        return;
    // Made first, so that a file that cannot be made leaves the master side as it was.
    CreateEmptyFile(chosen->path);
    m_pMasterSession = std::make_unique<MasterSession>(chosen->path, MasterSession::Locking::WhileWriting);
    m_pMasterLists = std::make_unique<CLeveledListArray>();
    m_strMasterFile = chosen->name;
    m_strMasterPath = chosen->path;
    m_listMaster.ResetContent();
    m_listMaster.AddString("Empty master list");
    m_strMasterCount = "0 Leveled Lists";
    GetDlgItem(IDC_MERGE_ALL).Enable(true);
    UpdateData(false);
    m_bNewMaster = true;
}

void CMergeDlg::OnBnClickedUpdate()
{
    if (m_strMasterPath.empty())
        return;
    m_pMasterSession->Touch();
}
