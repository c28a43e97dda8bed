#pragma once

// Drives the windows of another program under test from this one, as a user
// would: its dialogs found by caption and class, buttons pressed with BM_CLICK
// posted to them (a press that opens a modal window must not hold this
// program up), texts and list boxes read and written through the messages the
// system carries between processes.

#include "tests/win32/Harness.h"

#include <functional>
#include <string>
#include <vector>

namespace quenbrook::testing::outside {

// How long a window may take to appear or go: far longer than it needs.
constexpr int kPatience = 20000;
// How long a window shown may take to be drawn.
constexpr int kPaintPatience = 3000;

// The visible top-level dialogs of process `pid`, the one in front first.
std::vector<HWND> DialogsOf(DWORD pid);

// The first visible, enabled dialog of `pid` captioned `caption` (any, when
// empty) that is not `other`; null when none appears within `patience` ms.
HWND AwaitDialog(DWORD pid, const std::string& caption, HWND other = nullptr, int patience = kPatience);
// True once `hwnd` is destroyed or hidden.
bool AwaitGone(HWND hwnd);
// True once `predicate` holds; polls while the other program works.
bool AwaitThat(const std::function<bool()>& predicate, int patience = kPatience);

// Posts BM_CLICK to button `id` of `dialog`; false when it has no such button.
bool Press(HWND dialog, int id);
// Selects item `index` of the list box and double-clicks it.
void DoubleClick(HWND list, int index);

// A window's text, as WM_GETTEXT gives it across processes.
std::string Text(HWND hwnd);
// A top-level window's caption, which the system keeps: read even while the
// program is busy and takes no message.
std::string Caption(HWND hwnd);
void Type(HWND edit, const std::string& text);
// The items of a list box, in the order it shows them.
std::vector<std::string> Items(HWND list);

// A message box or other dialog of another process, read as Read reads one of
// ours. Its icon is told by its picture on the screen, so no other window may
// cover the box.
SeenBox ReadBox(HWND box);

} // namespace quenbrook::testing::outside
