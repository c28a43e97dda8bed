#include "platform/Utf8Path.h"

namespace quenbrook {

std::filesystem::path PathFromUtf8(std::string_view utf8)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
#else
    return std::filesystem::path(std::string(utf8));
#endif
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

std::string JoinPath(const std::string& folder, std::string_view name)
{
    std::string path = folder;
#ifdef _WIN32
    if (!path.empty() && path.back() != '/' && path.back() != '\\' && path.back() != ':')
        path += '\\';
#else
    if (!path.empty() && path.back() != '/')
        path += '/';
#endif
    path += name;
    return path;
}

std::string PathBeside(const std::string& path, std::string_view name)
{
#ifndef _WIN32
    // Each file read asks for a name beside it: without a repeated separator
    // or one at the end, the folder is all up to the last separator, and
    // making paths of the parts took longer than the question to the system.
    if (!path.ends_with('/') && path.find("//") == std::string::npos) {
        const std::size_t last = path.rfind('/');
        std::string beside = last == std::string::npos ? std::string() : path.substr(0, last + 1);
        beside += name;
        return beside;
    }
#endif
    return Utf8FromPath(PathFromUtf8(path).parent_path() / PathFromUtf8(name));
}

} // namespace quenbrook
