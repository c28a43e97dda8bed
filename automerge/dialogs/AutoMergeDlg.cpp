/*
 * Finds the load orders of Morrowind and OpenMW when the dialog opens and shows the plugins of one
 * of them. OnInitDialog runs Discover, which fills m_morrowind and m_openMw, by hand choice if
 * both searches fail. ShowLoadOrder then copies one of the two into the public members and records
 * it in m_shown. Plugins and LoadOrderCodePage answer from that state, so they mean something only
 * after a load order has been shown. OnOK alone stores the confirmed choices in m_memory.
 */
#include "automerge/dialogs/AutoMergeDlg.h"

#include "automerge/IniScan.h"
#include "automerge/PluginPath.h"
#include "gamesearch/FindGame.h"
#include "gamesearch/FolderLookup.h"
#include "platform/ContainingFolder.h"
#include "platform/Utf8Path.h"
#include "res/Dialogs.h"
#include "res/Resource.h"
#include "ui/SystemDialogs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

using namespace quenbrook;

namespace {

// The game's folder, its Morrowind.ini or an openmw.cfg.
FileChoice GameDialog()
{
    FileChoice choice;
    choice.filter = "Morrowind.ini or openmw.cfg|*.ini;*.cfg|All files|*||";
    choice.pathMustExist = true;
    choice.acceptFolders = true;
    return choice;
}

// The size test comes first because stepping back from name.end() would otherwise leave the
// string: "cfg" (3) against ".cfg" (4) is false at once, while "OPENMW.CFG" matches.
bool EndsWithNoCase(std::string_view name, std::string_view ending)
{
    return name.size() >= ending.size() &&
           std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) {
                          // tolower is undefined for negative values other than EOF, and bytes of
                          // UTF-8 names above 0x7F are negative where char is signed.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

bool IsFolder(const std::string& path)
{
    // With an error_code, a path that is missing or cannot be examined gives false instead of an
    // exception.
    std::error_code error;
    return std::filesystem::is_directory(PathFromUtf8(path), error);
}

bool IsFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(PathFromUtf8(path), error);
}

// The width of control `id` in the dialog's template, in dialog units.
int TemplateWidth(const DialogTemplate& dialog, int id)
{
    for (const ControlTemplate& c : dialog.controls)
        if (c.id == id)
            return c.cx;
    // An id that the template lacks gives width 0.
    return 0;
}

} // namespace

CAutoMergeDlg::CAutoMergeDlg(RunMemory& memory, TemplateDialog* parent)
    : TemplateDialog(LoadDialogTemplate(IDD_AUTOMERGE_DIALOG), parent), m_openMwPlaces(UsualOpenMwInstallations()),
      m_memory(memory)
{
    // "Merge All Plugins!" is not the OK button, but confirms as OK would.
    Route(IDC_MERGE_ALL, Notification::Clicked, [this] { OnOK(); });
    Route(IDC_OTHER_LOAD_ORDER, Notification::Clicked, [this] { OnBnClickedOtherLoadOrder(); });
}

CAutoMergeDlg::~CAutoMergeDlg() = default;

void CAutoMergeDlg::DoDataExchange(DataTransfer& dx)
{
    TemplateDialog::DoDataExchange(dx);
    dx.Control(IDC_PLUGIN_LIST, m_listPlugins);
    dx.Text(IDC_LOAD_ORDER_FILE, m_strLoadOrderFile);
}

const TemplateDialog* CAutoMergeDlg::Owner() const { return Parent() ? Parent() : this; }

bool CAutoMergeDlg::OnInitDialog()
{
    TemplateDialog::OnInitDialog();
    Discover();
    const bool both = m_morrowind && m_openMw;
    // The remembered kind counts only when there is a real choice; OpenMW is the default without
    // one.
    if (both)
        ShowLoadOrder(m_memory.loadOrder.value_or(LoadOrderKind::OpenMw));
    else if (m_openMw)
        ShowLoadOrder(LoadOrderKind::OpenMw);
    else if (m_morrowind)
        ShowLoadOrder(LoadOrderKind::Morrowind);
    else
        SetDlgItemText(IDC_PLUGIN_COUNT, "0 plugins currently used");
    if (!both) {
        // Without a choice to make, the file's line takes the whole width.
        GetDlgItem(IDC_OTHER_LOAD_ORDER).Show(false);
        GetDlgItem(IDC_LOAD_ORDER_FILE).SetWidth(TemplateWidth(Template(), IDC_PLUGIN_COUNT));
    }
    return true;
}

// Automatic finds come first, then the choice kept in m_memory, and the user is asked only when
// both give nothing.
void CAutoMergeDlg::Discover()
{
    const GameSearch game = FindGame();
    OpenMwSearch openMw;
    // A configuration that cannot be read is reported; the other load order may still be merged.
    RunCommand(Owner(), [&] { openMw = FindOpenMwLoadOrder(m_openMwPlaces); });
    // The load order is moved out only when found. ChooseByHand runs only while m_openMw is empty,
    // so the openMw it describes has never been moved from.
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
    // A folder that still exists is not enough: it must still hold one of the two files.
    const bool there = IsFolder(before) ? FindInFolder(before, "Morrowind.ini") || FindInFolder(before, "openmw.cfg")
                                        : IsFile(before);
    if (!there) {
        // Forgetting the stale choice and returning false makes Discover go on to ChooseByHand.
        m_memory.chosenGame.clear();
        return false;
    }
    UseChosen(before);
    return true;
}

