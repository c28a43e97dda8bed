// The digest's work, for the file that includes this once, compiled for its
// processors: KERNEL names the function that gives it. Its functions are its
// file's own (xxHash used by its header alone makes them static), so that
// code built for wider vectors never stands in for another file's.

#include "plugin/DigestKernel.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace quenbrook::digest {

namespace {

Digest From(XXH128_hash_t hash)
{
    return {hash.low64, hash.high64};
}

Digest Of(const std::uint8_t* data, std::size_t size)
{
    return From(XXH3_128bits(data, size));
}

void Reset(void* state)
{
    XXH3_128bits_reset(static_cast<XXH3_state_t*>(state));
}

void Add(void* state, const std::uint8_t* data, std::size_t size)
{
    XXH3_128bits_update(static_cast<XXH3_state_t*>(state), data, size);
}

Digest DigestSoFar(const void* state)
{
    return From(XXH3_128bits_digest(static_cast<const XXH3_state_t*>(state)));
}

} // namespace

Kernel KERNEL()
{
    return {Of, Reset, Add, DigestSoFar};
}

} // namespace quenbrook::digest
