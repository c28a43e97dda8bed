#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace quenbrook {

// A 128-bit digest of some bytes: two runs of bytes that differ give the same
// digest only by a chance too small to count, so that bytes read back can be
// checked against the bytes written without keeping those.
struct BytesDigest
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    bool operator==(const BytesDigest&) const = default;
};

// The digest of the bytes in one go.
BytesDigest DigestOf(std::span<const std::uint8_t> bytes);

// The same digest, of bytes that come piece by piece: the pieces, one after
// another, give the digest of them all in one go.
class DigestOfPieces
{
public:
    DigestOfPieces();
    ~DigestOfPieces();
    DigestOfPieces(const DigestOfPieces&) = delete;
    DigestOfPieces& operator=(const DigestOfPieces&) = delete;

    void Add(std::span<const std::uint8_t> piece);
    // Of every piece so far.
    BytesDigest Digest() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace quenbrook
