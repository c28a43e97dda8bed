#include "plugin/ListScan.h"

#include "plugin/Format.h"
#include "plugin/ListLayout.h"
#include "plugin/ListRecord.h"
#include "plugin/LittleEndian.h"

#include <algorithm>
#include <stdexcept>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUENBROOK_SSE2 1
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define QUENBROOK_X86_VECTORS 1  // AVX2 and AVX-512 chosen at run time where the processor has them
#endif

namespace quenbrook {

namespace {

bool IsCandidate(const std::uint8_t* at)
{
    return at[0] == 'L' && at[1] == 'E' && at[2] == 'V' &&
           (at[Format::kKindLetter] == Format::kCreatureLetter || at[Format::kKindLetter] == Format::kItemLetter);
}

#ifdef QUENBROOK_SSE2
// The candidates among the 16 positions from `at`, one bit each.
unsigned CandidatesAt16(const std::uint8_t* at)
{
    auto is = [&](int offset, char letter) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset)), _mm_set1_epi8(letter));
    };
    __m128i kind = _mm_or_si128(is(3, Format::kCreatureLetter), is(3, Format::kItemLetter));
    __m128i all = _mm_and_si128(_mm_and_si128(is(0, 'L'), is(1, 'E')), _mm_and_si128(is(2, 'V'), kind));
    return static_cast<unsigned>(_mm_movemask_epi8(all));
}
#endif

void FindPortable(const std::uint8_t* b, std::size_t p, std::size_t end, std::vector<std::size_t>& out)
{
#ifdef QUENBROOK_SSE2
    for (; p + 16 <= end; p += 16)
        for (unsigned mask = CandidatesAt16(b + p); mask; mask &= mask - 1)
            out.push_back(p + static_cast<std::size_t>(__builtin_ctz(mask)));
#endif
    for (; p < end; ++p)
        if (IsCandidate(b + p))
            out.push_back(p);
}

#ifdef QUENBROOK_X86_VECTORS
// Adds to found[count...] the candidates of the 64-byte block at p, one bit
// each in `mask`, of a block the sieve let through. Half of those hold none,
// and nearly all the others one: it is written whether it is there or not, so
// that the loop need not guess which (the top bit set, the search for it
// needs no test for none); found[count] must be room to spare.
inline void NoteCandidates(std::uint64_t mask, std::size_t p, std::size_t* found, std::size_t& count)
{
    found[count] = p + static_cast<std::size_t>(__builtin_ctzll(mask | std::uint64_t{1} << 63));
    count += mask != 0;
    mask &= mask - 1;
    if (mask != 0) [[unlikely]] {
        for (; mask; mask &= mask - 1)
            found[count++] = p + static_cast<std::size_t>(__builtin_ctzll(mask));
    }
}

__attribute__((target("avx2"))) inline __m256i Equals32(const std::uint8_t* at, char letter)
{
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), _mm256_set1_epi8(letter));
}

// The candidates among the 32 positions from `at`, one bit each.
__attribute__((target("avx2"))) inline std::uint32_t CandidatesAt32(const std::uint8_t* at)
{
    __m256i kind = _mm256_or_si256(Equals32(at + 3, Format::kCreatureLetter), Equals32(at + 3, Format::kItemLetter));
    __m256i all = _mm256_and_si256(_mm256_and_si256(Equals32(at, 'L'), Equals32(at + 1, 'E')),
                                   _mm256_and_si256(Equals32(at + 2, 'V'), kind));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(all));
}

// One bit for each of the 32 positions from `at` that has an 'L' with a 'V'
// two bytes on: a sieve of two compares that lets through little else.
__attribute__((target("avx2"))) inline __m256i MayStartAt32(const std::uint8_t* at)
{
    return _mm256_and_si256(Equals32(at, 'L'), Equals32(at + 2, 'V'));
}

// Of the positions `may` lets through, the candidates, one bit each.
__attribute__((target("avx2"))) inline std::uint32_t CandidatesAmong32(const std::uint8_t* at, __m256i may)
{
    const __m256i kind =
        _mm256_or_si256(Equals32(at + 3, Format::kCreatureLetter), Equals32(at + 3, Format::kItemLetter));
    const __m256i all = _mm256_and_si256(may, _mm256_and_si256(Equals32(at + 1, 'E'), kind));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(all));
}

