#pragma once

#include <QIcon>

// Icon `id` of the program's resources; a null icon when there is none.
QIcon LoadIconResource(int id);
