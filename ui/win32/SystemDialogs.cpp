// The system's message boxes and common file dialogs.

#include "ui/SystemDialogs.h"

#include "ui/win32/DialogWindow.h"
#include "ui/win32/FolderChoice.h"
#include "ui/win32/WideText.h"

#include <commdlg.h>

#include <stdexcept>

namespace quenbrook {

using namespace win32;

namespace {

UINT IconStyle(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return MB_ICONINFORMATION;
    case MessageIcon::Stop: return MB_ICONSTOP;
    case MessageIcon::Exclamation: return MB_ICONEXCLAMATION;
    }
    return 0;
}

// "description|pattern|...||" as the system wants it: NUL between the fields,
// two at the end.
std::wstring SystemFilter(const std::string& filter)
{
    std::wstring fields = Widen(filter);
    if (fields.empty())
        return {};
    for (wchar_t& c : fields)
        if (c == L'|')
            c = L'\0';
    fields.push_back(L'\0');
    return fields;
}

// As long as the system's dialog takes; MAX_PATH does not bound a path.
constexpr std::size_t kPathCapacity = 32768;

} // namespace

MessageAnswer ShowMessage(const TemplateDialog* owner, const std::string& text, MessageIcon icon,
                          MessageButtons buttons)
{
    HWND parent = WindowOf(owner);
    UINT type = IconStyle(icon) | (buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK);
    // With no window of ours above it, it still keeps every window of the program waiting.
    if (!parent)
        type |= MB_TASKMODAL;
    const int answer = ::MessageBoxW(parent, Widen(text).c_str(), Widen(kApplicationName).c_str(), type);
    switch (answer) {
    case IDYES: return MessageAnswer::Yes;
    case IDNO: return MessageAnswer::No;
    default: return MessageAnswer::Ok;
    }
}

bool FolderChoiceShowsFiles() { return false; }

std::optional<ChosenFile> ChooseFile(const TemplateDialog* owner, const FileChoice& choice, const std::string& folder)
{
    if (choice.acceptFolders && choice.kind == FileChoice::Kind::Open)
        return ChooseFolder(WindowOf(owner), choice.pathMustExist, folder);
    std::wstring path(kPathCapacity, L'\0');
    const std::wstring filter = SystemFilter(choice.filter);
    const std::wstring extension = Widen(choice.defaultExtension);
    const std::wstring initialFolder = Widen(folder);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = WindowOf(owner);
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = filter.empty() ? 0 : 1;
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    ofn.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    ofn.Flags = OFN_EXPLORER;
    if (choice.pathMustExist)
        ofn.Flags |= OFN_PATHMUSTEXIST;
    if (choice.hideReadOnly)
        ofn.Flags |= OFN_HIDEREADONLY;
    if (choice.overwritePrompt)
        ofn.Flags |= OFN_OVERWRITEPROMPT;
    const bool chosen =
        choice.kind == FileChoice::Kind::Save ? ::GetSaveFileNameW(&ofn) != FALSE : ::GetOpenFileNameW(&ofn) != FALSE;
    if (!chosen) {
        // Cancelled, or the dialog could not be shown at all: only the second is an error.
        if (const DWORD error = ::CommDlgExtendedError())
            throw std::runtime_error("cannot show the file dialog (error " + std::to_string(error) + ")");
        return std::nullopt;
    }
    path.resize(std::char_traits<wchar_t>::length(path.c_str()));
    const std::size_t nameAt = ofn.nFileOffset <= path.size() ? ofn.nFileOffset : 0;
    // Wine's open dialog leaves a new name without the default extension
    // that Windows' gives it; a file that exists is taken as it is named.
    if (!extension.empty() && path.find(L'.', nameAt) == std::wstring::npos &&
        ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        path += L"." + extension;
    return ChosenFile{Narrow(std::wstring_view(path).substr(nameAt)), Narrow(path)};
}

} // namespace quenbrook