__attribute__((target("avx2"))) void FindAvx2(const std::uint8_t* b, std::size_t p, std::size_t end,
                                              std::vector<std::size_t>& out)
{
    // A stretch at a time into a buffer of its own that holds the most it can
    // have (one every 4 bytes), so that the loop calls nothing and keeps its
    // constants in registers.
    constexpr std::size_t kStretch = 4096;
    std::size_t found[kStretch / 4];
    while (p + 64 <= end) {
        const std::size_t stop = std::min(end, p + kStretch);
        std::size_t count = 0;
        for (; p + 64 <= stop; p += 64) {
            const __m256i low = MayStartAt32(b + p);
            const __m256i high = MayStartAt32(b + p + 32);
            const __m256i some = _mm256_or_si256(low, high);
            if (_mm256_testz_si256(some, some))
                continue;
            const std::uint64_t mask = CandidatesAmong32(b + p, low) |
                                       std::uint64_t{CandidatesAmong32(b + p + 32, high)} << 32;
            NoteCandidates(mask, p, found, count);
        }
        if (count > 0)
            out.insert(out.end(), found, found + count);
    }
    for (; p + 32 <= end; p += 32)
        for (std::uint32_t mask = CandidatesAt32(b + p); mask; mask &= mask - 1)
            out.push_back(p + static_cast<std::size_t>(__builtin_ctz(mask)));
    FindPortable(b, p, end, out);
}

__attribute__((target("avx512bw"))) inline __mmask64 Equals64(const std::uint8_t* at, char letter, __mmask64 where)
{
    return _mm512_mask_cmpeq_epi8_mask(where, _mm512_loadu_si512(at), _mm512_set1_epi8(letter));
}

// As FindAvx2, 64 positions to a compare: the sieve takes half the
// instructions, and only the positions it lets through are compared further.
// The constants stay in registers here too; the stretches are as long.
__attribute__((target("avx512bw"))) void FindAvx512(const std::uint8_t* b, std::size_t p, std::size_t end,
                                                    std::vector<std::size_t>& out)
{
    constexpr __mmask64 all = ~__mmask64{0};
    constexpr std::size_t kStretch = 4096;
    constexpr std::size_t kBlock = 64;
    std::size_t found[kStretch / 4];
    while (p + 2 * kBlock <= end) {
        const std::size_t stop = std::min(end, p + kStretch);
        std::size_t count = 0;
        // Two blocks to a step, past both at one branch: 10 % fewer cycles
        // than a branch a block (four to a step gained less).
        for (; p + 2 * kBlock <= stop; p += 2 * kBlock) {
            const __mmask64 may[2] = {Equals64(b + p + 2, 'V', Equals64(b + p, 'L', all)),
                                      Equals64(b + p + kBlock + 2, 'V', Equals64(b + p + kBlock, 'L', all))};
            if ((may[0] | may[1]) == 0)
                continue;
            for (std::size_t half = 0; half < 2; ++half) {
                const std::size_t q = p + half * kBlock;
                const __mmask64 e = Equals64(b + q + 1, 'E', may[half]);
                const std::uint64_t mask = Equals64(b + q + Format::kKindLetter, Format::kCreatureLetter, e) |
                                           Equals64(b + q + Format::kKindLetter, Format::kItemLetter, e);
                NoteCandidates(mask, q, found, count);
            }
        }
        if (count > 0)
            out.insert(out.end(), found, found + count);
    }
    FindPortable(b, p, end, out);
}
#endif

// The 'L' whose comparison would pass over x, if the scan reached it: an 'L'
// right before x, "LE" before x, or "LEV" before x. At most one can fit.
// Returns x itself when there is none at or after `from`.
std::size_t Passer(const std::uint8_t* b, std::size_t x, std::size_t from)
{
    if (x >= from + 1 && b[x - 1] == 'L')
        return x - 1;
    if (x >= from + 2 && b[x - 1] == 'E' && b[x - 2] == 'L')
        return x - 2;
    if (x >= from + 3 && b[x - 1] == 'V' && b[x - 2] == 'E' && b[x - 3] == 'L')
        return x - 3;
    return x;
}

// Whether a scan that is at `from` comes to x, with no record start between
// them: x is passed over exactly when its passer is reached. The chain of
// passers runs over 'L', 'E' and 'V' bytes only, so chains never overlap.
bool Reached(const std::uint8_t* b, std::size_t x, std::size_t from)
{
    bool reached = true;
    for (std::size_t q = Passer(b, x, from); q != x; x = q, q = Passer(b, x, from))
        reached = !reached;
    return reached;
}

// The first byte in [from, to) that is not 0, or `to`.
std::size_t FirstNonzero(const std::uint8_t* b, std::size_t from, std::size_t to)
{
    while (from < to && b[from] == 0)
        ++from;
    return from;
}

} // namespace

bool CanRun(CandidateSearch search)
{
    switch (search) {
    case CandidateSearch::Portable:
        return true;
#ifdef QUENBROOK_X86_VECTORS
    case CandidateSearch::Avx2: {
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
    }
    case CandidateSearch::Avx512: {
        static const bool has = __builtin_cpu_supports("avx512bw");
        return has;
    }
#endif
    default:
        return false;
    }
}

CandidateSearch FastestCandidateSearch()
{
    static const CandidateSearch fastest = CanRun(CandidateSearch::Avx512) ? CandidateSearch::Avx512
                                           : CanRun(CandidateSearch::Avx2) ? CandidateSearch::Avx2
                                                                            : CandidateSearch::Portable;
    return fastest;
}

