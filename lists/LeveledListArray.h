#pragma once

#include "LeveledList.h"

#include <cstdint>
#include <memory>
#include <vector>

// The lists of one plugin file, in file order; lists are only ever appended.
class CLeveledListArray
{
public:
    void Add(std::unique_ptr<CLeveledList> list);
    std::int32_t GetCount() const;
    CLeveledList* GetAt(std::int32_t index) const;

    void MergeFrom(const CLeveledListArray& source, int& merged, int& added);

    // First list with this exact name and kind, or null.
    CLeveledList* FindList(const std::string& name, std::int32_t creature) const;
    // First list with this exact name, of either kind, or null.
    CLeveledList* FindListByName(const std::string& name) const;

private:
    std::vector<std::unique_ptr<CLeveledList>> m_lists;
};