void CAutoMergeDlg::ChooseByHand(const GameSearch& game, const OpenMwSearch& openMw)
{
    ShowMessage(Owner(),
                game.Describe() + "\n\n" + openMw.Describe() +
                    (FolderChoiceShowsFiles()
                         ? "\n\nChoose the game's folder, its Morrowind.ini file, or an openmw.cfg, in the next window."
                         : "\n\nChoose the game's folder, or the folder of an openmw.cfg, in the next window."),
                MessageIcon::Exclamation);
    const std::optional<ChosenFile> chosen = ChooseFile(Owner(), GameDialog(), m_memory.gameFolder);
    // On cancel both load orders stay empty, and OnInitDialog shows 0 plugins.
    if (!chosen)
        return;
    // The folder is kept at once, even if the dialog is cancelled later; the choice itself waits
    // in m_chosenByHand for OnOK.
    m_memory.gameFolder = FolderOf(chosen->path);
    m_chosenByHand = chosen->path;
    UseChosen(chosen->path);
}

void CAutoMergeDlg::UseChosen(const std::string& path)
{
    const bool folder = IsFolder(path);
    // A folder with an openmw.cfg and no Morrowind.ini is OpenMW's.
    const bool openMwFolder = folder && !FindInFolder(path, "Morrowind.ini") && FindInFolder(path, "openmw.cfg");
    // A folder holding both files goes to Morrowind, as does a chosen file with any ending but
    // .cfg.
    if (openMwFolder || (!folder && EndsWithNoCase(path, ".cfg"))) {
        RunCommand(Owner(), [&] { m_openMw = ReadChosenOpenMwLoadOrder(m_openMwPlaces, path); });
        return;
    }
    UseMorrowind(folder ? GameFilesInFolder(path) : GameFilesBesideIni(path));
}

void CAutoMergeDlg::UseMorrowind(const GameFiles& files)
{
    // Set before the names are read, so that the game still counts as found when the reading
    // fails.
    m_morrowind = files;
    // An INI file that cannot be read is reported, and its load order has no plugins.
    RunCommand(Owner(), [&] { m_morrowindNames = ReadLoadedPlugins(files.iniPath); });
}

// The load order of `kind` must have been found, since its optional is dereferenced unchecked.
void CAutoMergeDlg::ShowLoadOrder(LoadOrderKind kind)
{
    m_shown = kind;
    m_listPlugins.ResetContent();
    const Control other = GetDlgItem(IDC_OTHER_LOAD_ORDER);
    if (kind == LoadOrderKind::Morrowind) {
        m_strIniPath = m_morrowind->iniPath;
        m_strDataFolder = m_morrowind->dataFolder;
        m_strLoadOrderFile = m_strIniPath;
        m_arrPluginNames = m_morrowindNames;
        m_listPlugins.AddStrings({m_arrPluginNames.begin(), m_arrPluginNames.end()});
        other.SetText("Use openmw.cfg");
    } else {
        m_strIniPath.clear();
        m_strDataFolder.clear();
        m_strLoadOrderFile = m_openMw->UserConfigFile();
        m_arrPluginNames.clear();
        for (const LoadOrderPlugin& plugin : m_openMw->Plugins()) {
            // OpenMW's names are spelled as file names are, not in a code page.
            m_listPlugins.AddString(plugin.name, plugin.name);
            m_arrPluginNames.push_back(plugin.name);
        }
        other.SetText("Use Morrowind.ini");
        // The flag limits the warning to once per dialog, however often the user switches back to
        // OpenMW.
        if (!m_openMw->warnings.empty() && !m_openMwWarned) {
            m_openMwWarned = true;
            std::string text = "OpenMW passes over these lines of its configuration:";
            for (const std::string& warning : m_openMw->warnings)
                text += "\n" + warning;
            ShowMessage(Owner(), text, MessageIcon::Exclamation);
        }
    }
    SetDlgItemText(IDC_PLUGIN_COUNT, std::to_string(m_arrPluginNames.size()) + " plugins currently used");
    // Carries m_strLoadOrderFile to its control through DoDataExchange; without it the line would
    // keep naming the previous file.
    UpdateData(false);
}

void CAutoMergeDlg::OnBnClickedOtherLoadOrder()
{
    if (m_morrowind && m_openMw && m_shown)
        ShowLoadOrder(*m_shown == LoadOrderKind::Morrowind ? LoadOrderKind::OpenMw : LoadOrderKind::Morrowind);
}

void CAutoMergeDlg::OnOK()
{
    // With only one load order found, nothing was chosen, so the earlier preference is left alone.
    if (m_morrowind && m_openMw && m_shown)
        m_memory.loadOrder = *m_shown;
    if (!m_chosenByHand.empty() && m_shown)
        m_memory.chosenGame = m_chosenByHand;
    TemplateDialog::OnOK();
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
    // An empty m_shown compares unequal to OpenMw, so m_openMw is not dereferenced before anything
    // is shown.
    return m_shown == LoadOrderKind::OpenMw ? m_openMw->codePage : CodePage::Windows1252;
}
