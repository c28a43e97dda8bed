/*
 * Stores and reads values under fixed keys, opening the settings anew for each call, so no state
 * is held between calls. Paths pass through Read and Write, which convert their spelling; the load
 * order and the code page are stored as names and matched against those names when read. Renaming
 * a key or a stored name makes values from earlier runs unreadable.
 */
#include "ui/WindowSettings.h"

#include "ui/AnsiText.h"

#include <QSettings>

#include <utility>

namespace quenbrook::WindowSettings {

namespace {

// A value outside the enum still gets a key of its own, apart from the four dialogs' keys.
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

// Stored by the names OpenMW's configuration gives them.
const std::pair<CodePage, const char*> kCodePageNames[] = {
    {CodePage::Windows1250, "win1250"},
    {CodePage::Windows1251, "win1251"},
    {CodePage::Windows1252, "win1252"},
};

QSettings Store() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quenbrook", "Quenbrook"); }

// A key that was never written gives an empty string.
std::string Read(const char* key) { return ToFileName(Store().value(QLatin1String(key)).toString()); }

// An empty path removes its key instead of storing empty text.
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

// The match is exact, case included; other text counts as nothing remembered.
std::optional<LoadOrderKind> RememberedLoadOrder()
{
    const QString value = Store().value(QStringLiteral("mergeAll/loadOrder")).toString();
    if (value == QStringLiteral("Morrowind.ini"))
        return LoadOrderKind::Morrowind;
    if (value == QStringLiteral("openmw.cfg"))
        return LoadOrderKind::OpenMw;
    return std::nullopt;
}

// These two names must stay the same as those RememberedLoadOrder compares with.
void RememberLoadOrder(LoadOrderKind kind)
{
    Store().setValue(QStringLiteral("mergeAll/loadOrder"),
                     kind == LoadOrderKind::Morrowind ? QStringLiteral("Morrowind.ini") : QStringLiteral("openmw.cfg"));
}

// A missing or unknown name gives Windows-1252.
CodePage RememberedCodePage()
{
    const QString value = Store().value(QStringLiteral("lists/codePage")).toString();
    for (const auto& [codePage, name] : kCodePageNames)
        if (value == QLatin1String(name))
            return codePage;
    return CodePage::Windows1252;
}

// A code page that is not in the table writes nothing and leaves the stored name as it was.
void RememberCodePage(CodePage codePage)
{
    for (const auto& [page, name] : kCodePageNames)
        if (page == codePage)
            Store().setValue(QStringLiteral("lists/codePage"), QLatin1String(name));
}

} // namespace quenbrook::WindowSettings
