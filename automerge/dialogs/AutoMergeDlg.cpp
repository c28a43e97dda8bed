#include "AutoMergeDlg.h"

#include "AnsiText.h"
#include "CommandHandler.h"
#include "FileDialog.h"
#include "GameSearch.h"
#include "MessageBox.h"
#include "Resource.h"
#include "SortedListBox.h"
#include "WindowSettings.h"

#include <QFileInfo>
#include <QPushButton>

namespace {

const FileDialogOptions kGameDialog{FileDialogOptions::Kind::Open, "", "Morrowind.ini|*.ini|All files|*||", true,
                                    false, true, WindowSettings::Folder::Game};

// The game's files in a folder or beside an INI file chosen by hand.
GameFiles GameFilesAt(const std::string& chosen)
{
    return QFileInfo(FromFileName(chosen)).isDir() ? GameFilesInFolder(chosen) : GameFilesBesideIni(chosen);
}

} // namespace

CAutoMergeDlg::CAutoMergeDlg(QWidget* parent) : CDialog(IDD_AUTOMERGE_DIALOG, parent)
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
        m_listPlugins->AddStrings(names);
        m_arrPluginNames = std::move(names);
        if (!m_chosenByHand.empty())
            WindowSettings::SetChosenGame(m_chosenByHand);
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
    // The game chosen by hand before, as long as its INI file is still there.
    if (const std::string before = WindowSettings::ChosenGame(); !before.empty()) {
        GameFiles game = GameFilesAt(before);
        if (QFileInfo(FromFileName(game.iniPath)).isFile())
            return game;
        WindowSettings::SetChosenGame({});
    }
    QWidget* owner = parentWidget() ? parentWidget() : this;
    ShowMessageBox(owner,
                   FromFileName(search.Describe()) +
                       QStringLiteral("\n\nChoose the game's folder, or its Morrowind.ini file, in the next window."),
                   MessageIcon::Exclamation);
    const std::optional<ChosenFile> chosen = RunFileDialog(owner, kGameDialog);
    if (!chosen)
        return std::nullopt;
    GameFiles game = GameFilesAt(chosen->path);
    // Remembered only once its INI file has been read, in OnInitDialog.
    m_chosenByHand = chosen->path;
    return game;
}
