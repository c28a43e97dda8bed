#pragma once

#include "ui/DialogTemplate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quenbrook::win32 {

// The window styles and extended styles of a control or dialog of our
// templates, as the Windows API spells them.
struct Win32Styles
{
    std::uint32_t style;
    std::uint32_t exStyle;
};
Win32Styles DialogStyles(const DialogTemplate& dialog);
Win32Styles ControlStyles(const ControlTemplate& control);

// The dialog as an extended dialog template (DLGTEMPLATEEX with its
// DLGITEMTEMPLATEEX items) for DialogBoxIndirectParamW and
// CreateDialogIndirectParamW, in 16-bit words so that it is aligned as they need.
std::vector<std::uint16_t> BuildInMemoryTemplate(const DialogTemplate& dialog);

} // namespace quenbrook::win32
