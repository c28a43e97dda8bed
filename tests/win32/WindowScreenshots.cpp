// Pictures of quenbrook.exe's dialogs as Wine draws them, the program driven
// from outside as a user drives it, taken from the X server's framebuffer
// while each is on screen:
//
//   win32_window_screenshots SCREEN OUTPUT-FOLDER
//
// SCREEN: the X server's framebuffer file (Xvfb -fbdir). Writes NAME.xwd (the
// whole screen) and NAME.geometry (the dialog's place on it, WxH+X+Y) for the
// main dialog with both sides chosen, the About box, "Automatic List Merge"
// and the progress of its run; Screenshots.cmake cuts and checks them.

#include "res/Resource.h"
#include "tests/win32/GameInRegistry.h"
#include "tests/win32/RealWindow.h"

#include <cstdio>

using namespace quenbrook;
using namespace quenbrook::testing;

namespace {

// The run of "Merge All Plugins!" lasts as long as the progress dialog takes
// to be drawn and pictured many times over.
constexpr int kLoadOrderLength = 2000;

bool Shoot(HWND dialog, const std::string& framebuffer, const std::string& folder, const char* name)
{
    if (!dialog) {
        std::fprintf(stderr, "%s: the dialog did not appear\n", name);
        return false;
    }
    // Wine draws into the X server in its own time.
    const std::string base = folder + "/" + name;
    if (!SaveScreen(dialog, framebuffer, base, 600))
        return false;
    // A window gone meanwhile would leave another in its place in the picture.
    if (!::IsWindow(dialog) || !::IsWindowVisible(dialog)) {
        std::fprintf(stderr, "%s: the dialog was gone before it was pictured\n", name);
        ::DeleteFileW(win32::Widen(base + ".xwd").c_str());
        ::DeleteFileW(win32::Widen(base + ".geometry").c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: win32_window_screenshots SCREEN OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string framebuffer = argv[1];
    const std::string folder = argv[2];
    DrawFramesInWine();
    TempDir dir;
    const std::string master = CopyExample(dir, "Example Master.esp", "Example Master.esp");
    const std::string plugin = CopyExample(dir, "game/Data Files/Better Loot.esp", "Better Loot.esp");
    const std::string game = CopyExampleGame(dir, "game");
    std::string ini = "[Game Files]\r\n";
    for (int i = 0; i < kLoadOrderLength; ++i)
        ini += "GameFile" + std::to_string(i) + "=" + (i % 2 ? "Wild Creatures.esp" : "Better Loot.esp") + "\r\n";
    dir.Write("game\\Morrowind.ini", ini);
    const GameInRegistry registry(game);

    RealWindow w(dir);
    bool ok = w.Choose(IDC_BROWSE_MASTER, master).empty() && w.Choose(IDC_BROWSE_MERGE, plugin).empty() &&
              outside::AwaitThat([&] { return w.Text(IDC_MERGE_FILE) == "Better Loot.esp"; });
    ok = Shoot(w.Main(), framebuffer, folder, "main-dialog") && ok;

    ::PostMessageW(w.Main(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = outside::AwaitDialog(w.Pid(), "About Quenbrook", w.Main());
    ok = Shoot(about, framebuffer, folder, "about-box") && ok;
    outside::Press(about, IDOK);
    outside::AwaitGone(about);

    HWND plugins = w.PressFor(IDC_MERGE_ALL, "Automatic List Merge");
    ok = Shoot(plugins, framebuffer, folder, "plugins-dialog") && ok;
    outside::Press(plugins, IDC_MERGE_ALL);
    // Modeless, over the main dialog, with no input of its own to take.
    HWND progress = nullptr;
    outside::AwaitThat([&] {
        for (HWND hwnd : outside::DialogsOf(w.Pid()))
            if (outside::Caption(hwnd) == "Progress")
                progress = hwnd;
        return progress != nullptr;
    });
    ok = Shoot(progress, framebuffer, folder, "progress-dialog") && ok;
    // The rest of the run, however slow the machine is today.
    const SeenBox report = w.Answer(IDOK, 10 * outside::kPatience);
    if (report.text.rfind("Merge successful!", 0) != 0) {
        std::fprintf(stderr, "the run ended with \"%s\"\n", report.text.c_str());
        ok = false;
    }
    return ok && w.Close() == 0 ? 0 : 1;
}
