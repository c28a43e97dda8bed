#include "app/AboutDlg.h"

#include "res/Dialogs.h"
#include "res/Resource.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(LoadDialogTemplate(IDD_ABOUTBOX), parent) {}

CAboutDlg::~CAboutDlg() = default;
