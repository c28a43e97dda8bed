#pragma once

#include "ui/DialogTemplate.h"

namespace quenbrook {

// The template of the program's dialog `id` (IDD_...). An id the program has
// no dialog of is a mistake in the program: std::invalid_argument.
const DialogTemplate& LoadDialogTemplate(int id);

} // namespace quenbrook
