#pragma once

#include "LeveledList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The lists of one plugin file, in file order; lists are only ever appended.
// A list's name and kind must not change once it is added: they key the lookup.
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
    struct Key
    {
        std::string name;
        std::int32_t creature;
    };
    struct KeyView
    {
        std::string_view name;
        std::int32_t creature;
    };
    // Transparent, so that a lookup needs no copy of the name.
    struct KeyHash
    {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const;
        std::size_t operator()(const Key& k) const { return (*this)(KeyView{k.name, k.creature}); }
    };
    struct KeyEqual
    {
        using is_transparent = void;
        static KeyView View(const Key& k) { return {k.name, k.creature}; }
        static KeyView View(const KeyView& k) { return k; }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const
        {
            return View(a).creature == View(b).creature && View(a).name == View(b).name;
        }
    };

    std::vector<std::unique_ptr<CLeveledList>> m_lists;
    // The first list of each name and kind. Lists are only appended, so the
    // first match never changes once it exists.
    mutable std::unordered_map<Key, CLeveledList*, KeyHash, KeyEqual> m_first;
    mutable bool m_indexed = false;
};
