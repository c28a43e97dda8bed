#pragma once

#include "ui/TemplateDialog.h"

#include <chrono>
#include <optional>
#include <string>

// "Progress": which plugin the automatic merge is reading. Modeless, with no
// buttons and no close box; its owner shows, updates and hides it.
class CProgressDlg : public quenbrook::TemplateDialog
{
public:
    explicit CProgressDlg(quenbrook::TemplateDialog* parent = nullptr);
    ~CProgressDlg() override;

    quenbrook::ProgressBar m_progressBar;
    // 8-bit text, shown decoded as Windows-1252 like the plugin names it holds;
    // with m_bFileNames, text spelled as file names are (OpenMW's plugin names).
    std::string m_strProgressText;
    bool m_bFileNames = false;

    // The bar runs from 0 to `plugins`.
    void SetRange(int plugins);
    // Plugin `index` is being read: its name and the bar's place are shown and
    // the windows repainted, at most every kRepaintInterval, so that painting
    // does not hold up a run of thousands of small plugins. The first plugin is
    // always shown. Clicks and keys wait until the run is over.
    void ShowPlugin(int index, const std::string& name);

    static constexpr int kRepaintInterval = 20;  // milliseconds

protected:
    void DoDataExchange(quenbrook::DataTransfer& dx) override;
    // A run cannot be interrupted, whatever the window manager offers: Escape
    // and a request to close do nothing.
    void OnCancel() override;

private:
    std::optional<std::chrono::steady_clock::time_point> m_shown;
};
