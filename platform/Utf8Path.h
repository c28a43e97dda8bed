#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quenbrook {

// Paths travel through the program as UTF-8 text. On Windows a path made from a
// narrow string, and its string(), use the ANSI code page instead, which loses
// every letter outside it: these two go through UTF-8. Elsewhere they keep the
// bytes as they are.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// `folder` and `name` joined by the system's separator (none is added after one).
std::string JoinPath(const std::string& folder, std::string_view name);

// `name` in the folder that holds `path`, spelt as the parent_path() of
// `path` joined with `name` by std::filesystem.
std::string PathBeside(const std::string& path, std::string_view name);

} // namespace quenbrook
