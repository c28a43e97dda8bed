#include "platform/FileIdentity.h"

#include "platform/FileHandle.h"

#include <sys/stat.h>

namespace quenbrook {

FileIdentity CurrentIdentity(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return IdentityOfStat(st);
}

FileIdentity IdentityOf(const FileHandle& file)
{
    struct stat st {};
    if (::fstat(static_cast<int>(file.native()), &st) != 0)
        return {};
    return IdentityOfStat(st);
}

} // namespace quenbrook
