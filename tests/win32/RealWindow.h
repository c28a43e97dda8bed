#pragma once

// quenbrook.exe started in a process of its own under the test's X server,
// its main dialog found, and the user's steps in it taken from outside: a
// button pressed, the file dialog it opens answered, a message box read and
// answered. And quenbrook-cli.exe run to compare its results with.

#include "tests/ChildProcess.h"
#include "tests/TempDir.h"
#include "tests/win32/Outside.h"

#include <string>
#include <vector>

namespace quenbrook::testing {

class RealWindow
{
public:
    // Started in `dir`, where its output goes too.
    explicit RealWindow(const TempDir& dir);
    ~RealWindow();
    RealWindow(const RealWindow&) = delete;
    RealWindow& operator=(const RealWindow&) = delete;

    DWORD Pid() const { return m_pid; }
    HWND Main() const { return m_main; }
    HWND Item(int id) const { return ::GetDlgItem(m_main, id); }
    std::string Text(int id) const { return outside::Text(Item(id)); }
    std::vector<std::string> Items(int list) const { return outside::Items(Item(list)); }

    // Presses `button` of `dialog` (the main one when null), which opens a
    // file dialog, and chooses `path` in it; what went wrong, or "".
    std::string Choose(int button, const std::string& path, HWND dialog = nullptr);
    // Types `path` into file dialog `files` and presses its Open or Save.
    static void TypeAndPress(HWND files, const std::string& path);
    // Presses `button` of the main dialog and returns the window it opens over
    // `over` (the main dialog when null), captioned `caption`; null when none.
    HWND PressFor(int button, const std::string& caption, HWND over = nullptr);
    // The next message box over the main dialog, read and closed with `answer`;
    // empty when none appears within `patience` milliseconds.
    SeenBox Answer(int answer = IDOK, int patience = outside::kPatience);

    // Closes the window with "Close"; its exit status.
    int Close();

private:
    ChildProcess m_program;
    DWORD m_pid;
    HWND m_main;
};

// quenbrook-cli.exe with `args` in `dir`; its status, standard output and error.
struct CliResult
{
    int status;
    std::string out;
    std::string err;
};
CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args);

// A copy of examples/NAME (a path below it, with "/") in `dir` as `as`; its path.
std::string CopyExample(const TempDir& dir, const std::string& name, const std::string& as);

// The example game (its Morrowind.ini and the plugins in its Data Files)
// copied to `folder` of `dir`; the game's full path.
std::string CopyExampleGame(const TempDir& dir, const std::string& folder);

} // namespace quenbrook::testing
