#pragma once

#include "gamesearch/GameFiles.h"
#include "gamesearch/OpenMwLoadOrder.h"
#include "ui/RunMemory.h"
#include "ui/TemplateDialog.h"

#include <optional>
#include <string>
#include <vector>

namespace quenbrook {
struct GameSearch;
}

// "Automatic List Merge": finds the load orders of the game (its Morrowind.ini)
// and of OpenMW (its openmw.cfg), lists the plugins of one of them and lets the
// user confirm them; when both are found, a button takes the other. Nothing on
// disk changes here; the caller reads the members after the dialog has closed.
// What the user chose here is kept in the window's `memory`, for the next
// "Merge All Loaded Plugins" until the window closes.
class CAutoMergeDlg : public quenbrook::TemplateDialog
{
public:
    explicit CAutoMergeDlg(quenbrook::RunMemory& memory, quenbrook::TemplateDialog* parent = nullptr);
    ~CAutoMergeDlg() override;

    // The game's INI file while its load order is shown; empty otherwise.
    std::string m_strIniPath;
    quenbrook::ListBox m_listPlugins;
    // In the load order's order, duplicates kept, bytes as its file holds them.
    std::vector<std::string> m_arrPluginNames;
    // The game's plugin folder, found beside the INI file whatever its case.
    std::string m_strDataFolder;
    // The file the plugins shown were read from: Morrowind.ini or openmw.cfg.
    std::string m_strLoadOrderFile;
    // Where OpenMW's installations keep their configuration; set before the dialog opens.
    std::vector<quenbrook::OpenMwPlaces> m_openMwPlaces;

    // The plugins shown, each with its file, in the load order's order.
    quenbrook::LoadOrderPlugins Plugins() const;
    // The code page of the shown load order's texts.
    quenbrook::CodePage LoadOrderCodePage() const;
    // True when the names are OpenMW's, spelled as file names (UTF-8), not 8-bit text.
    bool NamesAreFileNames() const { return m_shown == quenbrook::LoadOrderKind::OpenMw; }

protected:
    void DoDataExchange(quenbrook::DataTransfer& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    // Finds both load orders; when neither is found, says where it looked and
    // takes the game folder, Morrowind.ini or openmw.cfg the user chooses.
    void Discover();
    void ChooseByHand(const quenbrook::GameSearch& game, const quenbrook::OpenMwSearch& openMw);
    // The game folder, Morrowind.ini or openmw.cfg chosen by hand.
    void UseChosen(const std::string& path);
    // The choice made earlier in the window's run, as long as what it names is
    // there; false without one.
    bool UseChosenBefore();
    void UseMorrowind(const quenbrook::GameFiles& files);
    void ShowLoadOrder(quenbrook::LoadOrderKind kind);
    void OnBnClickedOtherLoadOrder();
    // Where what the dialog has to say stands before it is on screen: over its owner.
    const quenbrook::TemplateDialog* Owner() const;

    std::optional<quenbrook::GameFiles> m_morrowind;
    std::vector<std::string> m_morrowindNames;
    std::optional<quenbrook::OpenMwLoadOrder> m_openMw;
    std::optional<quenbrook::LoadOrderKind> m_shown;
    bool m_openMwWarned = false;
    quenbrook::RunMemory& m_memory;
    // Chosen by hand in this dialog; kept once the user confirms it.
    std::string m_chosenByHand;
};
