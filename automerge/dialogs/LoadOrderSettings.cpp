/*
 * Keeps a load order kind and a code page between runs, as short texts in the user's settings.
 * Each Remember function writes the same spelling that its Remembered counterpart compares with,
 * so both sides must change together. A text that matches nothing reads as no choice for the load
 * order and as Windows-1252 for the code page.
 */
#include "LoadOrderSettings.h"

#include <QSettings>

namespace {

const QString kLoadOrderKey = QStringLiteral("mergeAll/loadOrder");
const QString kCodePageKey = QStringLiteral("lists/codePage");

// Stored by the names OpenMW's configuration gives them.
const std::pair<quenbrook::CodePage, QString> kCodePageNames[] = {
    {quenbrook::CodePage::Windows1250, QStringLiteral("win1250")},
    {quenbrook::CodePage::Windows1251, QStringLiteral("win1251")},
    {quenbrook::CodePage::Windows1252, QStringLiteral("win1252")},
};

QSettings Settings()
{
    // Callers use the returned object as a temporary: QSettings writes pending changes in its
    // destructor, at the end of the calling statement.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quenbrook"),
                     QStringLiteral("Quenbrook"));
}

} // namespace

std::optional<LoadOrderKind> RememberedLoadOrder()
{
    const QString value = Settings().value(kLoadOrderKey).toString();
    if (value == QStringLiteral("Morrowind.ini"))
        return LoadOrderKind::Morrowind;
    if (value == QStringLiteral("openmw.cfg"))
        return LoadOrderKind::OpenMw;
    return std::nullopt;
}

void RememberLoadOrder(LoadOrderKind kind)
{
    Settings().setValue(kLoadOrderKey,
                        kind == LoadOrderKind::Morrowind ? QStringLiteral("Morrowind.ini") : QStringLiteral("openmw.cfg"));
}

quenbrook::CodePage RememberedCodePage()
{
    const QString value = Settings().value(kCodePageKey).toString();
    for (const auto& [codePage, name] : kCodePageNames)
        if (name == value)
            return codePage;
    return quenbrook::CodePage::Windows1252;
}

void RememberCodePage(quenbrook::CodePage codePage)
{
    // A code page that has no entry in the table leaves the stored value as it was.
    for (const auto& [page, name] : kCodePageNames)
        if (page == codePage)
            Settings().setValue(kCodePageKey, name);
}
