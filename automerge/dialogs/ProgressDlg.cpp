/*
 * Shows how far a run has come, painting from inside the caller's own loop and holding repaints to
 * a time limit. SetRange comes before the run's ShowPlugin calls, which move the bar within the
 * range it set.
 */
#include "automerge/dialogs/ProgressDlg.h"

#include "res/Dialogs.h"
#include "res/Resource.h"

using namespace quenbrook;

CProgressDlg::CProgressDlg(TemplateDialog* parent) : TemplateDialog(LoadDialogTemplate(IDD_PROGRESS_DIALOG), parent) {}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::DoDataExchange(DataTransfer& dx)
{
    TemplateDialog::DoDataExchange(dx);
    dx.Control(IDC_PROGRESS, m_progressBar);
    if (m_bFileNames)
        dx.Text(IDC_PROGRESS_TEXT, m_strProgressText);
    else
        dx.AnsiText(IDC_PROGRESS_TEXT, m_strProgressText);
}

void CProgressDlg::SetRange(int plugins)
{
    m_progressBar.SetRange(0, plugins);
    m_progressBar.SetPos(0);
}

void CProgressDlg::ShowPlugin(int index, const std::string& name)
{
    // Timed from before the repaint, so that a slow repaint counts towards the next one.
    const auto now = std::chrono::steady_clock::now();
    // A call 15 ms after the last painted one returns here, so its name never appears; one 20 ms
    // after it paints.
    if (m_shown && now - *m_shown < std::chrono::milliseconds(kRepaintInterval))
        return;
    m_shown = now;
    m_strProgressText = "Merging..." + name;
    UpdateData(false);
    m_progressBar.SetPos(index);
    RepaintNow();
}

void CProgressDlg::OnCancel() {}
