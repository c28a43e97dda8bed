// Controls as the system's own: their state is the window's, but for the bytes
// of a list box's items, which the back end keeps beside the control.

#include "ui/win32/DialogWindow.h"
#include "ui/win32/WideText.h"

#include "ui/ShownTextOrder.h"

#include <commctrl.h>

#include <algorithm>

namespace quenbrook {

using namespace win32;

namespace {

// The handle is looked up afresh on each call, not kept. Null means the dialog has no window yet
// or no control with this id; the setters below then do nothing and the getters answer with false,
// zero, -1 or empty text.
HWND Item(const TemplateDialog* dialog, int id)
{
    HWND hwnd = WindowOf(dialog);
    return hwnd ? ::GetDlgItem(hwnd, id) : nullptr;
}

std::wstring WindowText(HWND hwnd)
{
    // GetWindowTextW also writes a closing NUL, so the buffer has one character more than the
    // length; the second resize cuts it to the count really copied. For "abc" the buffer holds 4
    // and the result 3.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Setting a text repaints the control and puts an edit box's caret back at the start, so a text
// that is already there is left alone.
void SetWindowTextWhereDiffers(HWND hwnd, const std::wstring& text)
{
    if (hwnd && WindowText(hwnd) != text)
        ::SetWindowTextW(hwnd, text.c_str());
}

// The one order of every list, by shown text and not by bytes. The binary search in Insert and the
// merge in AddStrings work only while the stored items are sorted by it.
bool SortsBefore(const ListItem& a, const ListItem& b) { return CompareShownText(a.shown, b.shown) < 0; }

// Shows `contents` in the list box anew, with item `selected` selected (none: -1).
void Refill(HWND list, const ListContents& contents, int selected)
{
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    ::SendMessageW(list, LB_INITSTORAGE, contents.items.size(), 0);
    // LB_INSERTSTRING never sorts: the place is ours, so that the order is the
    // same as on every other system.
    for (const ListItem& item : contents.items)
        ::SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(item.shown.c_str())));
    if (selected >= 0)
        ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

std::u16string Utf16Of(const std::wstring& text) { return std::u16string(AsUtf16(text)); }

} // namespace

Control::operator bool() const { return Item(m_dialog, m_id) != nullptr; }

std::string Control::GetText() const
{
    HWND hwnd = Item(m_dialog, m_id);
    return hwnd ? Narrow(WindowText(hwnd)) : std::string();
}

void Control::SetText(const std::string& text) const { SetWindowTextWhereDiffers(Item(m_dialog, m_id), Widen(text)); }

void Control::SetAnsiText(const std::string& bytes, CodePage codePage) const
{
    SetWindowTextWhereDiffers(Item(m_dialog, m_id), DecodeAnsi(bytes, codePage));
}

void Control::Enable(bool enable) const
{
    if (HWND hwnd = Item(m_dialog, m_id))
        ::EnableWindow(hwnd, enable ? TRUE : FALSE);
}

bool Control::IsEnabled() const
{
    HWND hwnd = Item(m_dialog, m_id);
    return hwnd && ::IsWindowEnabled(hwnd);
}

void Control::Show(bool show) const
{
    if (HWND hwnd = Item(m_dialog, m_id))
        ::ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
}

bool Control::IsVisible() const
{
    HWND hwnd = Item(m_dialog, m_id);
    // Reads the control's own style bit: a control that is shown counts as visible even while the
    // dialog around it is hidden, which IsWindowVisible would deny.
    return hwnd && (::GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE);
}

void Control::SetFocus() const
{
    // Asking the dialog to move the focus, instead of calling the system's SetFocus, keeps its
    // default button right and selects an edit box's text. TRUE says that the first parameter is a
    // handle.
    if (HWND hwnd = Item(m_dialog, m_id))
        ::SendMessageW(WindowOf(m_dialog), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hwnd), TRUE);
}

void Control::MakeDefault() const
{
    if (Item(m_dialog, m_id))
        ::SendMessageW(WindowOf(m_dialog), DM_SETDEFID, static_cast<WPARAM>(m_id), 0);
}

void Control::SetWidth(int width) const
{
    HWND hwnd = Item(m_dialog, m_id);
    if (!hwnd)
        return;
    // The width comes in dialog units, which depend on the dialog's font: where 4 horizontal units
    // are 8 pixels, a width of 50 becomes 100 pixels.
    RECT units{0, 0, width, 0};
    ::MapDialogRect(WindowOf(m_dialog), &units);
    // In screen coordinates, but only the difference of top and bottom is used, to keep the
    // height.
    RECT now{};
    ::GetWindowRect(hwnd, &now);
    ::SetWindowPos(hwnd, nullptr, 0, 0, units.right, now.bottom - now.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::SetToolTip(const std::string& text) const
{
    if (HWND hwnd = Item(m_dialog, m_id))
        m_dialog->NativeWindow()->SetToolTip(hwnd, Widen(text));
}

void ListBox::ResetContent() const
{
    HWND list = Item(m_dialog, m_id);
    if (!list)
        return;
    // Items and rows are emptied together, since row i of the box must stay item i here. The
    // list's code page is kept.
    m_dialog->NativeWindow()->List(m_id).items.clear();
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
}

namespace {

// Puts one item at its sorted place in both the stored items and the box, and returns that index,
// or -1 without a control. Adding "b" to "b", "b", "d" gives index 2.
int Insert(const TemplateDialog* dialog, int id, ListItem item)
{
    HWND list = Item(dialog, id);
    if (!list)
        return -1;
    std::vector<ListItem>& items = dialog->NativeWindow()->List(id).items;
    // After every item that does not sort below it, so equal texts keep arrival order.
    const auto at = std::upper_bound(items.begin(), items.end(), item, SortsBefore);
    const int index = static_cast<int>(at - items.begin());
    // Copied first, because the item is moved from before the box is given its text.
    const std::u16string shown = item.shown;
    items.insert(at, std::move(item));
    ::SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(shown.c_str())));
    return index;
}

} // namespace

