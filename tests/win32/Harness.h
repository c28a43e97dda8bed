#pragma once

// Drives the Windows back end's dialogs from inside the test, as a user would:
// the thread's messages pumped, modal windows found while they run and answered
// through their own controls.

#include "ui/TemplateDialog.h"
#include "ui/win32/DialogWindow.h"

#include <functional>
#include <string>
#include <vector>

namespace quenbrook::testing {

// Pumps this thread's messages for `ms` milliseconds.
void Pump(int ms);

// Wine draws the frames of the windows itself; set before the first window.
void DrawFramesInWine();

// A modal window of this thread: a message box, a file dialog or a dialog
// run with DoModal.
struct SeenBox
{
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    std::string caption;
    std::string text;  // a message box's text
    LPCWSTR icon = nullptr;  // IDI_ASTERISK, IDI_HAND, IDI_EXCLAMATION or null
    std::vector<int> buttons;  // ids of its push buttons
};
SeenBox Read(HWND box);

// Runs `action`, which opens modal windows one after another; `steps[i]` is
// given the i-th to appear and answers it (it must close it). Returns what
// went wrong: a window that did not appear, or that a step left open.
using Step = std::function<void(const SeenBox&)>;
std::string RunAnswering(const std::function<void()>& action, std::vector<Step> steps);

// A step that reads the box into `seen` and presses its button `button`.
Step Press(int button, SeenBox* seen = nullptr);

// Presses the button as the system's BM_CLICK does: down and up with the mouse.
void Click(HWND button);


// The window of control `id` of `dialog`.
HWND ItemOf(const TemplateDialog& dialog, int id);

std::string TextOf(HWND hwnd);

// The pixel size of dialog units in the dialog's own font, as the system's
// dialog manager reckons it.
struct BaseUnits
{
    int x, y;
};
BaseUnits BaseUnitsOf(HWND dialog);

// The whole screen, from the X server's framebuffer file, to `base`.xwd, and
// the place of `window` on it (WxH+X+Y) to `base`.geometry, once the pointer
// is out of the way and Wine has had `wait` milliseconds to draw (pumping
// this thread's messages meanwhile). False, said on standard error, when the
// screen cannot be copied.
bool SaveScreen(HWND window, const std::string& framebuffer, const std::string& base, int wait);

// A control's rectangle in the dialog's client coordinates.
RECT ClientRectOf(HWND control);

} // namespace quenbrook::testing
