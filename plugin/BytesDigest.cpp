#include "plugin/BytesDigest.h"

#include "plugin/DigestKernel.h"

// For the size of the digest's state alone.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace quenbrook {

namespace {

// The widest vectors the processor has: a digest of a megabyte in about half
// the time of the plainest. Windows builds have the plain one alone, as their
// compiler does not keep the stack aligned for wider vectors.
digest::Kernel Chosen()
{
#if defined(QUENBROOK_WIDE_DIGESTS)
    if (__builtin_cpu_supports("avx512f"))
        return digest::Avx512();
    if (__builtin_cpu_supports("avx2"))
        return digest::Avx2();
#endif
    return digest::Plain();
}

const digest::Kernel& Kernel()
{
    static const digest::Kernel kernel = Chosen();
    return kernel;
}

BytesDigest From(digest::Digest digest)
{
    return {digest.low, digest.high};
}

} // namespace

BytesDigest DigestOf(std::span<const std::uint8_t> bytes)
{
    return From(Kernel().of(bytes.data(), bytes.size()));
}

struct DigestOfPieces::State
{
    XXH3_state_t xxh;
};
static_assert(sizeof(XXH3_state_t) <= digest::kStateBytes && alignof(XXH3_state_t) <= digest::kStateAlignment);

DigestOfPieces::DigestOfPieces() : m_state(std::make_unique<State>())
{
    Kernel().reset(&m_state->xxh);
}

DigestOfPieces::~DigestOfPieces() = default;

void DigestOfPieces::Add(std::span<const std::uint8_t> piece)
{
    Kernel().add(&m_state->xxh, piece.data(), piece.size());
}

BytesDigest DigestOfPieces::Digest() const
{
    return From(Kernel().digest(&m_state->xxh));
}

} // namespace quenbrook