int ListBox::AddString(const std::string& bytes) const
{
    // Checked before List is called, which would make an entry for whatever id it is given.
    if (!*this)
        return -1;
    const CodePage codePage = m_dialog->NativeWindow()->List(m_id).codePage;
    return Insert(m_dialog, m_id, {bytes, Utf16Of(DecodeAnsi(bytes, codePage)), true});
}

int ListBox::AddString(const std::string& bytes, const std::string& shown) const
{
    // Marked as not decoded, so SetCodePage leaves this text as it is, though the item is still
    // sorted among the others.
    return Insert(m_dialog, m_id, {bytes, Utf16Of(Widen(shown)), false});
}

// Sorts the new items by themselves, merges them into the sorted ones and fills the box once,
// which spares a search, a shift and a message for each item. No row is selected afterwards.
void ListBox::AddStrings(const std::vector<std::string_view>& bytes) const
{
    HWND list = Item(m_dialog, m_id);
    if (!list)
        return;
    ListContents& contents = m_dialog->NativeWindow()->List(m_id);
    std::vector<ListItem> added;
    added.reserve(bytes.size());
    for (std::string_view b : bytes)
        added.push_back({std::string(b), Utf16Of(DecodeAnsi(b, contents.codePage)), true});
    std::stable_sort(added.begin(), added.end(), SortsBefore);
    std::vector<ListItem> merged;
    merged.reserve(contents.items.size() + added.size());
    // Equal texts: those already there first, then the new ones in their order.
    std::merge(std::make_move_iterator(contents.items.begin()), std::make_move_iterator(contents.items.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
               std::back_inserter(merged), SortsBefore);
    contents.items = std::move(merged);
    Refill(list, contents, -1);
}

void ListBox::SetCodePage(CodePage codePage) const
{
    HWND list = Item(m_dialog, m_id);
    if (!list)
        return;
    ListContents& contents = m_dialog->NativeWindow()->List(m_id);
    if (contents.codePage == codePage)
        return;
    contents.codePage = codePage;
    // Read before Refill, which empties the box and loses the selection.
    const int selected = GetCurSel();
    // Old positions are sorted in place of the items, so that the selected item can be found
    // again. With order 2, 0, 1 and row 0 selected, the new selection is row 1; with none
    // selected, -1 matches no position.
    std::vector<std::size_t> order(contents.items.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        ListItem& item = contents.items[i];
        if (item.decoded)
            item.shown = Utf16Of(DecodeAnsi(item.bytes, codePage));
    }
    // Anew in the order shown so far, so that equal texts keep their order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return SortsBefore(contents.items[a], contents.items[b]); });
    std::vector<ListItem> sorted;
    sorted.reserve(order.size());
    int newSelected = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (static_cast<int>(order[i]) == selected)
            newSelected = static_cast<int>(i);
        sorted.push_back(std::move(contents.items[order[i]]));
    }
    contents.items = std::move(sorted);
    Refill(list, contents, newSelected);
}

int ListBox::GetCount() const
{
    HWND list = Item(m_dialog, m_id);
    return list ? static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)) : 0;
}

int ListBox::GetCurSel() const
{
    HWND list = Item(m_dialog, m_id);
    const LRESULT selected = list ? ::SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

void ListBox::SetCurSel(int index) const
{
    if (HWND list = Item(m_dialog, m_id))
        ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Answers from the stored items, with the bytes as they were added whatever the box shows. An
// index outside the list gives empty text.
std::string ListBox::GetText(int index) const
{
    if (!*this)
        return {};
    const std::vector<ListItem>& items = m_dialog->NativeWindow()->List(m_id).items;
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)].bytes
                                                                  : std::string();
}

// Asks the box itself for the row's text and returns it as UTF-8; the system reports a bad index
// as LB_ERR.
std::string ListBox::GetShownText(int index) const
{
    HWND list = Item(m_dialog, m_id);
    if (!list)
        return {};
    const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR)
        return {};
    // One character more than the length, for the NUL that LB_GETTEXT writes.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()))));
    return Narrow(text);
}

void ProgressBar::SetRange(int lower, int upper) const
{
    // The 32-bit message takes both limits whole, where PBM_SETRANGE packs them into 16 bits each.
    if (HWND bar = Item(m_dialog, m_id))
        ::SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}

void ProgressBar::SetPos(int position) const
{
    // The bar holds a position outside its range at the nearest limit: with a range of 0 to 100,
    // setting 150 makes GetPos return 100.
    if (HWND bar = Item(m_dialog, m_id))
        ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

int ProgressBar::GetPos() const
{
    HWND bar = Item(m_dialog, m_id);
    return bar ? static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0)) : 0;
}

} // namespace quenbrook
