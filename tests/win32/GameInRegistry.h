#pragma once

#include "ui/win32/WideText.h"

#include <windows.h>

#include <cwchar>
#include <stdexcept>
#include <string>

namespace quenbrook::testing {

// The game's install path in the registry, as its installer writes it, for
// one test; what was there before is put back afterwards.
class GameInRegistry
{
public:
    explicit GameInRegistry(const std::string& folder)
    {
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                              &m_key, &m_made) != ERROR_SUCCESS)
            throw std::runtime_error("cannot open the game's registry key");
        DWORD size = 0;
        if (::RegQueryValueExW(m_key, kValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            m_before.resize(size / sizeof(wchar_t));
            ::RegQueryValueExW(m_key, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(m_before.data()), &size);
            m_had = true;
        }
        Set(win32::Widen(folder));
    }
    ~GameInRegistry()
    {
        if (m_had)
            Set(m_before);
        else
            ::RegDeleteValueW(m_key, kValue);
        ::RegCloseKey(m_key);
        if (m_made == REG_CREATED_NEW_KEY)
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey);
    }
    GameInRegistry(const GameInRegistry&) = delete;
    GameInRegistry& operator=(const GameInRegistry&) = delete;

private:
    static constexpr const wchar_t* kKey = L"Software\\Bethesda Softworks\\Morrowind";
    static constexpr const wchar_t* kValue = L"Installed Path";

    void Set(const std::wstring& text) const
    {
        ::RegSetValueExW(m_key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((std::wcslen(text.c_str()) + 1) * sizeof(wchar_t)));
    }

    HKEY m_key = nullptr;
    DWORD m_made = 0;
    bool m_had = false;
    std::wstring m_before;
};

} // namespace quenbrook::testing
