#pragma once

#include <functional>

namespace quenbrook {

// What the window system is told about the program.
struct ApplicationInfo
{
    const char* version;
    // The program's icon resource, for every window without one of its own.
    int icon;
    // The desktop entry the windows belong to, where the system has them
    // ("quenbrook" for quenbrook.desktop).
    const char* desktopEntry;
};

// Starts the window system for the program (or takes the one a test started)
// and runs `initInstance`, which
// shows the windows. When it returns true the message loop runs until the
// program quits; when false the program ends at once. Returns the exit code.
int RunDialogApplication(int argc, char** argv, const ApplicationInfo& info,
                         const std::function<bool()>& initInstance);

} // namespace quenbrook
