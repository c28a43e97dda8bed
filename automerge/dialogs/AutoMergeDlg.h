#pragma once

#include "Dialog.h"
#include "GameFiles.h"

#include <optional>
#include <string>
#include <vector>

class SortedListBox;

// "Automatic List Merge": finds the game, lists the plugins its INI file loads
// and lets the user confirm them. Nothing on disk changes here; the caller reads
// the members after the dialog has closed.
class CAutoMergeDlg : public CDialog
{
public:
    explicit CAutoMergeDlg(QWidget* parent = nullptr);
    ~CAutoMergeDlg() override;

    // The game's INI file; empty when no game was found or chosen.
    std::string m_strIniPath;
    SortedListBox* m_listPlugins = nullptr;
    // In the INI file's order, duplicates kept, bytes as the file holds them.
    std::vector<std::string> m_arrPluginNames;
    // The game's plugin folder, found beside the INI file whatever its case.
    std::string m_strDataFolder;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    // The game's files: found where the installers recorded the game, else the
    // folder or INI file the user chooses once told; nothing when the user declines.
    std::optional<GameFiles> LocateGame();

    // The game folder or INI file the user chose in this dialog, if any.
    std::string m_chosenByHand;
};
