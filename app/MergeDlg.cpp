#include "app/MergeDlg.h"

#include "app/AboutDlg.h"
#include "res/Dialogs.h"
#include "res/Icons.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/AnsiText.h"
#include "ui/CommandHandler.h"
#include "ui/SortedListBox.h"

#include <QAction>
#include <QPushButton>

#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#endif

using namespace quenbrook;

namespace {

enum class Notification { Clicked, DoubleClicked };

struct Route
{
    int id;
    Notification notification;
    void (CMergeDlg::*handler)();
};

// The window's message map, in the order the commands are connected.
const Route kMessageMap[] = {
    {IDC_MERGE, Notification::Clicked, &CMergeDlg::OnBnClickedMerge},
    {IDC_BROWSE_MASTER, Notification::Clicked, &CMergeDlg::OnBnClickedBrowseMaster},
    {IDC_CREATE_NEW, Notification::Clicked, &CMergeDlg::OnBnClickedCreateNew},
    {IDC_BROWSE_MERGE, Notification::Clicked, &CMergeDlg::OnBnClickedBrowseMerge},
    {IDC_MASTER_LISTS, Notification::DoubleClicked, &CMergeDlg::OnLbnDblclkMasterLists},
    {IDC_MERGE_LISTS, Notification::DoubleClicked, &CMergeDlg::OnLbnDblclkMergeLists},
    {IDC_UPDATE, Notification::Clicked, &CMergeDlg::OnBnClickedUpdate},
    {IDC_MERGE_ALL, Notification::Clicked, &CMergeDlg::OnBnClickedMergeAll},
};

} // namespace

CMergeDlg::CMergeDlg(QWidget* parent)
    : CDialog(LoadDialogTemplate(IDD_MERGE_DIALOG), parent), m_hIcon(LoadIconResource(IDR_MAINFRAME)),
      m_openMwPlaces(UsualOpenMwInstallations())
{
    ConnectMessageMap();
}

CMergeDlg::~CMergeDlg() = default;

void CMergeDlg::ConnectMessageMap()
{
    for (const Route& route : kMessageMap) {
        QWidget* control = GetDlgItem(route.id);
        auto run = [this, handler = route.handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); };
        if (route.notification == Notification::Clicked) {
            if (auto* button = qobject_cast<QPushButton*>(control))
                connect(button, &QPushButton::clicked, this, run);
        } else if (auto* list = dynamic_cast<SortedListBox*>(control)) {
            connect(list, &QListWidget::itemDoubleClicked, this, run);
        }
    }
}

void CMergeDlg::DoDataExchange(DataExchange& dx)
{
    CDialog::DoDataExchange(dx);
    dx.Text(IDC_MASTER_FILE, m_strMasterFile);
    dx.Text(IDC_MERGE_FILE, m_strMergeFile);
    dx.PathToolTip(IDC_MASTER_FILE, m_strMasterPath);
    dx.PathToolTip(IDC_MERGE_FILE, m_strMergePath);
    dx.Control(IDC_MASTER_LISTS, m_listMaster);
    dx.Control(IDC_MERGE_LISTS, m_listMerge);
    dx.Text(IDC_MASTER_COUNT, m_strMasterCount);
    dx.Text(IDC_MERGE_COUNT, m_strMergeCount);
}

bool CMergeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    AddAboutCommand();
    setWindowIcon(m_hIcon);
    DragAcceptFiles();
    GetDlgItem(IDC_MERGE_ALL)->setEnabled(false);
    return true;
}

void CMergeDlg::SetCodePage(quenbrook::CodePage codePage)
{
    m_codePage = codePage;
    m_listMaster->SetCodePage(codePage);
    m_listMerge->SetCodePage(codePage);
}

void CMergeDlg::ShowLists(SortedListBox& list, const CLeveledListArray& lists, std::string& count)
{
    list.ResetContent();
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(lists.GetCount()));
    for (std::int32_t i = 0; i < lists.GetCount(); ++i)
        names.push_back(lists.GetAt(i)->m_strName);
    if (names.empty())
        names.push_back("No leveled lists found");
    // All at once: a master of tens of thousands of lists is listed in a moment.
    list.AddStrings(names);
    count = std::to_string(lists.GetCount()) + " Leveled Lists";
}

#ifdef Q_OS_WIN

// Windows keeps the system menu; the About item goes there.
void CMergeDlg::AddAboutCommand()
{
    const std::string about = LoadStringResource(IDS_ABOUTBOX);
    if (about.empty())
        return;
    HMENU menu = ::GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
    if (!menu)
        return;
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, about.c_str());
}

bool CMergeDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == IDM_ABOUTBOX) {
        OnAbout();
        *result = 0;
        return true;
    }
    return CDialog::nativeEvent(eventType, message, result);
}

#else

// Linux window managers own the system menu; the About item is on the window's
// context menu and on F1 instead.
void CMergeDlg::AddAboutCommand()
{
    const std::string about = LoadStringResource(IDS_ABOUTBOX);
    if (about.empty())
        return;
    auto* action = new QAction(DecodeAnsi(about), this);
    action->setObjectName(QStringLiteral("IDM_ABOUTBOX"));
    action->setShortcut(QKeySequence(Qt::Key_F1));
    connect(action, &QAction::triggered, this, [this] { OnAbout(); });
    addAction(action);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

#endif

void CMergeDlg::OnAbout()
{
    CAboutDlg dlgAbout(this);
    dlgAbout.DoModal();
}
