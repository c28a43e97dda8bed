#include "platform/FileOwnership.h"

#include "platform/FileHandle.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quenbrook {

void CopyOwnerAndGroup(const FileHandle& file, const FileHandle& model)
{
    struct stat old {};
    if (::fstat(static_cast<int>(model.native()), &old) != 0)
        return;
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid())
        return;
    const int fd = static_cast<int>(file.native());
    if (::fchown(fd, old.st_uid, old.st_gid) == 0)
        return;
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Not a member of that group either: the file keeps the user's own.
    }
}

} // namespace quenbrook
