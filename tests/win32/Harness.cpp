#include "tests/win32/Harness.h"

#include "ui/win32/WideText.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

namespace quenbrook::testing {

using win32::Narrow;

void Pump(int ms)
{
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(ms);
    MSG msg;
    while (::GetTickCount64() < end) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(5);
    }
}

void DrawFramesInWine()
{
    HKEY key;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return;
    ::RegSetValueExW(key, L"Decorated", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), sizeof(L"N"));
    ::RegCloseKey(key);
}

std::string TextOf(HWND hwnd)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

namespace {

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    return name;
}

BOOL CALLBACK Collect(HWND hwnd, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    ::EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&children));
    return children;
}

// The dialogs of this thread that take input now: the innermost modal one.
std::vector<HWND> ActiveDialogs()
{
    std::vector<HWND> all, dialogs;
    ::EnumThreadWindows(::GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(&all));
    for (HWND hwnd : all)
        if (ClassOf(hwnd) == L"#32770" && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd))
            dialogs.push_back(hwnd);
    return dialogs;
}

struct Script
{
    std::vector<Step> steps;
    std::size_t next = 0;
    std::set<HWND> before;
    // When each window was first seen: a step gets it once it has settled
    // (shown, activated, focused).
    std::vector<std::pair<HWND, ULONGLONG>> appeared;
    std::vector<std::pair<HWND, ULONGLONG>> answered;
    std::string problems;
};

Script* g_script = nullptr;

// A step that leaves its window open for this long has failed.
constexpr ULONGLONG kCloseWithin = 5000;
constexpr ULONGLONG kSettle = 150;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    Script& script = *g_script;
    for (auto& [hwnd, since] : script.answered) {
        if (hwnd && ::IsWindow(hwnd) && ::IsWindowVisible(hwnd) && ::GetTickCount64() - since > kCloseWithin) {
            script.problems += "\"" + TextOf(hwnd) + "\" was left open; ";
            ::EndDialog(hwnd, IDCANCEL);
            hwnd = nullptr;
        }
    }
    if (script.next >= script.steps.size())
        return;
    for (HWND hwnd : ActiveDialogs()) {
        if (script.before.count(hwnd))
            continue;
        bool seen = false;
        for (const auto& answered : script.answered)
            seen = seen || (answered.first == hwnd && ::IsWindow(hwnd));
        if (seen)
            continue;
        const auto first = std::find_if(script.appeared.begin(), script.appeared.end(),
                                        [hwnd](const auto& a) { return a.first == hwnd; });
        if (first == script.appeared.end()) {
            script.appeared.emplace_back(hwnd, ::GetTickCount64());
            continue;
        }
        if (::GetTickCount64() - first->second < kSettle)
            continue;
        script.appeared.erase(first);
        script.answered.emplace_back(hwnd, ::GetTickCount64());
        // The user works in the window in front: without a window manager
        // nothing else activates it, and its focus comes with the activation.
        if (::GetActiveWindow() != hwnd)
            ::SetActiveWindow(hwnd);
        // Taken before the step runs: it may open the next window itself.
        const Step step = script.steps[script.next++];
        step(Read(hwnd));
        return;
    }
}

} // namespace

SeenBox Read(HWND box)
{
    SeenBox seen;
    seen.hwnd = box;
    seen.owner = ::GetWindow(box, GW_OWNER);
    seen.caption = TextOf(box);
    for (HWND child : Children(box)) {
        const std::wstring cls = ClassOf(child);
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        if (_wcsicmp(cls.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
            const auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
            for (LPCWSTR known : {IDI_ASTERISK, IDI_HAND, IDI_EXCLAMATION})
                if (icon && icon == ::LoadIconW(nullptr, known))
                    seen.icon = known;
        } else if (_wcsicmp(cls.c_str(), L"Static") == 0) {
            const std::string text = TextOf(child);
            if (!text.empty())
                seen.text = text;
        } else if (_wcsicmp(cls.c_str(), L"Button") == 0 && ::IsWindowVisible(child)) {
            seen.buttons.push_back(::GetDlgCtrlID(child));
        }
    }
    return seen;
}

std::string RunAnswering(const std::function<void()>& action, std::vector<Step> steps)
{
    Script script;
    script.steps = std::move(steps);
    for (HWND hwnd : ActiveDialogs())
        script.before.insert(hwnd);
    Script* outer = g_script;
    g_script = &script;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 25, OnTimer);
    action();
    ::KillTimer(nullptr, timer);
    g_script = outer;
    if (script.next < script.steps.size())
        script.problems += std::to_string(script.steps.size() - script.next) + " window(s) did not appear; ";
    return script.problems;
}

Step Press(int button, SeenBox* seen)
{
    return [button, seen](const SeenBox& box) {
        if (seen)
            *seen = box;
        if (HWND hwnd = ::GetDlgItem(box.hwnd, button))
            Click(hwnd);
    };
}

void Click(HWND button) { ::SendMessageW(button, BM_CLICK, 0, 0); }

HWND ItemOf(const TemplateDialog& dialog, int id) { return ::GetDlgItem(win32::WindowOf(&dialog), id); }

BaseUnits BaseUnitsOf(HWND dialog)
{
    HDC dc = ::GetDC(dialog);
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ before = ::SelectObject(dc, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    SIZE letters{};
    const wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    ::GetTextExtentPoint32W(dc, alphabet, 52, &letters);
    ::SelectObject(dc, before);
    ::ReleaseDC(dialog, dc);
    return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

bool SaveScreen(HWND window, const std::string& framebuffer, const std::string& base, int wait)
{
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    Pump(wait);
    if (!::CopyFileW(win32::Widen(framebuffer).c_str(), win32::Widen(base + ".xwd").c_str(), FALSE)) {
        std::fprintf(stderr, "cannot copy %s to %s.xwd (error %lu)\n", framebuffer.c_str(), base.c_str(),
                     ::GetLastError());
        return false;
    }
    RECT at{};
    ::GetWindowRect(window, &at);
    std::ofstream(base + ".geometry") << at.right - at.left << "x" << at.bottom - at.top << "+" << at.left << "+"
                                      << at.top << "\n";
    return true;
}

RECT ClientRectOf(HWND control)
{
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

} // namespace quenbrook::testing
