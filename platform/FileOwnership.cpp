#include "FileOwnership.h"

#include <unistd.h>

void CopyOwnerAndGroup(int fd, const struct stat& old)
{
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid())
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0)
        return;
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Not a member of that group either: the file keeps the user's own.
    }
}
