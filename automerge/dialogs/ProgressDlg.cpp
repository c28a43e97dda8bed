#include "automerge/dialogs/ProgressDlg.h"

#include "res/Dialogs.h"
#include "res/Resource.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>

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

void CProgressDlg::SetRange(int plugins)
{
    m_progressBar->setRange(0, plugins);
    m_progressBar->setValue(0);
}

void CProgressDlg::ShowPlugin(int index, const std::string& name)
{
    // Timed from before the repaint, so that a slow repaint counts towards the next one.
    if (m_shown.isValid() && m_shown.elapsed() < kRepaintInterval)
        return;
    m_shown.start();
    m_strProgressText = "Merging..." + name;
    UpdateData(false);
    m_progressBar->setValue(index);
    // The modal boxes that follow the run block the clicks and keys held back here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CProgressDlg::closeEvent(QCloseEvent* event) { event->ignore(); }
