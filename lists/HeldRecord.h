#pragma once

#include <cstdint>
#include <memory>
#include <span>

class CLeveledList;

namespace quenbrook {

// What lists taken as a file's own bytes point into (a plugin's file, mapped):
// it reads their entries and tells whether the bytes are still those read.
// The lists share its ownership, so that it lives as long as any of them.
class RecordSource
{
public:
    virtual ~RecordSource() = default;
    // The list of `data`, a list record's data that it holds, into `list`,
    // whatever that held; raises when the bytes are no longer a list's.
    virtual void ReadList(std::span<const std::uint8_t> data, bool creature, CLeveledList& list) const = 0;
    // Raises when the file may no longer hold the bytes it held when they were taken.
    virtual void CheckUnchanged() const = 0;
};

// A list's record as its file holds it, byte for byte what writing the list
// makes: a list so taken needs neither its entries read nor room of its own
// for them, and its record is copied as it is.
struct HeldRecord
{
    std::span<const std::uint8_t> data;  // the record's data, its header left out
    std::uint32_t count = 0;             // of entries
    std::shared_ptr<const RecordSource> source;

    bool held() const { return source != nullptr; }
};

} // namespace quenbrook
