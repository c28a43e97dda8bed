#pragma once

// Small pieces the fault tests share: what a folder holds, a lock that stands
// for another process of this program, and a writer killed half-way.

#include "platform/FileHandle.h"
#include "platform/FileLock.h"
#include "platform/SaveFile.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The names in a folder, hidden ones included, in order.
inline std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

inline std::string SharingViolationText(const std::string& path)
{
    return "A sharing violation occurred while accessing " + path + ".";
}

// A lock taken through a descriptor of its own: to flock() that is another
// process, whatever this process holds.
class ForeignLock
{
public:
    ForeignLock(const std::string& path, int operation) : m_file(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (!m_file || ::flock(static_cast<int>(m_file.native()), operation | LOCK_NB) != 0)
            throw std::runtime_error("cannot lock " + path);
    }

private:
    quenbrook::FileHandle m_file;
};

// A writer of this program killed before it commits: a child process hands
// `bytes` to a SaveFile of `path`, followed by enough filler that they reach
// the file (the writer gathers what it is given), and is killed there.
inline void KillWriterMidWay(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    int ready[2];
    if (::pipe(ready) != 0)
        throw std::runtime_error("no pipe");
    pid_t writer = ::fork();
    if (writer == 0) {
        quenbrook::FileLock lock(path, quenbrook::FileLock::Missing::Allow);
        quenbrook::SaveFile file(lock);
        file.Write(bytes.data(), bytes.size());
        const std::vector<std::uint8_t> filler(4 << 20, 'f');
        file.Write(filler.data(), filler.size());
        char c = 'x';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char c;
    const bool reached = ::read(ready[0], &c, 1) == 1;
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    if (!reached)
        throw std::runtime_error("the writer of " + path + " failed before it was killed");
}
