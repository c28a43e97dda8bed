#include "app/AboutDlg.h"

#include "res/Dialogs.h"
#include "res/Resource.h"

using namespace quenbrook;

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(LoadDialogTemplate(IDD_ABOUTBOX), parent) {}

CAboutDlg::~CAboutDlg() = default;

bool CAboutDlg::OnInitDialog()
{
    SetDlgItemText(IDC_ABOUT_VERSION, QStringLiteral("Version " QUENBROOK_VERSION));
    return CDialog::OnInitDialog();
}
