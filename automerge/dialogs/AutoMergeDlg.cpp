#include "automerge/dialogs/AutoMergeDlg.h"

#include "automerge/IniScan.h"
#include "gamesearch/FindGame.h"
#include "res/Dialogs.h"
#include "res/Resource.h"
#include "ui/AnsiText.h"
#include "ui/CommandHandler.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/SortedListBox.h"

#include <QFileInfo>
#include <QPushButton>

using namespace quenbrook;

namespace {

const FileDialogOptions kGameDialog{FileDialogOptions::Kind::Open, "", "Morrowind.ini|*.ini|All files|*||", true,
                                    false, true};

} // namespace

CAutoMergeDlg::CAutoMergeDlg(QWidget* parent) : CDialog(LoadDialogTemplate(IDD_AUTOMERGE_DIALOG), parent)
{
    // "Merge All Plugins!" is not the OK button, but confirms as OK would.
    if (auto* confirm = qobject_cast<QPushButton*>(GetDlgItem(IDC_MERGE_ALL)))
        connect(confirm, &QPushButton::clicked, this, [this] { OnOK(); });
}

CAutoMergeDlg::~CAutoMergeDlg() = default;

void CAutoMergeDlg::DoDataExchange(DataExchange& dx)
{
    CDialog::DoDataExchange(dx);
    dx.Control(IDC_PLUGIN_LIST, m_listPlugins);
}

bool CAutoMergeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The dialog is not on screen yet: what it has to say stands over its owner.
    QWidget* owner = parentWidget() ? parentWidget() : this;
    // An INI file that cannot be read is reported, and the dialog opens with no plugins.
    RunCommand(owner, [this] {
        const std::optional<GameFiles> game = LocateGame();
        if (!game)
            return;
        m_strIniPath = game->iniPath;
        m_strDataFolder = game->dataFolder;
        std::vector<std::string> names = ReadLoadedPlugins(m_strIniPath);
        for (const std::string& name : names)
            m_listPlugins->AddString(name);
        m_arrPluginNames = std::move(names);
    });
    SetDlgItemText(IDC_PLUGIN_COUNT,
                   QString::asprintf("%d plugins currently used", static_cast<int>(m_arrPluginNames.size())));
    return true;
}

std::optional<GameFiles> CAutoMergeDlg::LocateGame()
{
    const GameSearch search = FindGame();
    if (search.Found())
        return GameFilesInFolder(search.folder);
    QWidget* owner = parentWidget() ? parentWidget() : this;
    ShowMessageBox(owner,
                   FromFileName(search.Describe()) +
                       QStringLiteral("\n\nChoose the game's folder, or its Morrowind.ini file, in the next window."),
                   MessageIcon::Exclamation);
    const std::optional<ChosenFile> chosen = RunFileDialog(owner, kGameDialog);
    if (!chosen)
        return std::nullopt;
    if (QFileInfo(FromFileName(chosen->path)).isDir())
        return GameFilesInFolder(chosen->path);
    return GameFilesBesideIni(chosen->path);
}
