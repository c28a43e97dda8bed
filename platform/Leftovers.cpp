#include "platform/Leftovers.h"

#include "platform/ContainingFolder.h"
#include "platform/FileHandle.h"
#include "platform/FolderNames.h"
#include "platform/LeftoverNames.h"
#include "platform/Utf8Path.h"

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenbrook {

namespace fs = std::filesystem;

namespace {

int Fd(const FileHandle& file)
{
    return static_cast<int>(file.native());
}

} // namespace

bool NewFileNameFits(const std::string& target)
{
    long max = ::pathconf(FolderOf(target).c_str(), _PC_NAME_MAX);
    if (max <= 0)
        max = NAME_MAX;
    return fs::path(NewFileTemplate(target)).filename().string().size() <= static_cast<std::size_t>(max);
}

void RemoveLeftovers(const std::string& target, std::span<const std::uint8_t> firstBytes)
{
    const std::string prefix = LeftoverPrefix(target);
    const std::string folder = FolderOf(target);
    // The master's folder is often the game's plugin folder, of a thousand files.
    ForEachName(folder, [&](std::string_view name) {
        if (!IsLeftoverName(name, prefix))
            return;
        const std::string path = JoinPath(folder, name);
        FileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
        struct stat held {}, named {};
        if (!fd || ::fstat(Fd(fd), &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid() ||
            ::flock(Fd(fd), LOCK_EX | LOCK_NB) != 0 ||
            !StartsAs(fd, firstBytes, static_cast<std::uint64_t>(held.st_size)))
            return;
        // Still the file examined, not one put at its name meanwhile.
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
    });
}

} // namespace quenbrook
