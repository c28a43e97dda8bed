#pragma once

#include <QIcon>

namespace quenbrook {

// Icon `id` of the program's resources; a null icon when there is none.
QIcon LoadIconResource(int id);

} // namespace quenbrook
