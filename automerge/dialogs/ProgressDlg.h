#pragma once

#include "Dialog.h"

#include <string>

class QProgressBar;

// "Progress": which plugin the automatic merge is reading. Modeless, with no
// buttons and no close box; its owner shows, updates and hides it.
class CProgressDlg : public CDialog
{
public:
    explicit CProgressDlg(QWidget* parent = nullptr);
    ~CProgressDlg() override;

    QProgressBar* m_progressBar = nullptr;
    // 8-bit text, shown decoded as Windows-1252 like the plugin names it holds;
    // with m_bFileNames, text spelled as file names are (OpenMW's plugin names).
    std::string m_strProgressText;
    bool m_bFileNames = false;

protected:
    void DoDataExchange(DataExchange& dx) override;
    // A run cannot be interrupted, whatever the window manager offers.
    void closeEvent(QCloseEvent* event) override;
};
