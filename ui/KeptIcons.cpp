#include "ui/KeptIcons.h"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>

#include <map>

namespace quenbrook {

namespace {

// The application's style as it was, but for the standard icons it keeps.
class KeptIconsStyle : public QProxyStyle
{
public:
    explicit KeptIconsStyle(QStyle* base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (option || !Kept(which))
            return QProxyStyle::standardIcon(which, option, widget);
        if (const QString theme = QIcon::themeName(); theme != m_theme) {
            m_icons.clear();
            m_theme = theme;
        }
        const auto [kept, added] = m_icons.try_emplace(which);
        if (added)
            kept->second = QProxyStyle::standardIcon(which, nullptr, widget);
        return kept->second;
    }

private:
    // Those of message boxes and dialogs' buttons: alike in every widget and
    // either writing direction.
    static bool Kept(StandardPixmap which)
    {
        switch (which) {
        case SP_MessageBoxInformation:
        case SP_MessageBoxWarning:
        case SP_MessageBoxCritical:
        case SP_MessageBoxQuestion:
        case SP_DialogOkButton:
        case SP_DialogCancelButton:
        case SP_DialogYesButton:
        case SP_DialogNoButton:
        case SP_DialogOpenButton:
        case SP_DialogSaveButton:
        case SP_DialogCloseButton:
            return true;
        default:
            return false;
        }
    }

    mutable std::map<StandardPixmap, QIcon> m_icons;
    mutable QString m_theme;
};

} // namespace

void KeepStandardIcons()
{
    if (dynamic_cast<KeptIconsStyle*>(QApplication::style()))
        return;
    // A style of the same kind as the application's: the application owns its own.
    QApplication::setStyle(new KeptIconsStyle(QStyleFactory::create(QApplication::style()->name())));
}

} // namespace quenbrook
