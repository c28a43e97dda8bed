/*
 * Turns a DialogTemplate into the block of 16-bit words from which the system makes a dialog.
 * BuildInMemoryTemplate writes the header, then one item per control, through a Writer that
 * appends each field in turn. The fields carry no names or offsets, so their order and widths are
 * the format: one word too many or too few shifts everything after it. Styles come from
 * DialogStyles and ControlStyles, which translate the program's own flags through small tables.
 */
#include "ui/win32/InMemoryTemplate.h"

#include "ui/win32/WideText.h"

#include <windows.h>

#include <commctrl.h>

namespace quenbrook::win32 {

namespace {

// The predefined classes' ordinals in a dialog template.
constexpr std::uint16_t kButtonAtom = 0x0080;
constexpr std::uint16_t kEditAtom = 0x0081;
constexpr std::uint16_t kStaticAtom = 0x0082;
constexpr std::uint16_t kListBoxAtom = 0x0083;

class Writer
{
public:
    void Word(std::uint16_t w) { m_words.push_back(w); }
    void Dword(std::uint32_t d)
    {
        // Low word first, as the system reads it in memory: 0x12345678 becomes 0x5678, 0x1234.
        Word(static_cast<std::uint16_t>(d & 0xFFFF));
        Word(static_cast<std::uint16_t>(d >> 16));
    }
    void Short(int v) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
    void Text(const char* utf8)
    {
        // Null counts as empty text and writes just the terminating zero.
        for (wchar_t c : Widen(utf8 ? utf8 : ""))
            Word(static_cast<std::uint16_t>(c));
        Word(0);
    }
    void Ordinal(std::uint16_t id)
    {
        // 0xFFFF marks a number where a string could stand; without it, `id` would be read as the
        // first character of a text.
        Word(0xFFFF);
        Word(id);
    }
    // Every item starts on a DWORD boundary.
    void AlignToDword()
    {
        // Counted from the start of the template, two words to a DWORD: after 33 words one zero is
        // added, after 34 none.
        if (m_words.size() % 2)
            Word(0);
    }
    // Moves the words out, so it has to be the last call on a Writer.
    std::vector<std::uint16_t> Take() { return std::move(m_words); }

private:
    std::vector<std::uint16_t> m_words;
};

bool Has(std::uint32_t styles, std::uint32_t flag) { return (styles & flag) != 0; }

// Our style flags and the system's bits for them.
struct FlagBit
{
    std::uint32_t flag;
    std::uint32_t bit;
};
constexpr FlagBit kDialogBits[] = {
    {kPopup, WS_POPUP},           {kVisible, WS_VISIBLE},         {kCaption, WS_CAPTION},
    {kSysMenu, WS_SYSMENU},       {kMinimizeBox, WS_MINIMIZEBOX}, {kMaximizeBox, WS_MAXIMIZEBOX},
    {kModalFrame, DS_MODALFRAME},
};
constexpr FlagBit kEditBits[] = {{kReadOnly, ES_READONLY}, {kAutoHScroll, ES_AUTOHSCROLL}};
constexpr FlagBit kListBoxBits[] = {
    {kNotify, LBS_NOTIFY}, {kSort, LBS_SORT}, {kNoIntegralHeight, LBS_NOINTEGRALHEIGHT}, {kVScroll, WS_VSCROLL}};
constexpr FlagBit kProgressBarBits[] = {{kSmooth, PBS_SMOOTH}};
constexpr FlagBit kAnyControlBits[] = {{kBorder, WS_BORDER}, {kTabStop, WS_TABSTOP}, {kGroup, WS_GROUP}};

// Flags with no row in `table` are dropped without an error, so a new flag needs a row here to
// have an effect.
template <std::size_t N>
std::uint32_t Bits(std::uint32_t styles, const FlagBit (&table)[N])
{
    std::uint32_t bits = 0;
    for (const FlagBit& row : table)
        if (Has(styles, row.flag))
            bits |= row.bit;
    return bits;
}

} // namespace

Win32Styles DialogStyles(const DialogTemplate& dialog)
{
    // DS_SETFONT is always set because the builder always writes the font fields; without it the
    // system would not expect them and would read them as the first item.
    return {DS_SETFONT | Bits(dialog.styles, kDialogBits),
            Has(dialog.styles, kAppWindow) ? static_cast<std::uint32_t>(WS_EX_APPWINDOW) : 0u};
}

Win32Styles ControlStyles(const ControlTemplate& c)
{
    const std::uint32_t s = c.styles;
    std::uint32_t style = WS_CHILD | WS_VISIBLE | Bits(s, kAnyControlBits);
    switch (c.kind) {
    case ControlClass::Button:
        // A group box wins over a default button when both flags are set.
        style |= Has(s, kGroupBox) ? BS_GROUPBOX : Has(s, kDefPushButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        break;
    case ControlClass::Edit: style |= ES_LEFT | Bits(s, kEditBits); break;
    case ControlClass::ListBox: style |= Bits(s, kListBoxBits); break;
    case ControlClass::Static: style |= Has(s, kIcon) ? SS_ICON : SS_LEFT; break;
    case ControlClass::ProgressBar: style |= Bits(s, kProgressBarBits); break;
    }
    return {style, 0};
}

std::vector<std::uint16_t> BuildInMemoryTemplate(const DialogTemplate& dialog)
{
    Writer out;
    const Win32Styles styles = DialogStyles(dialog);
    out.Word(1);       // dlgVer
    out.Word(0xFFFF);  // signature of the extended template
    out.Dword(0);      // helpID
    out.Dword(styles.exStyle);
    out.Dword(styles.style);
    // Must equal the number of items the loop below writes, as the system reads that many.
    out.Word(static_cast<std::uint16_t>(dialog.controls.size()));
    // No position of its own: the back end centres the dialog.
    out.Short(0);
    out.Short(0);
    // Size in dialog units, which the system scales by the font given below.
    out.Short(dialog.cx);
    out.Short(dialog.cy);
    out.Word(0);  // no menu
    out.Word(0);  // the system's dialog class
    out.Text(dialog.caption);
    out.Word(static_cast<std::uint16_t>(dialog.pointSize));
    out.Word(FW_NORMAL);
    // The low byte comes first in memory, so shifting DEFAULT_CHARSET (1) to 0x0100 gives the
    // bytes 0 and 1.
    out.Word(DEFAULT_CHARSET << 8);  // italic 0, then the character set
    out.Text(dialog.fontFace);

    for (const ControlTemplate& c : dialog.controls) {
        // Needed before each item, since the texts before it can end on an odd word.
        out.AlignToDword();
        const Win32Styles control = ControlStyles(c);
        out.Dword(0);  // helpID
        out.Dword(control.exStyle);
        out.Dword(control.style);
        out.Short(c.x);
        out.Short(c.y);
        out.Short(c.cx);
        out.Short(c.cy);
        out.Dword(static_cast<std::uint32_t>(c.id));
        switch (c.kind) {
        case ControlClass::Button: out.Ordinal(kButtonAtom); break;
        case ControlClass::Edit: out.Ordinal(kEditAtom); break;
        case ControlClass::ListBox: out.Ordinal(kListBoxAtom); break;
        case ControlClass::Static: out.Ordinal(kStaticAtom); break;
        // The progress bar has no predefined ordinal, so it goes by class name, which must be
        // registered before the dialog is made.
        case ControlClass::ProgressBar: out.Text(Narrow(PROGRESS_CLASSW).c_str()); break;
        }
        // An icon's title is the number of its resource, not a text; c.text is ignored for it.
        if (c.kind == ControlClass::Static && Has(c.styles, kIcon))
            out.Ordinal(static_cast<std::uint16_t>(c.resource));
        else
            out.Text(c.text);
        out.Word(0);  // no creation data
    }
    return out.Take();
}

} // namespace quenbrook::win32
