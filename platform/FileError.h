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
        WriteInterrupted,  // a write in place stopped half-way; the old bytes are in a copy
        Other,
    };

    // `detail` completes the text for causes that need it (the system's own
    // message for Other, the reason for CannotStore, the copy's path for
    // WriteInterrupted).
    FileError(Cause cause, std::string path, std::string detail = {});

    // From an errno value of a failed system call on `path`.
    static FileError FromErrno(int error, const std::string& path);
#ifdef _WIN32
    // From a GetLastError() code of a failed system call on `path`.
    static FileError FromWindowsError(unsigned long error, const std::string& path);
#endif

    // The same error with one more sentence after its text.
    FileError Noting(const std::string& sentence) const;

    Cause cause() const { return m_cause; }
    const std::string& path() const { return m_path; }

private:
    FileError(Cause cause, std::string path, std::string detail, const std::string& text);

    Cause m_cause;
    std::string m_path;
    std::string m_detail;
};

// `path` made absolute against the current folder, without resolving links, so
// that messages name the file the user chose as the system looks it up: on
// POSIX systems ".." is not folded ("link/../x.esp" is beside the link's
// target, not beside the link); Windows folds it itself.
std::string FullPath(const std::string& path);

} // namespace quenbrook
