#pragma once

#include <cstdint>
#include <string>

namespace quenbrook {

class FileHandle;

// Which version of a file a path holds: the file itself (its volume and its
// number there, which every replacing rename changes), its size and its
// last-write time, in the system's own units. Two are equal when they describe
// the same file with the same content as far as the system tells.
class FileIdentity
{
public:
    // No file.
    FileIdentity() = default;
    FileIdentity(std::uint64_t volume, std::uint64_t file, std::uint64_t size, std::int64_t modified)
        : m_exists(true), m_volume(volume), m_file(file), m_size(size), m_modified(modified)
    {
    }

    bool exists() const { return m_exists; }
    std::uint64_t size() const { return m_size; }
    // Whether both are the same file, whatever its content.
    bool SameFile(const FileIdentity& other) const
    {
        return m_exists && other.m_exists && m_volume == other.m_volume && m_file == other.m_file;
    }

    bool operator==(const FileIdentity&) const = default;

private:
    bool m_exists = false;
    std::uint64_t m_volume = 0;
    std::uint64_t m_file = 0;
    std::uint64_t m_size = 0;
    std::int64_t m_modified = 0;
};

// What a POSIX stat record says of its file.
template <typename Stat>
FileIdentity IdentityOfStat(const Stat& st)
{
    return FileIdentity(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint64_t>(st.st_size),
                        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
}

// The file at `path` now, links followed; no file when there is none.
FileIdentity CurrentIdentity(const std::string& path);

// The open file now; no file when the system cannot tell.
FileIdentity IdentityOf(const FileHandle& file);

} // namespace quenbrook
