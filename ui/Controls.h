#pragma once

#include "platform/CodePage.h"

#include <string>
#include <string_view>
#include <vector>

namespace quenbrook {

class TemplateDialog;

// A control of a dialog, found by its id, as a value: the pair of dialog and id.
// Texts are spelled as the system spells file names (UTF-8 on Windows); the
// 8-bit texts of the game's files go through the Ansi functions. A control the
// dialog lacks is null: every operation on it does nothing and reads as empty.
class Control
{
public:
    Control() = default;
    Control(const TemplateDialog& dialog, int id) : m_dialog(&dialog), m_id(id) {}

    int Id() const { return m_id; }
    explicit operator bool() const;

    std::string GetText() const;
    // Sets the text where it differs.
    void SetText(const std::string& text) const;
    // Shows 8-bit text decoded in `codePage`.
    void SetAnsiText(const std::string& bytes, CodePage codePage = CodePage::Windows1252) const;

    void Enable(bool enable = true) const;
    bool IsEnabled() const;
    void Show(bool show = true) const;
    bool IsVisible() const;
    void SetFocus() const;
    // Makes this push button the one that Enter presses when no other has the focus.
    void MakeDefault() const;
    // Resizes the control to `width` dialog units, keeping its place and height.
    void SetWidth(int width) const;
    // Shown while the mouse rests on the control; empty text shows none.
    void SetToolTip(const std::string& text) const;

protected:
    const TemplateDialog* m_dialog = nullptr;
    int m_id = 0;
};

// A list box with the sort style: its items stay in CompareShownText order of
// their shown text, an item added after equal ones goes below them. Every item
// keeps the exact bytes it was added with, which GetText returns: an item is
// found again by its bytes, never by its decoded text.
class ListBox : public Control
{
public:
    using Control::Control;

    void ResetContent() const;
    // Adds 8-bit text, shown decoded in the list's code page; returns its place.
    int AddString(const std::string& bytes) const;
    // Adds the bytes shown as `shown`, which a change of code page leaves as it is.
    int AddString(const std::string& bytes, const std::string& shown) const;
    // Adds many 8-bit texts at once, each at its sorted place.
    void AddStrings(const std::vector<std::string_view>& bytes) const;
    // Shows the 8-bit items decoded in `codePage` from now on, sorted anew.
    void SetCodePage(CodePage codePage) const;
    int GetCount() const;
    // The selected index, or -1 when no item is selected.
    int GetCurSel() const;
    void SetCurSel(int index) const;
    // The bytes of item `index`; empty for an index out of range.
    std::string GetText(int index) const;
    // The text item `index` shows.
    std::string GetShownText(int index) const;
};

class ProgressBar : public Control
{
public:
    using Control::Control;

    void SetRange(int lower, int upper) const;
    void SetPos(int position) const;
    int GetPos() const;
};

} // namespace quenbrook
