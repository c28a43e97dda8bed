#pragma once

#include "platform/CodePage.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace quenbrook {

// Names and ids in plugin files are 8-bit text in the game's code page,
// Windows-1252 unless the load order says otherwise. They are decoded only for
// display; lookups use the bytes.
QString DecodeAnsi(std::string_view bytes, CodePage codePage = CodePage::Windows1252);

// File names and paths as the system spells them (bytes on Linux).
QString FromFileName(const std::string& name);
std::string ToFileName(const QString& name);

} // namespace quenbrook
