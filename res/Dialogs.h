#pragma once

#include "ui/DialogTemplate.h"

namespace quenbrook {

// The template of the program's dialog `id` (IDD_...). An id the program has
// no dialog of is a mistake in the program: std::invalid_argument.
const DialogTemplate& LoadDialogTemplate(int id);

// Where the main dialog's two halves meet, in dialog units from its top: between
// the master's group (down to 122) and the plugin's (from 135).
constexpr int kMergeDialogHalvesMeet = 128;

} // namespace quenbrook
