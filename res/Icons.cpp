#include "res/Icons.h"

#include <QFile>

// The resources live in this static library; nothing would pull them in unless
// something here names them. Qt's macro works outside any namespace only.
static void InitResources() { Q_INIT_RESOURCE(quenbrook); }

// Registered at start: the dialogs find their icons by the resources' paths.
static const bool kResourcesRegistered = (InitResources(), true);

namespace quenbrook {

QIcon LoadIconResource(int id)
{
    (void)kResourcesRegistered;
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace quenbrook
