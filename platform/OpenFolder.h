#pragma once

#include "platform/FileHandle.h"

#include <string>

namespace quenbrook {

// The folder that holds a file, kept open so that the files beside it are
// looked up by their names alone: the walk along the whole path to each of a
// thousand plugins cost more than the rest of opening it. Holds nothing where
// the folder cannot be opened, or the system has no such lookups (Windows);
// then every file is opened by its path.
class OpenFolder
{
public:
    OpenFolder() = default;
    // The folder of `filePath`, as its path names it.
    static OpenFolder Of(const std::string& filePath);

    // The name of `path` in this folder, the end of `path` itself, when the
    // path names a file right in it as the folder's own path was given; else
    // null.
    const char* NameOf(const std::string& path) const;
    const FileHandle& handle() const { return m_handle; }

private:
    std::string m_prefix;  // the folder's path and its separator
    FileHandle m_handle;
};

} // namespace quenbrook
