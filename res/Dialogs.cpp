/*
 * Holds the program's dialogs as constant tables and finds one by its id. Each template gives a
 * dialog's id, title, size, font and style, then its controls, each with an id, name, class, text,
 * style and a rectangle of left, top, width and height in dialog units. LoadDialogTemplate
 * searches kDialogs and hands out a reference to the table itself, so nothing is copied and it
 * stays valid while the program runs.
 */
#include "res/Dialogs.h"

#include "res/Resource.h"

#include <stdexcept>
#include <string>

namespace quenbrook {

namespace {

constexpr std::uint32_t kEdit = kReadOnly | kAutoHScroll | kBorder | kTabStop;
// kSort asks for the rows in the order of their text, so a row's place need not be the place of
// its list in a file.
constexpr std::uint32_t kLists = kNotify | kSort | kNoIntegralHeight | kVScroll | kBorder | kTabStop;
constexpr std::uint32_t kButton = kPushButton | kTabStop;
// The style of the labels that show how many lists there are, not a number of anything.
constexpr std::uint32_t kCount = kLeftText | kGroup;

// The two group boxes split the dialog: the upper runs from 7 to 7 + 115 = 122 and the lower from
// 135 to 235. kMergeDialogHalvesMeet, 128, lies in the gap between them, so moving either box
// means looking at that constant too. The IDC_STATIC controls have no name and share one id, so
// neither can be picked out by it.
const DialogTemplate kMergeDialog{
    IDD_MERGE_DIALOG, "Quenbrook", 265, 270, "MS Shell Dlg", 8,
    kPopup | kVisible | kCaption | kSysMenu | kMinimizeBox | kModalFrame | kAppWindow,
    {
        {IDCANCEL, "IDCANCEL", ControlClass::Button, "Close", kButton, 153, 239, 50, 16},
        {IDC_MERGE, "IDC_MERGE", ControlClass::Button, "Merge!", kButton, 194, 210, 50, 16},
        {IDC_MASTER_FILE, "IDC_MASTER_FILE", ControlClass::Edit, "", kEdit, 21, 25, 168, 14},
        {IDC_MERGE_FILE, "IDC_MERGE_FILE", ControlClass::Edit, "", kEdit, 21, 153, 168, 14},
        {IDC_BROWSE_MASTER, "IDC_BROWSE_MASTER", ControlClass::Button, "Browse", kButton, 195, 25, 50, 14},
        {IDC_BROWSE_MERGE, "IDC_BROWSE_MERGE", ControlClass::Button, "Browse", kButton, 194, 153, 50, 14},
        {IDC_CREATE_NEW, "IDC_CREATE_NEW", ControlClass::Button, "Create New", kButton, 21, 100, 50, 14},
        {IDC_MASTER_LISTS, "IDC_MASTER_LISTS", ControlClass::ListBox, "", kLists, 21, 55, 168, 40},
        {IDC_MERGE_LISTS, "IDC_MERGE_LISTS", ControlClass::ListBox, "", kLists, 21, 185, 168, 40},
        // As wide as the list box below them, so that a count of a million lists reads whole in any font.
        {IDC_MASTER_COUNT, "IDC_MASTER_COUNT", ControlClass::Static, "0 Leveled Lists", kCount, 21, 42, 168, 8},
        {IDC_MERGE_COUNT, "IDC_MERGE_COUNT", ControlClass::Static, "0 Leveled Lists", kCount, 21, 172, 168, 8},
        {IDC_STATIC, nullptr, ControlClass::Button, "Master Leveled List File", kGroupBox, 7, 7, 249, 115},
        {IDC_STATIC, nullptr, ControlClass::Button, "File with Lists to Merge into Master List File", kGroupBox,
         7, 135, 249, 100},
        {IDC_UPDATE, "IDC_UPDATE", ControlClass::Button, "Update", kButton, 197, 100, 50, 14},
        {IDC_MERGE_ALL, "IDC_MERGE_ALL", ControlClass::Button, "Merge All Loaded Plugins", kButton, 44, 239, 94, 16},
    },
};

// The icon control has no text; the value after its rectangle, IDR_MAINFRAME, says which picture
// it shows. OK is the only button in these tables with kDefPushButton.
const DialogTemplate kAboutBox{
    IDD_ABOUTBOX, "About Quenbrook", 257, 54, "MS Shell Dlg", 8,
    kPopup | kCaption | kSysMenu | kModalFrame,
    {
        {IDC_STATIC, nullptr, ControlClass::Static, "", kIcon, 11, 17, 20, 20, IDR_MAINFRAME},
        {IDOK, "IDOK", ControlClass::Button, "OK", kDefPushButton | kGroup | kTabStop, 200, 7, 50, 16},
    },
};

// Above the plugins: the file the load order was read from and, when both a
// Morrowind.ini and an openmw.cfg were found, the button that takes the other.
const DialogTemplate kAutoMergeDialog{
    IDD_AUTOMERGE_DIALOG, "Automatic List Merge", 263, 136, "MS Shell Dlg", 8,
    kPopup | kCaption | kSysMenu | kModalFrame,
    {
        {IDCANCEL, "IDCANCEL", ControlClass::Button, "Cancel", kButton, 145, 113, 50, 16},
        {IDC_PLUGIN_COUNT, "IDC_PLUGIN_COUNT", ControlClass::Button, "0 plugins currently used", kGroupBox,
         7, 25, 249, 82},
        {IDC_MERGE_ALL, "IDC_MERGE_ALL", ControlClass::Button, "Merge All Plugins!", kButton, 67, 113, 65, 16},
        {IDC_PLUGIN_LIST, "IDC_PLUGIN_LIST", ControlClass::ListBox, "", kLists, 21, 38, 219, 60},
        {IDC_LOAD_ORDER_FILE, "IDC_LOAD_ORDER_FILE", ControlClass::Edit, "", kEdit, 7, 7, 175, 14},
        {IDC_OTHER_LOAD_ORDER, "IDC_OTHER_LOAD_ORDER", ControlClass::Button, "Use openmw.cfg", kButton,
         186, 7, 70, 14},
    },
};

// No system menu, so no close box: a run cannot be interrupted.
const DialogTemplate kProgressDialog{
    IDD_PROGRESS_DIALOG, "Progress", 222, 63, "MS Shell Dlg", 8,
    kPopup | kCaption | kModalFrame,
    {
        {IDC_PROGRESS, "IDC_PROGRESS", ControlClass::ProgressBar, "", kSmooth | kBorder, 23, 33, 172, 14},
        {IDC_PROGRESS_TEXT, "IDC_PROGRESS_TEXT", ControlClass::Static, "Merging...", kLeftText | kGroup,
         25, 16, 169, 8},
    },
};

// A template is found only if it is listed here. The order does not matter as long as the ids
// differ, as the first match is taken.
const DialogTemplate* const kDialogs[] = {&kAboutBox, &kMergeDialog, &kAutoMergeDialog, &kProgressDialog};

} // namespace

const DialogTemplate& LoadDialogTemplate(int id)
{
    for (const DialogTemplate* dialog : kDialogs)
        if (dialog->id == id)
            return *dialog;
    throw std::invalid_argument("no dialog template " + std::to_string(id));
}

} // namespace quenbrook