void FindCandidates(const std::uint8_t* b, std::size_t begin, std::size_t end, std::vector<std::size_t>& out,
                    CandidateSearch search)
{
    if (!CanRun(search))
        throw std::logic_error("this processor cannot run that search");
#ifdef QUENBROOK_X86_VECTORS
    if (search == CandidateSearch::Avx512)
        return FindAvx512(b, begin, end, out);
    if (search == CandidateSearch::Avx2)
        return FindAvx2(b, begin, end, out);
#endif
    FindPortable(b, begin, end, out);
}

void FindCandidates(const std::uint8_t* b, std::size_t begin, std::size_t end, std::vector<std::size_t>& out)
{
    FindCandidates(b, begin, end, out, FastestCandidateSearch());
}

ListFound AddTo(CLeveledListArray& lists)
{
    return [&lists](std::span<const std::uint8_t> data, bool creature) {
        if (auto list = ParseListRecord(data, creature))
            lists.AddJustMade(std::move(list));
    };
}

// How many candidates ahead the scan asks for their bytes.
constexpr std::ptrdiff_t kPrefetchAhead = 8;

WindowEnd ScanWindow(const std::uint8_t* b, std::size_t n, std::uint64_t beyond,
                     std::span<const std::size_t> candidates, const ListFound& found)
{
    using namespace Format;
    const bool atEnd = beyond == 0;
    // A candidate at c is told by the bytes up to c + 3.
    const std::size_t last = atEnd ? (n > 0 ? n - 1 : 0) : (n > 3 ? n - 3 : 0);
    std::size_t p = 0;
    std::size_t search = 0;
    auto next = candidates.begin();
    for (;;) {
        while (next != candidates.end() && *next < search)
            ++next;
        if (next == candidates.end() || *next >= last)
            break;
        const std::size_t c = *next;
        search = c + 1;
        // Another thread has just read these bytes: ask early for those of the
        // candidates to come (the letters before them and the header).
        if (candidates.end() - next > kPrefetchAhead) {
            const std::size_t ahead = next[kPrefetchAhead];
            __builtin_prefetch(b + ahead - std::min<std::size_t>(ahead, 3));
            __builtin_prefetch(b + std::min(ahead + kRecordHeaderSize, n) - 1);
        }
        if (!Reached(b, c, p))
            continue;
        if (!atEnd && c + kRecordHeaderSize > n)
            return {c, kRecordHeaderSize};

        const bool creature = b[c + kKindLetter] == kCreatureLetter;
        const std::size_t data = c + kRecordHeaderSize;
        // The upper size bytes and both further header words must be 0; the
        // scan goes on at the first that is not...
        const std::size_t headerEnd = std::min(data, n);
        const std::size_t nonzero = FirstNonzero(b, c + kLargeSizeOffset, headerEnd);
        if (nonzero < headerEnd) {
            // ...unless only the size needs them, and the data is a list's
            // exactly: a false match inside another record's data must not
            // make the scan jump ahead.
            if (nonzero < c + kRecordWordsOffset && data <= n && FirstNonzero(b, c + kRecordWordsOffset, data) == data) {
                const std::uint64_t size = LittleEndian::Read<std::uint32_t>(b + c + kRecordSizeOffset);
                if (size <= n - data + beyond) {  // else it runs past the file's end
                    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(size, n - data));
                    const ListLayout layout = CheckListLayout(b + data, have, size);
                    if (layout == ListLayout::NeedsMore)
                        return {c, kRecordHeaderSize + size};
                    if (layout == ListLayout::Matches) {
                        found({b + data, have}, creature);
                        p = search = data + have;
                        continue;
                    }
                }
            }
            p = search = nonzero;
            continue;
        }
        if (c + kRecordHeaderSize > n)  // header cut off at the end of the file
            return {n, 0};

        const std::size_t size = LittleEndian::Read<std::size_t>(b + c + kRecordSizeOffset, kSmallSizeWidth);
        if (size > n - data) {
            if (!atEnd)
                return {c, kRecordHeaderSize + size};
        } else {
            found({b + data, size}, creature);
        }
        p = search = data + size;
    }
    if (atEnd || p >= last)
        return {p, 0};
    // Resume from `last`, or from the letter that would pass over it.
    return {Reached(b, last, p) ? last : Passer(b, last, p), 0};
}

void ScanLists(std::span<const std::uint8_t> bytes, CLeveledListArray& lists)
{
    std::vector<std::size_t> candidates;
    if (bytes.size() > 3)
        FindCandidates(bytes.data(), 0, bytes.size() - 3, candidates);
    ScanWindow(bytes.data(), bytes.size(), 0, candidates, AddTo(lists));
}

} // namespace quenbrook
