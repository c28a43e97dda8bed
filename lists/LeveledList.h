#pragma once

#include "lists/HeldRecord.h"
#include "lists/LeveledEntries.h"
#include "lists/LeveledEntry.h"

#include <cstdint>
#include <string>
#include <string_view>

// A list's entries are its own (m_entries), or, for a list taken as its
// file's bytes, those of its record (see HeldRecord; m_entries then empty).
// Whatever changes the entries makes them its own first; whatever reads them
// directly, rather than through the readers here, asks IsHeld() first.
class CLeveledList
{
public:
    quenbrook::LeveledEntries m_entries;
    std::string m_strName;
    std::int32_t m_bCreature = 0;
    std::int32_t m_bEachItem = 0;
    std::int32_t m_bAllLevels = 0;
    std::int32_t m_nChanceNone = 0;

    // The entries become those of `record`, the rest of the list set as it reads.
    void Hold(quenbrook::HeldRecord record);
    bool IsHeld() const { return m_held.held(); }
    const quenbrook::HeldRecord& Held() const { return m_held; }
    // The entries of the record held read into entries of its own; nothing for a list not held.
    void OwnEntries();

    void AppendEntry(std::int32_t level, std::string_view id);
    void InsertByLevel(LeveledEntry& entry);
    void CopyFrom(const CLeveledList& source);
    void MergeFrom(const CLeveledList& source);

    std::int32_t GetCount() const;
    // -1 and empty text past the last entry; negative indexes are treated alike.
    std::int32_t GetLevel(std::int32_t index) const;
    std::string GetId(std::int32_t index) const;

private:
    std::size_t FirstAbove(std::int32_t level) const;
    // The entries, read into room kept on this thread where they are held.
    const quenbrook::LeveledEntries& EntriesToRead() const;

    quenbrook::HeldRecord m_held;
};
