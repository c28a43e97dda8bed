#pragma once

#include "platform/Utf8Path.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// A fresh folder for one test, removed with everything in it afterwards. Paths
// are UTF-8, their parts joined by the system's separator, so that they read
// as the program's messages name them.
class TempDir
{
public:
    TempDir()
    {
        namespace fs = std::filesystem;
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const fs::path candidate = fs::temp_directory_path() / ("quenbrook-test-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec))
                m_path = quenbrook::Utf8FromPath(candidate);
        }
        if (m_path.empty())
            throw std::runtime_error("cannot make a temporary folder");
    }
    ~TempDir()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path root = quenbrook::PathFromUtf8(m_path);
        // Folders a test made read-only must be opened again to be removed, and
        // on Windows read-only files too.
        for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (!it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string Path(const std::string& name) const
    {
        return quenbrook::Utf8FromPath((quenbrook::PathFromUtf8(m_path) / quenbrook::PathFromUtf8(name)).make_preferred());
    }

    template <typename Bytes>
    std::string Write(const std::string& name, const Bytes& bytes) const
    {
        std::string path = Path(name);
        const std::filesystem::path native = quenbrook::PathFromUtf8(path);
        std::filesystem::create_directories(native.parent_path());
        std::ofstream out(native, std::ios::binary);
        out.write(reinterpret_cast<const char*>(std::data(bytes)), static_cast<std::streamsize>(std::size(bytes)));
        return path;
    }
    std::string Write(const std::string& name, const char* text) const { return Write(name, std::string(text)); }

private:
    std::string m_path;
};

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(quenbrook::PathFromUtf8(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string FileText(const std::string& path)
{
    auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Every path below `root` with its kind and content (a link's target for a
// link), named with "/" whatever the system.
inline std::map<std::string, std::string> FolderTree(const std::string& root)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    const fs::path base = quenbrook::PathFromUtf8(root);
    auto generic = [](const fs::path& path) {
        const std::u8string text = path.generic_u8string();
        return std::string(text.begin(), text.end());
    };
    for (const auto& e : fs::recursive_directory_iterator(base)) {
        const std::string name = generic(fs::relative(e.path(), base));
        if (e.is_symlink())
            tree[name] = "link to " + generic(fs::read_symlink(e.path()));
        else if (e.is_regular_file())
            tree[name] = "file " + FileText(quenbrook::Utf8FromPath(e.path()));
        else
            tree[name] = "folder";
    }
    return tree;
}
