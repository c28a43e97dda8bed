#include "platform/OpenFolder.h"

namespace quenbrook {

OpenFolder OpenFolder::Of(const std::string& filePath)
{
    OpenFolder folder;
    const std::size_t last = filePath.rfind('/');
    // A name without a folder is looked up where it is, by its path.
    if (last == std::string::npos || last + 1 == filePath.size())
        return folder;
    folder.m_handle = OpenFolderForLookups(last == 0 ? std::string("/") : filePath.substr(0, last));
    if (folder.m_handle)
        folder.m_prefix = filePath.substr(0, last + 1);
    return folder;
}

const char* OpenFolder::NameOf(const std::string& path) const
{
    if (!m_handle || path.size() <= m_prefix.size() || !path.starts_with(m_prefix) ||
        path.find('/', m_prefix.size()) != std::string::npos)
        return nullptr;
    return path.c_str() + m_prefix.size();
}

} // namespace quenbrook
