#ifdef _WIN32

#include "platform/Leftovers.h"

#include "platform/ContainingFolder.h"
#include "platform/FileHandle.h"
#include "platform/LeftoverNames.h"
#include "platform/Utf8Path.h"
#include "platform/WindowsFile.h"
#include "platform/WindowsText.h"

#include <filesystem>

namespace quenbrook {

namespace fs = std::filesystem;

namespace {

// The longest name a folder of NTFS, FAT or Wine's drives holds, in UTF-16 units.
constexpr std::size_t kNameMax = 255;

} // namespace

bool NewFileNameFits(const std::string& target)
{
    return WideFromUtf8(Utf8FromPath(PathFromUtf8(NewFileTemplate(target)).filename())).size() <= kNameMax;
}

void RemoveLeftovers(const std::string& target, std::span<const std::uint8_t> firstBytes)
{
    const std::string prefix = LeftoverPrefix(target);
    std::error_code ec;
    for (auto it = fs::directory_iterator(PathFromUtf8(FolderOf(target)), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!IsLeftoverName(Utf8FromPath(it->path().filename()), prefix))
            continue;
        // A live writer shares its new file with no reader, and keeps it locked.
        FileHandle file = OpenFile(Utf8FromPath(it->path()), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
        BY_HANDLE_FILE_INFORMATION held{};
        if (!file || GetFileType(Win(file)) != FILE_TYPE_DISK || !FileInformation(file, held) ||
            (held.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            !TryLock(file, LockMode::Exclusive) ||
            !StartsAs(file, firstBytes, (static_cast<std::uint64_t>(held.nFileSizeHigh) << 32) | held.nFileSizeLow))
            continue;
        // Removed through the handle: the file examined, not one put at its name meanwhile.
        DeleteOpenFile(file);
    }
}

} // namespace quenbrook

#endif
