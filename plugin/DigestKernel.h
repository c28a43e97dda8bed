#pragma once

// The digest's work, built once for every processor and again for those with
// wider vectors, each build in a file of its own compiled for them; the one
// that the processor runs is chosen once (see BytesDigest.cpp).

#include <cstddef>
#include <cstdint>

namespace quenbrook::digest {

// A BytesDigest, apart from what else its header brings: a file compiled for
// wider vectors holds no code that another could take for its own.
struct Digest
{
    std::uint64_t low;
    std::uint64_t high;
};

// Room enough for the digest's state of the pieces so far, so aligned.
constexpr std::size_t kStateBytes = 640;
constexpr std::size_t kStateAlignment = 64;

struct Kernel
{
    Digest (*of)(const std::uint8_t* data, std::size_t size);
    // On the digest's state of the pieces so far (see DigestOfPieces).
    void (*reset)(void* state);
    void (*add)(void* state, const std::uint8_t* data, std::size_t size);
    Digest (*digest)(const void* state);
};

Kernel Plain();
Kernel Avx2();
Kernel Avx512();

} // namespace quenbrook::digest
