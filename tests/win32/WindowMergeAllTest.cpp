// "Merge All Loaded Plugins" of quenbrook.exe under Wine, with the game
// recorded in the registry of the test's prefix as its installer records it:
// the plugins listed, the master written as quenbrook-cli.exe writes it.

#include "res/Resource.h"
#include "tests/win32/RealWindow.h"
#include "ui/win32/WideText.h"

#include <gtest/gtest.h>

using namespace quenbrook;
using namespace quenbrook::testing;

namespace {

// The game's install path in the registry, as its installer writes it, for
// one test; what was there before is put back afterwards.
class GameInRegistry
{
public:
    explicit GameInRegistry(const std::string& folder)
    {
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                              &m_key, &m_made) != ERROR_SUCCESS)
            throw std::runtime_error("cannot open the game's registry key");
        DWORD size = 0;
        if (::RegQueryValueExW(m_key, kValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            m_before.resize(size / sizeof(wchar_t));
            ::RegQueryValueExW(m_key, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(m_before.data()), &size);
            m_had = true;
        }
        Set(win32::Widen(folder));
    }
    ~GameInRegistry()
    {
        if (m_had)
            Set(m_before);
        else
            ::RegDeleteValueW(m_key, kValue);
        ::RegCloseKey(m_key);
        if (m_made == REG_CREATED_NEW_KEY)
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey);
    }
    GameInRegistry(const GameInRegistry&) = delete;
    GameInRegistry& operator=(const GameInRegistry&) = delete;

private:
    static constexpr const wchar_t* kKey = L"Software\\Bethesda Softworks\\Morrowind";
    static constexpr const wchar_t* kValue = L"Installed Path";

    void Set(const std::wstring& text) const
    {
        ::RegSetValueExW(m_key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((std::wcslen(text.c_str()) + 1) * sizeof(wchar_t)));
    }

    HKEY m_key = nullptr;
    DWORD m_made = 0;
    bool m_had = false;
    std::wstring m_before;
};

TEST(WindowMergeAllTest, mergesThePluginsTheGameLoadsIntoTheMasterAsTheCliDoes)
{
    TempDir dir;
    const std::string game = dir.Path("Spiele \xC3\x84\\Morrowind");
    CopyExample(dir, "game/Morrowind.ini", "Spiele \xC3\x84\\Morrowind\\Morrowind.ini");
    for (const char* plugin : {"Better Loot.esp", "Wild Creatures.esp"})
        CopyExample(dir, std::string("game/Data Files/") + plugin, "Spiele \xC3\x84\\Morrowind\\Data Files\\" + plugin);
    const std::string master = CopyExample(dir, "Example Master.esp", "Master.esp");
    const std::string cliMaster = CopyExample(dir, "Example Master.esp", "cli\\Master.esp");
    const GameInRegistry registry(game);

    RealWindow w(dir);
    ASSERT_EQ(w.Choose(IDC_BROWSE_MASTER, master), "");
    ASSERT_TRUE(outside::AwaitThat([&] { return w.Text(IDC_MASTER_FILE) == "Master.esp"; }));
    const std::vector<std::string> before = w.Items(IDC_MASTER_LISTS);
    HWND plugins = w.PressFor(IDC_MERGE_ALL, "Automatic List Merge");
    ASSERT_TRUE(plugins);
    EXPECT_EQ(outside::Items(::GetDlgItem(plugins, IDC_PLUGIN_LIST)),
              (std::vector<std::string>{"Better Loot.esp", "Wild Creatures.esp"}));
    EXPECT_EQ(outside::Text(::GetDlgItem(plugins, IDC_PLUGIN_COUNT)), "2 plugins currently used");
    EXPECT_EQ(outside::Text(::GetDlgItem(plugins, IDC_LOAD_ORDER_FILE)), game + "\\Morrowind.ini");
    outside::Press(plugins, IDC_MERGE_ALL);
    const SeenBox report = w.Answer();

    const CliResult cli = RunCli(dir, {"merge-all", "--game", game, cliMaster});
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(cli.out.substr(0, cli.out.find('\n')), "2 plugins checked, 2 lists added");
    EXPECT_EQ(report.text, "Merge successful!\n\n2 Plugins Checked\n2 Lists Added");
    EXPECT_EQ(report.icon, IDI_ASTERISK);
    EXPECT_EQ(ReadBytes(master), ReadBytes(cliMaster)) << "the master the window wrote is the CLI's";
    EXPECT_EQ(w.Items(IDC_MASTER_LISTS).size(), before.size() + 2);
    EXPECT_EQ(w.Text(IDC_MASTER_COUNT), std::to_string(before.size() + 2) + " Leveled Lists");
}

} // namespace
