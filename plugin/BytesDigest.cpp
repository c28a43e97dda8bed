#include "plugin/BytesDigest.h"

// Used by its header alone, with nothing to link.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace quenbrook {

namespace {

BytesDigest From(XXH128_hash_t hash)
{
    return {hash.low64, hash.high64};
}

} // namespace

BytesDigest DigestOf(std::span<const std::uint8_t> bytes)
{
    return From(XXH3_128bits(bytes.data(), bytes.size()));
}

struct DigestOfPieces::State
{
    XXH3_state_t xxh;
};

DigestOfPieces::DigestOfPieces() : m_state(std::make_unique<State>())
{
    XXH3_128bits_reset(&m_state->xxh);
}

DigestOfPieces::~DigestOfPieces() = default;

void DigestOfPieces::Add(std::span<const std::uint8_t> piece)
{
    XXH3_128bits_update(&m_state->xxh, piece.data(), piece.size());
}

BytesDigest DigestOfPieces::Digest() const
{
    return From(XXH3_128bits_digest(&m_state->xxh));
}

} // namespace quenbrook
