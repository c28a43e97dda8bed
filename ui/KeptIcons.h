#pragma once

namespace quenbrook {

// Without an icon theme of the desktop's own, Qt looks for each standard icon
// of a message box or a dialog's button in every folder of the fallback theme
// whenever one is made: thousands of file lookups an icon, some 6 ms a message
// box under a bare X server. From this call on, the application's style makes
// each such icon once and hands out that one again, until the icon theme
// changes. Needs the QApplication.
void KeepStandardIcons();

} // namespace quenbrook
