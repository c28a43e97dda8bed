#include "WindowSettings.h"

#include "AnsiText.h"

#include <QSettings>

namespace WindowSettings {

namespace {

const char* FolderKey(Folder dialog)
{
    switch (dialog) {
    case Folder::MasterOpen: return "folders/masterOpen";
    case Folder::MergeOpen: return "folders/mergeOpen";
    case Folder::CreateNew: return "folders/createNew";
    case Folder::Game: return "folders/game";
    }
    return "folders/other";
}

QSettings Store() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quenbrook", "Quenbrook"); }

std::string Read(const char* key) { return ToFileName(Store().value(QLatin1String(key)).toString()); }

void Write(const char* key, const std::string& path)
{
    QSettings store = Store();
    if (path.empty())
        store.remove(QLatin1String(key));
    else
        store.setValue(QLatin1String(key), FromFileName(path));
}

} // namespace

std::string LastMaster() { return Read("master/lastFile"); }
void SetLastMaster(const std::string& path) { Write("master/lastFile", path); }

std::string LastFolder(Folder dialog) { return Read(FolderKey(dialog)); }
void SetLastFolder(Folder dialog, const std::string& folder) { Write(FolderKey(dialog), folder); }

std::string ChosenGame() { return Read("game/chosenByHand"); }
void SetChosenGame(const std::string& path) { Write("game/chosenByHand", path); }

} // namespace WindowSettings
