#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quenbrook {

// Windows finds a file whatever the case of its name; Linux does not. These look a
// name up in a folder the way Windows would, for files of a game run under Wine.

// The full path of the entry of `folder` named `name` (UTF-8): the exact spelling
// if it exists, else an entry whose name differs only in letter case. Among several
// such entries the lowest in byte order wins, so the choice does not depend on the
// folder's listing order. Nothing when there is none or the folder cannot be read.
std::optional<std::string> FindInFolder(const std::string& folder, std::string_view name);

// As FindInFolder, for a name in the game's 8-bit code page (Windows-1252): its
// bytes as they stand first, then its UTF-8 spelling, which is how Wine stores it.
// On Windows the name is in the system's ANSI code page, and only its UTF-8
// spelling is looked up.
std::optional<std::string> FindWindowsName(const std::string& folder, std::string_view name);

// The names of a folder's entries, listed once for many names looked up in it:
// a name listed as it stands needs no question to the system of its own. On
// Windows, where the system finds names whatever their case, nothing is listed.
class FolderListing
{
public:
    explicit FolderListing(const std::string& folder);
    bool Lists(std::string_view name) const { return m_names.contains(std::string(name)); }

private:
    std::unordered_set<std::string> m_names;
};

// As FindWindowsName, with the folder's entries listed beforehand; the same
// answer for every name.
std::optional<std::string> FindWindowsName(const std::string& folder, std::string_view name,
                                           const FolderListing& listing);

// Such a name as a part of a path: on Windows its UTF-8 spelling, elsewhere its
// bytes as they stand.
std::string WindowsNameAsPath(std::string_view name);

// The name with letter case folded, for the letters of Windows-1252 (ASCII and the
// Latin letters above it). A name that is not UTF-8 is read as Windows-1252.
std::string FoldCase(std::string_view name);

} // namespace quenbrook
