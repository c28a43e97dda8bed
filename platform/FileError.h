#pragma once

#include <stdexcept>
#include <string>

namespace quenbrook {

// A failed file operation: its cause and the full path of the file concerned.
// what() is the text shown to the user.
class FileError : public std::runtime_error
{
public:
    enum class Cause {
        NotFound,
        DiskFull,
        AccessDenied,
        IsDirectory,
        NotRegularFile,
        SharingViolation,
        Changed,
        ChangedSinceRead,  // replaced or written by another program since this one read it
        HardwareIo,
        CannotStore,  // the content cannot be written in the file's format
        Other,
    };

    // `detail` completes the text for causes that need it (the system's own
    // message for Other, the reason for CannotStore).
    FileError(Cause cause, std::string path, std::string detail = {});

    // From an errno value of a failed system call on `path`.
    static FileError FromErrno(int error, const std::string& path);

    Cause cause() const { return m_cause; }
    const std::string& path() const { return m_path; }

private:
    Cause m_cause;
    std::string m_path;
};

// `path` made absolute against the current folder, without resolving links,
// so that messages name the file the user chose.
std::string FullPath(const std::string& path);

} // namespace quenbrook
