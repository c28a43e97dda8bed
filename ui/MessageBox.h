#pragma once

#include "ui/MessageKinds.h"

#include <QString>

class QWidget;

namespace quenbrook {

// The application title, the caption of every message box.
inline const QString kApplicationTitle = QString::fromLatin1(kApplicationName);

// A modal box with an OK button, captioned with the application title; returns
// when the user has closed it.
void ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon);

// The same box with Yes and No buttons, No the default (Escape and the close
// box answer No too); true when the user pressed Yes.
bool AskMessageBox(QWidget* parent, const QString& text, MessageIcon icon);

} // namespace quenbrook
