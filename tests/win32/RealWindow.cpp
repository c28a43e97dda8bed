#include "tests/win32/RealWindow.h"

#include <dlgs.h>

#include <filesystem>
#include <stdexcept>

namespace quenbrook::testing {

// The members are initialised in the order they are declared: the process must run before its id
// can be read, and the id is needed to look for the dialog.
RealWindow::RealWindow(const TempDir& dir)
    : m_program({QUENBROOK_WINDOW}, {dir.path(), {}, {}}, dir.Path("window-out"), dir.Path("window-err")),
      m_pid(m_program.Id()), m_main(outside::AwaitDialog(m_pid, "Quenbrook"))
{
    // Thrown from the constructor, so ~RealWindow does not run and Close is not tried on a null
    // window.
    if (!m_main)
        throw std::runtime_error("the main dialog of " QUENBROOK_WINDOW " did not appear");
}

RealWindow::~RealWindow()
{
    if (!m_program.Poll())
        Close();
}

HWND RealWindow::PressFor(int button, const std::string& caption, HWND over)
{
    if (!outside::Press(m_main, button))
        return nullptr;
    // `over` changes just where the new window is looked for; the button is still pressed in the
    // main dialog.
    return outside::AwaitDialog(m_pid, caption, over ? over : m_main);
}

std::string RealWindow::Choose(int button, const std::string& path, HWND dialog)
{
    HWND owner = dialog ? dialog : m_main;
    if (!outside::Press(owner, button))
        return "no button " + std::to_string(button);
    HWND files = outside::AwaitDialog(m_pid, "", owner);
    if (!files)
        return "no file dialog";
    // A message box may come up instead. It has neither name box, so its caption is reported and
    // no path is typed.
    if (!::GetDlgItem(files, cmb13) && !::GetDlgItem(files, edt1))
        return "\"" + outside::Caption(files) + "\" is no file dialog";
    TypeAndPress(files, path);
    return outside::AwaitGone(files) ? "" : "the file dialog stayed open";
}

void RealWindow::TypeAndPress(HWND files, const std::string& path)
{
    // The open and save dialogs' name box, or the folder dialog's.
    outside::Type(::GetDlgItem(files, cmb13) ? ::GetDlgItem(files, cmb13) : ::GetDlgItem(files, edt1), path);
    outside::Press(files, IDOK);
}

SeenBox RealWindow::Answer(int answer, int patience)
{
    HWND box = outside::AwaitDialog(m_pid, "Quenbrook", m_main, patience);
    if (!box)
        return {};
    SeenBox seen = outside::ReadBox(box);
    outside::Press(box, answer);
    outside::AwaitGone(box);
    return seen;
}

int RealWindow::Close()
{
    outside::Press(m_main, IDCANCEL);
    // kPatience is in milliseconds and Wait takes seconds. No status within that time gives -1.
    const std::optional<int> status = m_program.Wait(outside::kPatience / 1000);
    return status ? *status : -1;
}

CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args)
{
    std::vector<std::string> command{QUENBROOK_CLI};
    command.insert(command.end(), args.begin(), args.end());
    ChildProcess cli(command, {dir.path(), {}, {}}, dir.Path("cli-out"), dir.Path("cli-err"));
    const std::optional<int> status = cli.Wait(outside::kPatience / 1000);
    return {status ? *status : -1, FileText(dir.Path("cli-out")), FileText(dir.Path("cli-err"))};
}

std::string CopyExample(const TempDir& dir, const std::string& name, const std::string& as)
{
    const std::string to = dir.Path(as);
    // `as` may name folders that do not exist yet, such as "cli\\Master.esp".
    std::filesystem::create_directories(PathFromUtf8(to).parent_path());
    std::filesystem::copy_file(PathFromUtf8(std::string(QUENBROOK_EXAMPLES) + "/" + name), PathFromUtf8(to),
                               std::filesystem::copy_options::overwrite_existing);
    return to;
}

std::string CopyExampleGame(const TempDir& dir, const std::string& folder)
{
    CopyExample(dir, "game/Morrowind.ini", folder + "\\Morrowind.ini");
    for (const char* plugin : {"Better Loot.esp", "Wild Creatures.esp"})
        CopyExample(dir, std::string("game/Data Files/") + plugin, folder + "\\Data Files\\" + plugin);
    return dir.Path(folder);
}

} // namespace quenbrook::testing
