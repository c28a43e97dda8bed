#include "platform/FileError.h"

#include "platform/Utf8Path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quenbrook {

namespace {

std::string Describe(FileError::Cause cause, const std::string& path, const std::string& detail)
{
    using C = FileError::Cause;
    switch (cause) {
    case C::NotFound: return path + " was not found.";
    case C::DiskFull: return "Disk full while accessing " + path + ".";
    case C::AccessDenied: return "Access to " + path + " was denied.";
    case C::IsDirectory: return path + " is a folder, not a file.";
    case C::NotRegularFile: return path + " is not a regular file.";
    case C::SharingViolation: return "A sharing violation occurred while accessing " + path + ".";
    case C::Changed: return path + " changed while it was being read.";
    case C::ChangedSinceRead:
        return path + " was changed by another program since it was read; choose it again to merge into it.";
    case C::HardwareIo: return "A hardware I/O error was reported while accessing " + path + ".";
    case C::CannotStore: return path + " cannot be written: " + detail + ".";
    case C::WriteInterrupted:
        return path + " was left half-written when a write of it stopped; its previous content is kept in " +
               detail + ".";
    case C::Other: break;
    }
    return "An error occurred while accessing " + path + ": " + detail + ".";
}

} // namespace

FileError::FileError(Cause cause, std::string path, std::string detail)
    : FileError(cause, path, detail, Describe(cause, path, detail))
{
}

FileError::FileError(Cause cause, std::string path, std::string detail, const std::string& text)
    : std::runtime_error(text), m_cause(cause), m_path(std::move(path)), m_detail(std::move(detail))
{
}

FileError FileError::Noting(const std::string& sentence) const
{
    return FileError(m_cause, m_path, m_detail, std::string(what()) + " " + sentence);
}

FileError FileError::FromErrno(int error, const std::string& path)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileError(Cause::NotFound, path);
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        return FileError(Cause::DiskFull, path);
    case EACCES:
    case EPERM:
    case EROFS:
        return FileError(Cause::AccessDenied, path);
    case EISDIR:
        return FileError(Cause::IsDirectory, path);
    case EWOULDBLOCK:
        return FileError(Cause::SharingViolation, path);
    case EIO:
        return FileError(Cause::HardwareIo, path);
    default:
        return FileError(Cause::Other, path, std::strerror(error));
    }
}

#ifndef _WIN32
std::string FullPath(const std::string& path)
{
    // Every file a load order reads comes here: one that is absolute already,
    // with no "." part and no repeated separator, is its own full path, which
    // the walk below would rebuild byte for byte.
    if (path.starts_with('/') && path.find("//") == std::string::npos && path.find("/./") == std::string::npos &&
        !path.ends_with("/."))
        return path;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(PathFromUtf8(path), ec);
    if (ec)
        return path;
    // Only "." and repeated separators go; they never change which file is meant.
    std::filesystem::path out;
    for (const auto& part : full)
        if (part != ".")
            out /= part;
    return Utf8FromPath(out);
}
#endif

} // namespace quenbrook
