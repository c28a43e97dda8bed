#include "automerge/dialogs/LoadOrderSettings.h"

#include <QSettings>

namespace quenbrook {

namespace {

const QString kLoadOrderKey = QStringLiteral("mergeAll/loadOrder");
const QString kCodePageKey = QStringLiteral("lists/codePage");

// Stored by the names OpenMW's configuration gives them.
const std::pair<CodePage, QString> kCodePageNames[] = {
    {CodePage::Windows1250, QStringLiteral("win1250")},
    {CodePage::Windows1251, QStringLiteral("win1251")},
    {CodePage::Windows1252, QStringLiteral("win1252")},
};

QSettings Settings()
{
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

CodePage RememberedCodePage()
{
    const QString value = Settings().value(kCodePageKey).toString();
    for (const auto& [codePage, name] : kCodePageNames)
        if (name == value)
            return codePage;
    return CodePage::Windows1252;
}

void RememberCodePage(CodePage codePage)
{
    for (const auto& [page, name] : kCodePageNames)
        if (page == codePage)
            Settings().setValue(kCodePageKey, name);
}

} // namespace quenbrook
