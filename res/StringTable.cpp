/*
 * Finds a string by its id with a linear search of a fixed table, copying the text it returns.
 */
#include "res/StringTable.h"

#include "res/Resource.h"

#include <utility>

namespace quenbrook {

namespace {

const std::pair<int, const char*> kStrings[] = {
    {IDS_ABOUTBOX, "&About Quenbrook..."},
};

} // namespace

std::string LoadStringResource(int id)
{
    for (const auto& [key, text] : kStrings)
        if (key == id)
            return text;
    return {};
}

} // namespace quenbrook
