#include "automerge/dialogs/AutoMergeDlg.h"

#include "automerge/IniScan.h"
#include "automerge/PluginPath.h"
#include "gamesearch/FindGame.h"
#include "gamesearch/FolderLookup.h"
#include "res/Dialogs.h"
#include "res/Resource.h"
#include "ui/AnsiText.h"
#include "ui/CommandHandler.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/SortedListBox.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace quenbrook;

namespace {

const FileDialogOptions kGameDialog{FileDialogOptions::Kind::Open, "",
                                    "Morrowind.ini or openmw.cfg|*.ini;*.cfg|All files|*||", true, false, true};

bool EndsWithNoCase(const std::string& name, const char* ending)
{
    return QString::fromStdString(name).endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}

} // namespace

CAutoMergeDlg::CAutoMergeDlg(RunMemory& memory, QWidget* parent)
    : CDialog(LoadDialogTemplate(IDD_AUTOMERGE_DIALOG), parent), m_openMwPlaces(UsualOpenMwInstallations()),
      m_memory(memory)
{
    // "Merge All Plugins!" is not the OK button, but confirms as OK would.
    if (auto* confirm = qobject_cast<QPushButton*>(GetDlgItem(IDC_MERGE_ALL)))
        connect(confirm, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* other = qobject_cast<QPushButton*>(GetDlgItem(IDC_OTHER_LOAD_ORDER)))
        connect(other, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { OnBnClickedOtherLoadOrder(); }); });
}

CAutoMergeDlg::~CAutoMergeDlg() = default;

void CAutoMergeDlg::DoDataExchange(DataExchange& dx)
{
    CDialog::DoDataExchange(dx);
    dx.Control(IDC_PLUGIN_LIST, m_listPlugins);
    dx.Text(IDC_LOAD_ORDER_FILE, m_strLoadOrderFile);
}

QWidget* CAutoMergeDlg::Owner()
{
    // The dialog is not on screen yet: what it has to say stands over its owner.
    return parentWidget() ? parentWidget() : this;
}

bool CAutoMergeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    Discover();
    const bool both = m_morrowind && m_openMw;
    if (both)
        Show(m_memory.loadOrder.value_or(LoadOrderKind::OpenMw));
    else if (m_openMw)
        Show(LoadOrderKind::OpenMw);
    else if (m_morrowind)
        Show(LoadOrderKind::Morrowind);
    else
        SetDlgItemText(IDC_PLUGIN_COUNT, QStringLiteral("0 plugins currently used"));
    if (!both) {
        // Without a choice to make, the file's line takes the whole width.
        GetDlgItem(IDC_OTHER_LOAD_ORDER)->hide();
        GetDlgItem(IDC_LOAD_ORDER_FILE)->setFixedWidth(GetDlgItem(IDC_PLUGIN_COUNT)->width());
    }
    return true;
}

void CAutoMergeDlg::Discover()
{
    const GameSearch game = FindGame();
    OpenMwSearch openMw;
    // A configuration that cannot be read is reported; the other load order may still be merged.
    RunCommand(Owner(), [&] { openMw = FindOpenMwLoadOrder(m_openMwPlaces); });
    if (openMw.Found())
        m_openMw = std::move(openMw.loadOrder);
    if (game.Found())
        UseMorrowind(GameFilesInFolder(game.folder));
    if (!m_morrowind && !m_openMw && !UseChosenBefore())
        ChooseByHand(game, openMw);
}

bool CAutoMergeDlg::UseChosenBefore()
{
    const std::string before = m_memory.chosenGame;
    if (before.empty())
        return false;
    const QFileInfo chosen(FromFileName(before));
    const bool there = chosen.isDir() ? FindInFolder(before, "Morrowind.ini") || FindInFolder(before, "openmw.cfg")
                                      : chosen.isFile();
    if (!there) {
        m_memory.chosenGame.clear();
        return false;
    }
    UseChosen(before);
    return true;
}

