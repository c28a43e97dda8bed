#include "Reader.h"

#include "Format.h"
#include "InputFile.h"
#include "LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUENBROOK_SSE2 1
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define QUENBROOK_AVX2 1  // chosen at run time where the processor has it
#endif

namespace {

// The most bytes a record may need: its header and the largest data.
constexpr std::size_t kLookahead = Format::kRecordHeaderSize + 0xFFFF;
// How much of a file is read at a time: small enough to stay in cache while it
// is scanned.
constexpr std::size_t kChunk = 256 * 1024;

// The first i in [p, end) with b[i] == 'L' and b[i + 1] == 'E', or end. Reads
// b[end] too. In ordinary data such pairs are rare, so this runs at the speed
// of the vector unit.
std::size_t NextPairPortable(const std::uint8_t* b, std::size_t p, std::size_t end)
{
#ifdef QUENBROOK_SSE2
    const __m128i l = _mm_set1_epi8('L');
    const __m128i e = _mm_set1_epi8('E');
    for (; p + 16 <= end; p += 16) {
        __m128i first = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + p)), l);
        __m128i second = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + p + 1)), e);
        if (int mask = _mm_movemask_epi8(_mm_and_si128(first, second)))
            return p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; p < end; ++p)
        if (b[p] == 'L' && b[p + 1] == 'E')
            return p;
    return end;
}

#ifdef QUENBROOK_AVX2
__attribute__((target("avx2"))) inline __m256i PairsAt(const std::uint8_t* at)
{
    __m256i l = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), _mm256_set1_epi8('L'));
    __m256i e = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), _mm256_set1_epi8('E'));
    return _mm256_and_si256(l, e);
}

__attribute__((target("avx2"))) std::size_t NextPairAvx2(const std::uint8_t* b, std::size_t p, std::size_t end)
{
    // Blocks of 128 bytes with one test each; pairs are rare in ordinary data.
    for (; p + 128 <= end; p += 128) {
        __m256i v0 = PairsAt(b + p), v1 = PairsAt(b + p + 32), v2 = PairsAt(b + p + 64), v3 = PairsAt(b + p + 96);
        __m256i any = _mm256_or_si256(_mm256_or_si256(v0, v1), _mm256_or_si256(v2, v3));
        if (!_mm256_testz_si256(any, any))
            break;
    }
    for (; p + 32 <= end; p += 32) {
        if (auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(PairsAt(b + p))))
            return p + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    return NextPairPortable(b, p, end);
}

std::size_t NextPair(const std::uint8_t* b, std::size_t p, std::size_t end)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? NextPairAvx2(b, p, end) : NextPairPortable(b, p, end);
}
#else
std::size_t NextPair(const std::uint8_t* b, std::size_t p, std::size_t end)
{
    return NextPairPortable(b, p, end);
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

// Scans b[p, n) for list records. When the bytes beyond n are still to come
// (`atEnd` false) it stops before a record that does not lie wholly in b, and
// returns a position that the scan reaches, to go on from there with more bytes.
//
// Only "LEV" followed by C or I can start a record, so the scan looks for those
// and decides for each whether stepping letter by letter from p would come to
// it; what it finds is exactly what that stepping finds.
std::size_t ScanFrom(const std::uint8_t* b, std::size_t p, std::size_t n, bool atEnd, CLeveledListArray& lists)
{
    using namespace Format;
    // A candidate at c is told by the bytes up to c + 3.
    const std::size_t last = atEnd ? (n > 0 ? n - 1 : 0) : (n > 3 ? n - 3 : 0);
    std::size_t search = p;
    for (;;) {
        std::size_t c = search < last ? NextPair(b, search, last) : last;
        if (c >= last)
            break;
        search = c + 1;
        if (c + 3 >= n || b[c + 2] != 'V' || (b[c + 3] != kCreatureLetter && b[c + 3] != kItemLetter))
            continue;
        if (!Reached(b, c, p))
            continue;
        if (!atEnd && c + kRecordHeaderSize > n)
            return c;

        // The upper size bytes and both further header words must be 0; the
        // scan goes on at the first that is not.
        const std::size_t words = c + kRecordWordsOffset;
        const std::size_t headerEnd = std::min(c + kRecordHeaderSize, n);
        std::size_t nonzero = words;
        while (nonzero < headerEnd && b[nonzero] == 0)
            ++nonzero;
        if (nonzero < headerEnd) {
            p = search = nonzero;
            continue;
        }
        if (c + kRecordHeaderSize > n)  // header cut off at the end of the file
            return n;

        const std::size_t size = LittleEndian::Read<std::size_t>(b + c + kRecordSizeOffset, kRecordSizeWidth);
        const std::size_t data = c + kRecordHeaderSize;
        if (size > n - data) {
            if (!atEnd)
                return c;
        } else if (auto list = ParseListRecord({b + data, size}, b[c + kKindLetter] == kCreatureLetter)) {
            lists.Add(std::move(list));
        }
        p = search = data + size;
    }
    if (atEnd || p >= last)
        return p;
    // Resume from `last`, or from the letter that would pass over it.
    return Reached(b, last, p) ? last : Passer(b, last, p);
}

} // namespace

