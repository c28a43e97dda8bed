#pragma once

#include <cstdint>
#include <vector>

namespace quenbrook {

// A dialog described as data: its controls with ids, texts, styles and geometry
// in dialog units, in tab order.

// The ids a dialog gives a meaning of its own, as Windows does: its OK and
// Cancel buttons end it, and controls of the static id are never looked up.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdStatic = -1;

enum class ControlClass { Button, Edit, ListBox, Static, ProgressBar };

// Styles of controls and dialogs, as flags.
enum Style : std::uint32_t {
    // buttons
    kPushButton = 1u << 0,
    kDefPushButton = 1u << 1,
    kGroupBox = 1u << 2,
    // edits
    kReadOnly = 1u << 3,
    kAutoHScroll = 1u << 4,
    // list boxes
    kNotify = 1u << 5,
    kSort = 1u << 6,
    kNoIntegralHeight = 1u << 7,
    kVScroll = 1u << 8,
    // statics
    kLeftText = 1u << 9,
    kIcon = 1u << 10,
    // progress bars
    kSmooth = 1u << 14,
    // any control
    kBorder = 1u << 11,
    kTabStop = 1u << 12,
    kGroup = 1u << 13,
    // dialogs
    kPopup = 1u << 16,
    kVisible = 1u << 17,
    kCaption = 1u << 18,
    kSysMenu = 1u << 19,
    kMinimizeBox = 1u << 20,
    kMaximizeBox = 1u << 21,
    kModalFrame = 1u << 22,
    kAppWindow = 1u << 23,  // a taskbar button of its own
};

struct ControlTemplate
{
    int id;
    const char* name;  // the id's name, or null for kIdStatic
    ControlClass kind;
    const char* text;  // for an icon static: empty; the icon is the program's icon resource `resource`
    std::uint32_t styles;
    int x, y, cx, cy;
    int resource = 0;
};

struct DialogTemplate
{
    int id;
    const char* caption;
    int cx, cy;
    const char* fontFace;
    int pointSize;
    std::uint32_t styles;
    std::vector<ControlTemplate> controls;  // in tab order
};

} // namespace quenbrook