void CAutoMergeDlg::ChooseByHand(const GameSearch& game, const OpenMwSearch& openMw)
{
    ShowMessageBox(Owner(),
                   FromFileName(game.Describe() + "\n\n" + openMw.Describe()) +
                       QStringLiteral("\n\nChoose the game's folder, its Morrowind.ini file, or an openmw.cfg, "
                                      "in the next window."),
                   MessageIcon::Exclamation);
    const std::optional<ChosenFile> chosen = RunFileDialog(Owner(), kGameDialog, &m_memory.gameFolder);
    if (!chosen)
        return;
    m_chosenByHand = chosen->path;
    UseChosen(chosen->path);
}

void CAutoMergeDlg::UseChosen(const std::string& path)
{
    const bool folder = QFileInfo(FromFileName(path)).isDir();
    // A folder with an openmw.cfg and no Morrowind.ini is OpenMW's.
    const bool openMwFolder = folder && !FindInFolder(path, "Morrowind.ini") && FindInFolder(path, "openmw.cfg");
    if (openMwFolder || (!folder && EndsWithNoCase(path, ".cfg"))) {
        RunCommand(Owner(), [&] { m_openMw = ReadChosenOpenMwLoadOrder(m_openMwPlaces, path); });
        return;
    }
    UseMorrowind(folder ? GameFilesInFolder(path) : GameFilesBesideIni(path));
}

void CAutoMergeDlg::UseMorrowind(const GameFiles& files)
{
    m_morrowind = files;
    // An INI file that cannot be read is reported, and its load order has no plugins.
    RunCommand(Owner(), [&] { m_morrowindNames = ReadLoadedPlugins(files.iniPath); });
}

void CAutoMergeDlg::Show(LoadOrderKind kind)
{
    m_shown = kind;
    m_listPlugins->ResetContent();
    auto* other = qobject_cast<QPushButton*>(GetDlgItem(IDC_OTHER_LOAD_ORDER));
    if (kind == LoadOrderKind::Morrowind) {
        m_strIniPath = m_morrowind->iniPath;
        m_strDataFolder = m_morrowind->dataFolder;
        m_strLoadOrderFile = m_strIniPath;
        m_arrPluginNames = m_morrowindNames;
        m_listPlugins->AddStrings(m_arrPluginNames);
        other->setText(QStringLiteral("Use openmw.cfg"));
    } else {
        m_strIniPath.clear();
        m_strDataFolder.clear();
        m_strLoadOrderFile = m_openMw->UserConfigFile();
        m_arrPluginNames.clear();
        for (const LoadOrderPlugin& plugin : m_openMw->Plugins()) {
            m_listPlugins->AddString(plugin.name, FromFileName(plugin.name));
            m_arrPluginNames.push_back(plugin.name);
        }
        other->setText(QStringLiteral("Use Morrowind.ini"));
        if (!m_openMw->warnings.empty() && !m_openMwWarned) {
            m_openMwWarned = true;
            std::string text = "OpenMW passes over these lines of its configuration:";
            for (const std::string& warning : m_openMw->warnings)
                text += "\n" + warning;
            ShowMessageBox(Owner(), FromFileName(text), MessageIcon::Exclamation);
        }
    }
    SetDlgItemText(IDC_PLUGIN_COUNT,
                   QString::asprintf("%d plugins currently used", static_cast<int>(m_arrPluginNames.size())));
    UpdateData(false);
}

void CAutoMergeDlg::OnBnClickedOtherLoadOrder()
{
    if (m_morrowind && m_openMw && m_shown)
        Show(*m_shown == LoadOrderKind::Morrowind ? LoadOrderKind::OpenMw : LoadOrderKind::Morrowind);
}

void CAutoMergeDlg::OnOK()
{
    if (m_morrowind && m_openMw && m_shown)
        m_memory.loadOrder = *m_shown;
    if (!m_chosenByHand.empty() && m_shown)
        m_memory.chosenGame = m_chosenByHand;
    CDialog::OnOK();
}

LoadOrderPlugins CAutoMergeDlg::Plugins() const
{
    if (!m_shown)
        return {};
    if (*m_shown == LoadOrderKind::OpenMw)
        return m_openMw->Plugins();
    return PluginsInFolder(m_strDataFolder, m_arrPluginNames);
}

CodePage CAutoMergeDlg::LoadOrderCodePage() const
{
    return m_shown == LoadOrderKind::OpenMw ? m_openMw->codePage : CodePage::Windows1252;
}
