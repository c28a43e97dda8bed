#include "tests/win32/Outside.h"

#include "ui/win32/WideText.h"

namespace quenbrook::testing::outside {

using win32::Narrow;
using win32::Widen;

namespace {

// A message to another process's window, given up when that program hangs.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, kPatience, &result))
        return 0;
    return static_cast<LRESULT>(result);
}

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    return name;
}

struct Search
{
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND hwnd, LPARAM param)
{
    auto& search = *reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search.pid && ::IsWindowVisible(hwnd) && ClassOf(hwnd) == L"#32770")
        search.found.push_back(hwnd);
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

// The pixels of a rectangle of the screen.
std::vector<COLORREF> Pixels(HDC from, int x, int y, int width, int height)
{
    std::vector<COLORREF> pixels;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(::GetPixel(from, x + column, y + row));
    return pixels;
}

// Which of the system's icons an icon static shows. Each process has handles
// of its own to the same icons, so the picture on the screen is compared with
// each icon drawn here on the same background.
LPCWSTR IconShown(HWND icon)
{
    RECT at{};
    ::GetWindowRect(icon, &at);
    const int width = at.right - at.left, height = at.bottom - at.top;
    HDC screen = ::GetDC(nullptr);
    const std::vector<COLORREF> shown = Pixels(screen, at.left, at.top, width, height);
    HDC drawn = ::CreateCompatibleDC(screen);
    HBITMAP canvas = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ before = ::SelectObject(drawn, canvas);
    LPCWSTR found = nullptr;
    for (LPCWSTR known : {IDI_ASTERISK, IDI_HAND, IDI_EXCLAMATION}) {
        HBRUSH background = ::CreateSolidBrush(shown.front());
        const RECT all{0, 0, width, height};
        ::FillRect(drawn, &all, background);
        ::DeleteObject(background);
        ::DrawIconEx(drawn, 0, 0, ::LoadIconW(nullptr, known), width, height, 0, nullptr, DI_NORMAL);
        if (Pixels(drawn, 0, 0, width, height) == shown)
            found = known;
    }
    ::SelectObject(drawn, before);
    ::DeleteObject(canvas);
    ::DeleteDC(drawn);
    ::ReleaseDC(nullptr, screen);
    return found;
}

} // namespace

std::vector<HWND> DialogsOf(DWORD pid)
{
    // EnumWindows goes from the top of the order down.
    Search search{pid, {}};
    ::EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool AwaitThat(const std::function<bool()>& predicate, int patience)
{
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(patience);
    while (!predicate()) {
        if (::GetTickCount64() > end)
            return false;
        ::Sleep(20);
    }
    return true;
}

HWND AwaitDialog(DWORD pid, const std::string& caption, HWND other, int patience)
{
    HWND found = nullptr;
    AwaitThat([&] {
        for (HWND hwnd : DialogsOf(pid))
            if (hwnd != other && ::IsWindowEnabled(hwnd) && (caption.empty() || Caption(hwnd) == caption)) {
                found = hwnd;
                return true;
            }
        return false;
    }, patience);
    return found;
}

bool AwaitGone(HWND hwnd)
{
    return AwaitThat([hwnd] { return !::IsWindow(hwnd) || !::IsWindowVisible(hwnd); });
}

bool Press(HWND dialog, int id)
{
    HWND button = ::GetDlgItem(dialog, id);
    return button && ::PostMessageW(button, BM_CLICK, 0, 0);
}

void DoubleClick(HWND list, int index)
{
    Send(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    const auto height = static_cast<int>(Send(list, LB_GETITEMHEIGHT, 0, 0));
    const auto top = static_cast<int>(Send(list, LB_GETTOPINDEX, 0, 0));
    const LPARAM at = MAKELPARAM(4, (index - top) * height + height / 2);
    ::PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::PostMessageW(list, WM_LBUTTONUP, 0, at);
}

std::string Text(HWND hwnd)
{
    const auto length = static_cast<std::size_t>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
    return Narrow(text);
}

std::string Caption(HWND hwnd)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void Type(HWND edit, const std::string& text)
{
    const std::wstring wide = Widen(text);
    Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

std::vector<std::string> Items(HWND list)
{
    std::vector<std::string> items;
    const auto count = static_cast<int>(Send(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto length = Send(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring item(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
        const auto got = Send(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
        items.push_back(Narrow(item));
    }
    return items;
}

SeenBox ReadBox(HWND box)
{
    SeenBox seen;
    seen.hwnd = box;
    seen.owner = ::GetWindow(box, GW_OWNER);
    seen.caption = Caption(box);
    std::vector<HWND> children;
    ::EnumChildWindows(box, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        const std::wstring cls = ClassOf(child);
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        if (_wcsicmp(cls.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
            // Once it is drawn.
            AwaitThat([&] { return (seen.icon = IconShown(child)) != nullptr; }, kPaintPatience);
        } else if (_wcsicmp(cls.c_str(), L"Static") == 0) {
            if (const std::string text = Text(child); !text.empty())
                seen.text = text;
        } else if (_wcsicmp(cls.c_str(), L"Button") == 0 && ::IsWindowVisible(child)) {
            seen.buttons.push_back(::GetDlgCtrlID(child));
        }
    }
    return seen;
}

} // namespace quenbrook::testing::outside
