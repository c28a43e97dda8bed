// A folder chosen with the common item dialog: the open dialog of old cannot
// pick a folder.

#include "ui/win32/FolderChoice.h"

#include "ui/win32/WideText.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace quenbrook::win32 {

namespace {

[[noreturn]] void Fail(const char* what, HRESULT result)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    throw std::runtime_error(std::string("cannot show the folder dialog: ") + what + " failed (" + code + ")");
}

// COM on this thread for as long as the dialog runs; a thread that has it
// already keeps it as it was.
class ComOnThisThread
{
public:
    ComOnThisThread() : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))
    {
        if (FAILED(m_result) && m_result != RPC_E_CHANGED_MODE)
            Fail("CoInitializeEx", m_result);
    }
    ~ComOnThisThread()
    {
        if (SUCCEEDED(m_result))
            ::CoUninitialize();
    }
    ComOnThisThread(const ComOnThisThread&) = delete;
    ComOnThisThread& operator=(const ComOnThisThread&) = delete;

private:
    HRESULT m_result;
};

// Releases a COM interface at the end of its scope.
template <class Interface>
class Held
{
public:
    Held() = default;
    ~Held()
    {
        if (m_p)
            m_p->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Interface** Out() { return &m_p; }
    Interface* operator->() const { return m_p; }

private:
    Interface* m_p = nullptr;
};

} // namespace

std::optional<ChosenFile> ChooseFolder(HWND owner, bool pathMustExist, const std::string& folder)
{
    const ComOnThisThread com;
    Held<IFileOpenDialog> dialog;
    HRESULT result = ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                        reinterpret_cast<void**>(dialog.Out()));
    if (FAILED(result))
        Fail("CoCreateInstance", result);
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
    if (pathMustExist)
        options |= FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST;
    dialog->SetOptions(options);
    if (!folder.empty()) {
        // A folder that is gone leaves the system's choice.
        Held<IShellItem> start;
        if (SUCCEEDED(::SHCreateItemFromParsingName(Widen(folder).c_str(), nullptr, IID_IShellItem,
                                                    reinterpret_cast<void**>(start.Out()))))
            dialog->SetFolder(start.operator->());
    }
    result = dialog->Show(owner);
    if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return std::nullopt;
    if (FAILED(result))
        Fail("Show", result);
    Held<IShellItem> item;
    result = dialog->GetResult(item.Out());
    if (FAILED(result))
        Fail("GetResult", result);
    wchar_t* chosen = nullptr;
    result = item->GetDisplayName(SIGDN_FILESYSPATH, &chosen);
    if (FAILED(result))
        Fail("GetDisplayName", result);
    std::wstring path(chosen);
    ::CoTaskMemFree(chosen);
    // "C:\Games\Morrowind" names "Morrowind"; a drive's root names itself.
    std::wstring_view name(path);
    while (name.size() > 1 && name.back() == L'\\')
        name.remove_suffix(1);
    if (const std::size_t slash = name.find_last_of(L'\\'); slash != std::wstring_view::npos && slash + 1 < name.size())
        name.remove_prefix(slash + 1);
    return ChosenFile{Narrow(name), Narrow(path)};
}

} // namespace quenbrook::win32
