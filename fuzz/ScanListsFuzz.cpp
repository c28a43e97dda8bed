// The scan of a whole plugin's bytes: any bytes at all. Scanning the same bytes
// twice gives the same lists.

#include "fuzz/ListSummary.h"
#include "fuzz/Require.h"
#include "lists/LeveledListArray.h"
#include "plugin/ListScan.h"
#include "plugin/Reader.h"

#include <cstdint>
#include <cstring>
#include <memory>

using namespace quenbrook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so that any read past it is seen.
    auto bytes = std::make_unique<std::uint8_t[]>(size);
    if (size > 0)
        std::memcpy(bytes.get(), data, size);
    CLeveledListArray first, second;
    ScanLists({bytes.get(), size}, first);
    ScanLists({bytes.get(), size}, second);
    Require(Summary(first) == Summary(second), "the scan is deterministic");
    // Every list is at least a record header and the fixed fields.
    Require(static_cast<std::size_t>(first.GetCount()) <= size / 58, "no more lists than the bytes can hold");
    return 0;
}
