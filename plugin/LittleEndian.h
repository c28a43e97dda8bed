/*
 * Reads and writes integers lowest byte first, whatever the machine's own order.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quenbrook::LittleEndian {

template <typename T>
T Read(const std::uint8_t* at, std::size_t width = sizeof(T))
{
    // Bytes past `width` stay 0, with no sign extension: FF FF read at width 2 into 32 bits gives
    // 65535.
    T value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // One load, where the compiler does not see that the bytes make one.
        std::memcpy(&value, at, width < sizeof(T) ? width : sizeof(T));
        return value;
    }
    for (std::size_t i = 0; i < width; ++i)
        value = static_cast<T>(value | static_cast<T>(at[i]) << (8 * i));
    return value;
}

template <typename T>
void Put(std::uint8_t* at, T value, std::size_t width = sizeof(T))
{
    // Higher bytes of the value are dropped: 0x12345 at width 2 stores 45 23.
    for (std::size_t i = 0; i < width; ++i)
        at[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

} // namespace quenbrook::LittleEndian
