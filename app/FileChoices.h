#pragma once

#include "ui/FileDialog.h"

// The file dialogs of the window's file choices.
extern const FileDialogOptions kMasterOpenDialog;
extern const FileDialogOptions kMergeOpenDialog;
extern const FileDialogOptions kCreateNewDialog;
