#include "app/MergeDlg.h"

#include "app/AboutDlg.h"
#include "res/Dialogs.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <string_view>

using namespace quenbrook;

CMergeDlg::CMergeDlg(TemplateDialog* parent)
    : TemplateDialog(LoadDialogTemplate(IDD_MERGE_DIALOG), parent), m_hIcon(IDR_MAINFRAME),
      m_openMwPlaces(UsualOpenMwInstallations())
{
    ConnectMessageMap();
}

CMergeDlg::~CMergeDlg() = default;

// The window's message map, in the order the commands are connected.
void CMergeDlg::ConnectMessageMap()
{
    Route(IDC_MERGE, Notification::Clicked, [this] { OnBnClickedMerge(); });
    Route(IDC_BROWSE_MASTER, Notification::Clicked, [this] { OnBnClickedBrowseMaster(); });
    Route(IDC_CREATE_NEW, Notification::Clicked, [this] { OnBnClickedCreateNew(); });
    Route(IDC_BROWSE_MERGE, Notification::Clicked, [this] { OnBnClickedBrowseMerge(); });
    Route(IDC_MASTER_LISTS, Notification::DoubleClicked, [this] { OnLbnDblclkMasterLists(); });
    Route(IDC_MERGE_LISTS, Notification::DoubleClicked, [this] { OnLbnDblclkMergeLists(); });
    Route(IDC_UPDATE, Notification::Clicked, [this] { OnBnClickedUpdate(); });
    Route(IDC_MERGE_ALL, Notification::Clicked, [this] { OnBnClickedMergeAll(); });
}

void CMergeDlg::DoDataExchange(DataTransfer& dx)
{
    TemplateDialog::DoDataExchange(dx);
    dx.Text(IDC_MASTER_FILE, m_strMasterFile);
    dx.Text(IDC_MERGE_FILE, m_strMergeFile);
    dx.ToolTip(IDC_MASTER_FILE, m_strMasterPath);
    dx.ToolTip(IDC_MERGE_FILE, m_strMergePath);
    dx.Control(IDC_MASTER_LISTS, m_listMaster);
    dx.Control(IDC_MERGE_LISTS, m_listMerge);
    dx.Text(IDC_MASTER_COUNT, m_strMasterCount);
    dx.Text(IDC_MERGE_COUNT, m_strMergeCount);
}

bool CMergeDlg::OnInitDialog()
{
    TemplateDialog::OnInitDialog();
    // On the system menu; where the window manager owns it, wherever the
    // dialog layer offers it instead.
    AddSystemMenuCommand(IDM_ABOUTBOX, LoadStringResource(IDS_ABOUTBOX), [this] { OnAbout(); });
    SetIcon(m_hIcon);
    AcceptDroppedFiles();
    // Stays disabled until MasterRead or OnBnClickedCreateNew has given the window a master file
    // to write to.
    GetDlgItem(IDC_MERGE_ALL).Enable(false);
    return true;
}

void CMergeDlg::SetCodePage(quenbrook::CodePage codePage)
{
    // Kept here as well as passed on, because ShowListDetails decodes a list's contents by
    // m_codePage; it has to agree with the code page in which both boxes show the names.
    m_codePage = codePage;
    m_listMaster.SetCodePage(codePage);
    m_listMerge.SetCodePage(codePage);
}

void CMergeDlg::ShowLists(const ListBox& list, const CLeveledListArray& lists, std::string& count)
{
    list.ResetContent();
    // Seen, not copied: the list box keeps the bytes of all in one piece.
    std::vector<std::string_view> names;
    names.reserve(static_cast<std::size_t>(lists.GetCount()));
    for (std::int32_t i = 0; i < lists.GetCount(); ++i)
        names.push_back(lists.GetAt(i)->m_strName);
    if (names.empty())
        names.push_back("No leveled lists found");
    // All at once: a master of tens of thousands of lists is listed in a moment.
    list.AddStrings(names);
    count = std::to_string(lists.GetCount()) + " Leveled Lists";
}

void CMergeDlg::OnAbout()
{
    CAboutDlg dlgAbout(this);
    dlgAbout.DoModal();
}
