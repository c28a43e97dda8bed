#include "ProgressDlg.h"

#include "Resource.h"

#include <QCloseEvent>

CProgressDlg::CProgressDlg(QWidget* parent) : CDialog(IDD_PROGRESS_DIALOG, parent) {}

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
