#include "automerge/dialogs/ProgressDlg.h"

#include "res/Dialogs.h"
#include "res/Resource.h"

#include <QCloseEvent>

using namespace quenbrook;

CProgressDlg::CProgressDlg(QWidget* parent) : CDialog(LoadDialogTemplate(IDD_PROGRESS_DIALOG), parent) {}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::DoDataExchange(DataExchange& dx)
{
    CDialog::DoDataExchange(dx);
    dx.Control(IDC_PROGRESS, m_progressBar);
    if (m_bFileNames)
        dx.Text(IDC_PROGRESS_TEXT, m_strProgressText);
    else
        dx.AnsiText(IDC_PROGRESS_TEXT, m_strProgressText);
}

void CProgressDlg::closeEvent(QCloseEvent* event) { event->ignore(); }
