#pragma once

// Plugin files for a window test, written and read with the program's own writer and reader.

#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "tests/ListHelpers.h"
#include "tests/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

inline std::string WritePlugin(const TempDir& dir, const std::string& name, std::vector<CLeveledList> lists)
{
    CLeveledListArray array;
    for (CLeveledList& list : lists)
        AddList(array, std::move(list));
    const std::string path = dir.Path(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WritePluginFile(path, array);
    return path;
}

inline CLeveledListArray ReadLists(const std::string& path)
{
    CLeveledListArray lists;
    ReadPlugin(lists, path);
    return lists;
}
