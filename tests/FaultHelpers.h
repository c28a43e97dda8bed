#pragma once

// Small pieces the fault tests share: what a folder holds, and a lock that
// stands for another process of this program.

#include "platform/FileHandle.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/file.h>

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
