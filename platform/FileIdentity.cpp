#include "platform/FileIdentity.h"

#include "platform/FileHandle.h"

#include <sys/stat.h>

namespace quenbrook {

namespace {

FileIdentity IdentityOf(const struct stat& st)
{
    return FileIdentity(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint64_t>(st.st_size),
                        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
}

} // namespace

FileIdentity CurrentIdentity(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return IdentityOf(st);
}

FileIdentity IdentityOf(const FileHandle& file)
{
    struct stat st {};
    if (::fstat(static_cast<int>(file.native()), &st) != 0)
        return {};
    return IdentityOf(st);
}

} // namespace quenbrook