void ReadPlugin(CLeveledListArray& lists, const std::string& path)
{
    InputFile file(path);
    // A window over the file: each round scans what it holds and keeps the
    // bytes from the first record that did not lie wholly in it, so records
    // never split. Kept from one file to the next: fresh memory costs the
    // system a page fault for every page read into it.
    thread_local std::vector<std::uint8_t> window(kChunk + kLookahead);
    std::size_t length = 0;
    for (;;) {
        length += file.Read({window.data() + length, window.size() - length});
        const bool atEnd = length < window.size();
        const std::size_t resume = ScanFrom(window.data(), 0, length, atEnd, lists);
        if (atEnd)
            return;
        std::memmove(window.data(), window.data() + resume, length - resume);
        length -= resume;
    }
}

void ScanLists(std::span<const std::uint8_t> bytes, CLeveledListArray& lists)
{
    ScanFrom(bytes.data(), 0, bytes.size(), true, lists);
}

std::optional<std::size_t> ReadZString(std::span<const std::uint8_t> data, std::size_t offset,
                                       std::string& out)
{
    out.clear();
    if (offset >= data.size())
        return std::nullopt;
    const auto* begin = data.data() + offset;
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(begin, 0, data.size() - offset));
    if (!nul)
        return std::nullopt;
    out.assign(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(nul - begin));
    return static_cast<std::size_t>(nul - data.data()) + 1;
}

std::unique_ptr<CLeveledList> ParseListRecord(std::span<const std::uint8_t> data, bool isCreature)
{
    using namespace Format;
    auto list = std::make_unique<CLeveledList>();
    list->m_bCreature = isCreature ? 1 : 0;

    auto afterName = ReadZString(data, kNameText, list->m_strName);
    if (!afterName || data.size() - *afterName < kEntriesAfterName)
        return nullptr;
    const std::uint8_t* fixed = data.data() + *afterName;

    std::uint8_t flags = fixed[kFlagsAfterName];
    if (flags == kFlagEachItem) {
        if (isCreature)
            list->m_bAllLevels = 1;
        else
            list->m_bEachItem = 1;
    } else if (flags == kFlagAllLevels) {
        list->m_bAllLevels = 1;
    }
    list->m_nChanceNone = fixed[kChanceNoneAfterName];
    std::uint32_t count = LittleEndian::Read<std::uint32_t>(fixed + kCountAfterName);

    std::size_t entry = *afterName + kEntriesAfterName;
    // A count that cannot fit the record is refused before anything is reserved.
    const std::size_t smallestEntry = kEntryIdText + 1 + kEntryAfterId;
    if (count > (data.size() - entry) / smallestEntry)
        return nullptr;
    list->m_entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string id;
        auto afterId = ReadZString(data, entry + kEntryIdText, id);
        if (!afterId || data.size() - *afterId < kEntryAfterId)
            return nullptr;
        auto level = LittleEndian::Read<std::int32_t>(data.data() + *afterId + kLevelAfterId, kLevelSize);
        list->AppendEntry(level, std::move(id));
        entry = *afterId + kEntryAfterId;
    }
    return list;
}
