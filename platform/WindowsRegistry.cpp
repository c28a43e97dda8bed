#ifdef _WIN32

#include "platform/WindowsRegistry.h"

#include "platform/WindowsFile.h"
#include "platform/WindowsText.h"

#include <algorithm>

namespace quenbrook {

RegistryRead ReadRegistryValue(const std::string& key, const std::string& value, bool wow32)
{
    RegistryRead got;
    HKEY handle = nullptr;
    const REGSAM access = KEY_QUERY_VALUE | (wow32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WideFromUtf8(key).c_str(), 0, access, &handle) != ERROR_SUCCESS)
        return got;
    struct Closer
    {
        HKEY handle;
        ~Closer() { RegCloseKey(handle); }
    } closer{handle};

    got.result = RegistryRead::Result::NoValue;
    const std::wstring name = WideFromUtf8(value);
    std::wstring data;
    DWORD type = 0;
    DWORD size = 0;  // in bytes
    LONG status = RegQueryValueExW(handle, name.c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between the two calls; then its new size is asked again.
    for (int attempt = 0; status == ERROR_SUCCESS && attempt < 4; ++attempt) {
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            got.result = RegistryRead::Result::NotText;
            return got;
        }
        data.assign(size / sizeof(wchar_t) + 1, L'\0');
        DWORD gotSize = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        status = RegQueryValueExW(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                                  &gotSize);
        if (status == ERROR_MORE_DATA) {
            size = gotSize;
            status = ERROR_SUCCESS;
            continue;
        }
        if (status != ERROR_SUCCESS)
            break;
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            got.result = RegistryRead::Result::NotText;
            return got;
        }
        // The stored text need not end in a NUL; it ends at the first one.
        data.resize(std::min<std::size_t>(gotSize / sizeof(wchar_t), data.size()));
        data.resize(std::min(data.find(L'\0'), data.size()));
        got.result = RegistryRead::Result::Text;
        got.text = Utf8FromWide(data);
        return got;
    }
    return got;
}

} // namespace quenbrook

#endif
