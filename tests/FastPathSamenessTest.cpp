// The reader and the merge take shortcuts (jumping between candidate bytes,
// hash lookups). These tests run the rules step by step, exactly as written,
// beside them over generated inputs and require identical results.

#include "automerge/PluginPath.h"
#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/InputFile.h"
#include "platform/Utf8Path.h"
#include "plugin/BytesDigest.h"
#include "plugin/ChunkedReader.h"
#include "plugin/DigestKernel.h"
#include "plugin/ListRecord.h"
#include "plugin/ListScan.h"
#include "plugin/LittleEndian.h"
#include "plugin/MasterSession.h"
#include "plugin/ReadBack.h"
#include "plugin/RecordBlocks.h"
#include "plugin/PluginSequence.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "tests/ListHelpers.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <unordered_map>

using namespace quenbrook;

namespace {

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t i)
{
    return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<std::uint32_t>(b[i + 3]) << 24;
}

// Whether b[d, d + s) is laid out exactly as a list record's data, one
// subrecord after another.
bool PlainExactLayout(const std::vector<std::uint8_t>& b, std::size_t d, std::size_t s)
{
    const std::size_t end = d + s;
    std::size_t at = d;
    // A subrecord of either tag: `fixed` bytes, or (0) a text ending in its only NUL.
    auto sub = [&](const char* tag, const char* other, std::uint32_t fixed) {
        if (end - at < 8 || (std::memcmp(&b[at], tag, 4) != 0 && std::memcmp(&b[at], other, 4) != 0))
            return false;
        const std::size_t size = U32At(b, at + 4);
        if (size > end - at - 8 || (fixed && size != fixed) || (!fixed && size == 0))
            return false;
        for (std::size_t k = 0; !fixed && k < size; ++k)
            if ((b[at + 8 + k] == 0) != (k == size - 1))
                return false;
        at += 8 + size;
        return true;
    };
    if (!sub("NAME", "NAME", 0) || !sub("DATA", "DATA", 4) || !sub("NNAM", "NNAM", 1) || !sub("INDX", "INDX", 4))
        return false;
    for (std::uint32_t i = 0, count = U32At(b, at - 4); i < count; ++i)
        if (!sub("INAM", "CNAM", 0) || !sub("INTV", "INTV", 2))
            return false;
    return at == end;
}

// The scan one byte at a time.
void PlainScan(const std::vector<std::uint8_t>& b, CLeveledListArray& lists)
{
    const std::size_t n = b.size();
    auto at = [&](std::size_t i) { return i < n ? b[i] : 0; };
    std::size_t p = 0;
    while (p < n) {
        if (at(p) != 'L') { p += 1; continue; }
        if (at(p + 1) != 'E') { p += 2; continue; }
        if (at(p + 2) != 'V') { p += 3; continue; }
        if (at(p + 3) != 'C' && at(p + 3) != 'I') { p += 4; continue; }
        std::size_t q = p + 6;
        while (q < p + 16 && q < n && b[q] == 0)
            ++q;
        if (q < p + 16 && q < n) {
            // Only the size's upper bytes are not 0: a list if laid out exactly.
            std::size_t w = p + 8;
            while (w < p + 16 && w < n && b[w] == 0)
                ++w;
            if (q < p + 8 && w == p + 16) {
                std::size_t s = U32At(b, p + 4);
                if (s <= n - p - 16 && PlainExactLayout(b, p + 16, s)) {
                    lists.Add(ParseListRecord({b.data() + p + 16, s}, at(p + 3) == 'C'));
                    p = p + 16 + s;
                    continue;
                }
            }
            p = q;
            continue;
        }
        if (p + 16 > n) break;
        std::size_t s = at(p + 4) + 256u * at(p + 5);
        if (p + 16 + s <= n) {
            std::span<const std::uint8_t> data(b.data() + p + 16, s);
            if (auto list = ParseListRecord(data, at(p + 3) == 'C'))
                lists.Add(std::move(list));
        }
        p = p + 16 + s;
    }
}

// A list record's data read field by field, one byte at a time: the name and
// each id up to their NUL, the fixed fields at their places after them.
std::unique_ptr<CLeveledList> PlainParse(const std::vector<std::uint8_t>& b, bool creature)
{
    auto list = std::make_unique<CLeveledList>();
    list->m_bCreature = creature;
    std::size_t at = 8;
    auto text = [&](std::string& out) {
        out.clear();
        for (; at < b.size() && b[at] != 0; ++at)
            out += static_cast<char>(b[at]);
        if (at >= b.size())
            return false;
        ++at;  // past the NUL
        return true;
    };
    if (!text(list->m_strName) || b.size() - at < 33)
        return nullptr;
    const std::uint8_t flags = b[at + 8];
    if (flags >= 1 && flags <= 3) {
        list->m_bEachItem = !creature && (flags & 1);
        list->m_bAllLevels = creature || (flags & 2);
    }
    list->m_nChanceNone = b[at + 20];
    const std::uint32_t count = U32At(b, at + 29);
    at += 33;
    // A count too large for the bytes left is refused before any entry is read.
    if (count > (b.size() - at) / 19)
        return nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        at += 8;
        std::string id;
        if (!text(id) || b.size() - at < 10)
            return nullptr;
        list->AppendEntry(b[at + 8] | b[at + 9] << 8, id);
        at += 10;
    }
    return list;
}

void PlainListMerge(CLeveledList& d, const CLeveledList& s)
{
    for (auto e : d.m_entries)
        e.m_bAdded = 0;
    for (const auto& e : s.m_entries) {
        bool found = false;
        for (const auto& f : d.m_entries)
            if (f.m_strId == e.m_strId && f.m_nLevel == e.m_nLevel && f.m_bAdded == 0) {
                found = true;
                break;
            }
        if (!found) {
            LeveledEntry copy{e.m_nLevel, std::string(e.m_strId), 0};
            d.InsertByLevel(copy);
        }
    }
}

// `mergedLists`, where given, receives a copy of each list of `b` merged into one of `a`.
void PlainArrayMerge(CLeveledListArray& a, const CLeveledListArray& b, int& merged, int& added,
                     CLeveledListArray* mergedLists = nullptr)
{
    merged = added = 0;
    for (int i = 0; i < b.GetCount(); ++i) {
        const CLeveledList& s = *b.GetAt(i);
        CLeveledList* m = nullptr;
        for (int j = 0; j < a.GetCount() && !m; ++j)
            if (a.GetAt(j)->m_strName == s.m_strName && a.GetAt(j)->m_bCreature == s.m_bCreature)
                m = a.GetAt(j);
        if (m) {
            PlainListMerge(*m, s);
            ++merged;
            if (mergedLists)
                mergedLists->Add(std::make_unique<CLeveledList>(s));
        } else {
            auto copy = std::make_unique<CLeveledList>();
            copy->CopyFrom(s);
            a.Add(std::move(copy));
            ++added;
        }
    }
}

std::string Dump(const CLeveledListArray& lists)
{
    std::string out;
    for (int i = 0; i < lists.GetCount(); ++i) {
        const CLeveledList& l = *lists.GetAt(i);
        out += l.m_strName + "/" + std::to_string(l.m_bCreature) + std::to_string(l.m_bEachItem) +
               std::to_string(l.m_bAllLevels) + "/" + std::to_string(l.m_nChanceNone) + "[" + Render(l) + "|" +
               Marks(l) + "]\n";
    }
    return out;
}

// One list as Dump gives it, its marks cleared.
std::string DumpUnmarked(const CLeveledList& list)
{
    auto copy = std::make_unique<CLeveledList>();
    copy->CopyFrom(list);
    for (auto entry : copy->m_entries)
        entry.m_bAdded = 0;
    CLeveledListArray one;
    one.Add(std::move(copy));
    return Dump(one);
}

class Generator
{
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    // Mostly short ids; now and then one that is empty, one of 255 bytes or
    // more, one with bytes of 0x80 and above, or one of any length up to 40
    // whose bytes all differ from their neighbours.
    std::string RandomId()
    {
        if (Pick(3))
            return "id" + std::to_string(Pick(25));
        switch (Pick(13)) {
        case 4: {
            std::string id(static_cast<std::size_t>(Pick(41)), ' ');
            for (std::size_t i = 0; i < id.size(); ++i)
                id[i] = static_cast<char>('A' + (i * 7 + static_cast<std::size_t>(Pick(3))) % 58);
            return id;
        }
        case 0:
            return "";
        case 1:
            return std::string(static_cast<std::size_t>(255 + Pick(3) * 100), static_cast<char>('a' + Pick(3)));
        case 2:
            return "\xe9p\xe9" "e_" + std::to_string(Pick(5));
        case 3:
            return std::string(1, static_cast<char>(0x80 + Pick(128)));
        default:
            return "a_rather_long_object_id_" + std::to_string(Pick(5));
        }
    }

    // Named from `names` names, among them the empty one and some with bytes
    // of 0x80 and above.
    CLeveledList RandomList(int maxEntries, int names = 40)
    {
        const int name = Pick(names);
        CLeveledList l = MakeList(name == 0 ? "" : (name % 7 == 3 ? "\xc4\xfc" : "list") + std::to_string(name), Pick(2) == 1);
        l.m_bAllLevels = Pick(2);
        l.m_bEachItem = l.m_bCreature ? 0 : Pick(2);
        l.m_nChanceNone = Pick(100);
        int count = Pick(maxEntries + 1);
        Entries entries;
        for (int i = 0; i < count; ++i) {
            const int level = Pick(30);
            entries.emplace_back(level, RandomId());
        }
        // Half ordered by level, as the game's lists mostly are: the merge takes
        // a shorter way through those.
        if (Pick(2))
            std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [level, id] : entries)
            l.AppendEntry(level, id);
        return l;
    }

    CLeveledListArray RandomArray(int lists, int maxEntries, int names = 40)
    {
        // The lists a reader makes are hashed as they come, others on the
        // first lookup: both side by side.
        CLeveledListArray a;
        for (int i = 0; i < lists; ++i) {
            auto list = std::make_unique<CLeveledList>(RandomList(maxEntries, names));
            if (Pick(2))
                a.AddJustMade(std::move(list));
            else
                a.Add(std::move(list));
        }
        return a;
    }

    // A list record of 64 KiB or more: well formed, or with one fault that
    // leaves it no list while small lists hide inside it.
    std::vector<std::uint8_t> LargeRecord()
    {
        CLeveledList l = RandomList(0);
        const int entries = 2500 + Pick(4000);
        for (int i = 0; i < entries; ++i)
            l.AppendEntry(Pick(30), "large_" + std::to_string(Pick(100000)));
        std::vector<std::uint8_t> r = ListRecord(l);
        std::vector<std::uint8_t> hidden;
        for (int i = 1 + Pick(3); i > 0; --i) {
            auto small = ListRecord(RandomList(5));
            hidden.insert(hidden.end(), small.begin(), small.end());
        }
        // Where an entry starts: after the header, the name and the fixed fields, and the entries before it.
        std::size_t entry = 16 + 42 + l.m_strName.size();
        for (int i = 0, before = Pick(entries); i < before; ++i)
            entry += 19 + l.m_entries[static_cast<std::size_t>(i)].m_strId.size();
        auto sizeToFit = [&] { LittleEndian::Put<std::uint32_t>(r.data() + 4, static_cast<std::uint32_t>(r.size() - 16)); };
        switch (Pick(7)) {
        case 0:
        case 1:
            break;  // well formed
        case 2:  // small lists in place of an entry, the size counting them
            r.insert(r.begin() + static_cast<std::ptrdiff_t>(entry), hidden.begin(), hidden.end());
            sizeToFit();
            break;
        case 3:  // small lists after the last entry
            r.insert(r.end(), hidden.begin(), hidden.end());
            sizeToFit();
            break;
        case 4:  // a count of one more, and small lists after the last entry
            r.insert(r.end(), hidden.begin(), hidden.end());
            sizeToFit();
            ++r[16 + 38 + l.m_strName.size()];
            break;
        case 5:  // a size past the end of any file, with small lists in the bytes it claims
            r.insert(r.begin() + 16, hidden.begin(), hidden.end());
            LittleEndian::Put<std::uint32_t>(r.data() + 4, 0xFFFFFF00u + static_cast<std::uint32_t>(Pick(256)));
            break;
        default:  // a byte of the size's upper half, the header words, or the fields before an entry, changed
            r[6 + static_cast<std::size_t>(Pick(static_cast<int>(entry) - 6))] ^= static_cast<std::uint8_t>(1 + Pick(255));
            break;
        }
        return r;
    }

    // A plugin of list records mixed with noise rich in 'L', 'E', 'V' and zero
    // bytes; with `large`, one or two records of 64 KiB or more among them.
    std::vector<std::uint8_t> RandomPlugin(bool large = false)
    {
        std::vector<std::uint8_t> bytes;
        const char alphabet[] = {'L', 'E', 'V', 'C', 'I', 0, 0, 0, 'x', 1};
        const int pieces = 1 + Pick(30);
        const int largeAt = large ? Pick(pieces) : -1;
        for (int i = 0; i < pieces; ++i) {
            if (i == largeAt || (large && Pick(20) == 0)) {
                auto record = LargeRecord();
                bytes.insert(bytes.end(), record.begin(), record.end());
            } else if (Pick(3) == 0) {
                auto record = ListRecord(RandomList(20));
                bytes.insert(bytes.end(), record.begin(), record.end());
            } else {
                int noise = Pick(40);
                for (int k = 0; k < noise; ++k)
                    bytes.push_back(static_cast<std::uint8_t>(alphabet[Pick(sizeof alphabet)]));
            }
        }
        if (Pick(4) == 0 && !bytes.empty())
            bytes.resize(static_cast<std::size_t>(Pick(static_cast<int>(bytes.size()))));  // cut anywhere
        if (Pick(4) == 0 && !bytes.empty())
            bytes[static_cast<std::size_t>(Pick(static_cast<int>(bytes.size())))] ^= 0xFF;   // and flip a byte
        return bytes;
    }

private:
    std::mt19937 m_rng;
};

// How many lists the scan finds, which must be what the byte-by-byte scan finds.
int ScannedAlike(const std::vector<std::uint8_t>& bytes, int round)
{
    CLeveledListArray fast, plain;
    ScanLists(bytes, fast);
    PlainScan(bytes, plain);
    EXPECT_EQ(Dump(fast), Dump(plain)) << "round " << round;
    return plain.GetCount();
}

TEST(FastPathSamenessTest, ScanFindsWhatTheByteByByteScanFinds)
{
    Generator gen(1234);
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        found += ScannedAlike(gen.RandomPlugin(), round);
        if (HasFailure())
            return;
    }
    EXPECT_GT(found, 1000) << "the inputs must hold lists to compare";
}

TEST(FastPathSamenessTest, ScansAcrossLongRunsFindWhatTheByteByByteScanFinds)
{
    // Records back to back and far apart, between runs of bytes with no tag
    // or with tag letters only, of lengths about the edges of the blocks and
    // stretches the search for candidates takes at a time.
    Generator gen(9001);
    const std::size_t gaps[] = {0, 1, 3, 100, 127, 128, 129, 255, 256, 1000, 4095, 4096, 4097, 9000, 70000};
    const char letters[] = {'L', 'E', 'V', 'C', 'I', 'x', 0};
    int found = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<std::uint8_t> bytes;
        for (int piece = gen.Pick(8); piece >= 0; --piece) {
            const std::size_t gap = gaps[gen.Pick(static_cast<int>(std::size(gaps)))] + static_cast<std::size_t>(gen.Pick(3));
            const bool tagLetters = gen.Pick(3) == 0;
            for (std::size_t i = 0; i < gap; ++i)
                bytes.push_back(tagLetters ? static_cast<std::uint8_t>(letters[gen.Pick(sizeof letters)])
                                           : static_cast<std::uint8_t>('a' + gen.Pick(26)));
            auto more = gen.Pick(2) ? ListRecord(gen.RandomList(20)) : gen.RandomPlugin();
            bytes.insert(bytes.end(), more.begin(), more.end());
        }
        found += ScannedAlike(bytes, round);
        if (HasFailure())
            return;
    }
    EXPECT_GT(found, 3000) << "the inputs must hold lists to compare";
}

// Every way of searching for candidates that this processor can run; the
// one FindCandidates takes by default among them.
std::vector<CandidateSearch> SearchesHere()
{
    std::vector<CandidateSearch> here;
    for (CandidateSearch search : {CandidateSearch::Portable, CandidateSearch::Avx2, CandidateSearch::Avx512})
        if (CanRun(search))
            here.push_back(search);
    return here;
}

// The places in [begin, end) that spell a list tag, found byte by byte.
std::vector<std::size_t> PlainCandidates(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
{
    std::vector<std::size_t> plain;
    for (std::size_t c = begin; c < end; ++c)
        if (std::memcmp(&bytes[c], "LEVC", 4) == 0 || std::memcmp(&bytes[c], "LEVI", 4) == 0)
            plain.push_back(c);
    return plain;
}

// Each way of searching finds exactly the places the plain search finds, after
// what `out` held already.
void ExpectEverySearchFinds(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end,
                            const std::string& where)
{
    std::vector<std::size_t> plain = PlainCandidates(bytes, begin, end);
    plain.insert(plain.begin(), 7);
    std::vector<std::size_t> fastest{7};
    FindCandidates(bytes.data(), begin, end, fastest);
    EXPECT_EQ(fastest, plain) << where << ", the fastest search";
    for (CandidateSearch search : SearchesHere()) {
        std::vector<std::size_t> found{7};  // what is there stays
        FindCandidates(bytes.data(), begin, end, found, search);
        EXPECT_EQ(found, plain) << where << ", search " << static_cast<int>(search);
    }
}

TEST(FastPathSamenessTest, CandidatesAreEveryPlaceThatSpellsAListTag)
{
    // Stretches of plain bytes, where the vector search skips ahead, and of
    // tag letters, where it looks closely; searched from and to every kind of
    // place, across the edges of the blocks it takes at a time.
    std::mt19937 rng(5150);
    const char letters[] = {'L', 'E', 'V', 'C', 'I', 'L', 'E', 'V', 'x', 0};
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rng() % 20000) + 8);
        const bool dense = rng() % 2 == 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = dense || (i / 300) % 3 == 0 ? static_cast<std::uint8_t>(letters[rng() % sizeof letters])
                                                   : static_cast<std::uint8_t>('a' + rng() % 26);
        for (int tags = static_cast<int>(rng() % 40); tags > 0; --tags)
            std::memcpy(&bytes[rng() % (bytes.size() - 4)], rng() % 2 ? "LEVC" : "LEVI", 4);
        const std::size_t end = bytes.size() - 3 - rng() % std::min<std::size_t>(bytes.size() - 3, 200);
        const std::size_t begin = rng() % 3 == 0 ? 0 : rng() % (end + 1);
        ExpectEverySearchFinds(bytes, begin, end, "round " + std::to_string(round));
        if (HasFailure())
            return;
    }
}

TEST(FastPathSamenessTest, CandidatesAreFoundWhereTheyAreAsDenseAsTheyCanBe)
{
    // Patterns repeated over stretches longer than the search takes at a
    // time: the most places that pass a sieve of 'L' and 'V' two bytes on
    // ("LLVV"), the most tags ("LEVC" back to back, which fill the room kept
    // for what a stretch finds), and mixes of the two.
    const char* patterns[] = {"LLVV", "LEVC", "LEVI", "LEVCLLVV", "LEVILEVILLVVLEVC", "LLEVVLEVI", "LEV", "LLVVLEVCLEV"};
    for (const char* pattern : patterns) {
        for (std::size_t size : {63u, 64u, 65u, 127u, 128u, 129u, 4096u, 4097u, 12288u + 5u}) {
            std::vector<std::uint8_t> bytes(size + 3);
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(pattern[i % std::strlen(pattern)]);
            for (std::size_t begin : {0u, 1u, 2u, 3u, 61u})
                if (begin <= size)
                    ExpectEverySearchFinds(bytes, begin, size, std::string(pattern) + " over " + std::to_string(size) +
                                                                   " from " + std::to_string(begin));
        }
    }
}

TEST(FastPathSamenessTest, LargeRecordsAreFoundAsTheByteByByteScanFindsThem)
{
    Generator gen(4321);
    int large = 0;
    int small = 0;
    for (int round = 0; round < 150; ++round) {
        std::vector<std::uint8_t> bytes = gen.RandomPlugin(true);
        CLeveledListArray fast, plain;
        ScanLists(bytes, fast);
        PlainScan(bytes, plain);
        ASSERT_EQ(Dump(fast), Dump(plain)) << "round " << round;
        for (int i = 0; i < fast.GetCount(); ++i)
            ++(fast.GetAt(i)->GetCount() > 2000 ? large : small);
    }
    EXPECT_GT(large, 30) << "well-formed large lists must be among them";
    EXPECT_GT(small, 500) << "and small lists, some hidden in faulty large records";
}

// A file that ends `past` bytes before its last record's data would: a large
// list record, with small lists inside.
std::vector<std::uint8_t> ClaimingPastTheEnd(Generator& gen, std::uint32_t past)
{
    std::vector<std::uint8_t> bytes = gen.RandomPlugin();
    const std::size_t start = bytes.size();
    CLeveledList list = MakeList("claims", true);
    for (int i = 0; i < 4000; ++i)
        list.AppendEntry(i % 50, "c" + std::to_string(i));
    for (int i = 0; i < 5; ++i) {
        auto record = i == 0 ? ListRecord(list) : ListRecord(gen.RandomList(3));
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    LittleEndian::Put<std::uint32_t>(bytes.data() + start + 4,
                                     static_cast<std::uint32_t>(bytes.size() - start - 16 + past));
    return bytes;
}

TEST(FastPathSamenessTest, FilesReadInChunksFindWhatTheWholeBufferScanFinds)
{
    // Files of a few megabytes, so that records of up to 64 KiB and larger
    // ones straddle the edges of the chunks at many places, read one after
    // another as the merge of a load order reads them: on the calling thread,
    // or read ahead. Some files are made to end at a large record.
    Generator gen(77);
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::string> expected;
    for (int round = 0; round < 9; ++round) {
        std::vector<std::uint8_t> bytes;
        if (round == 6)
            bytes = ListRecord(MakeList("alone", false, Entries(5000, {7, "large_alone"})));
        else if (round == 7 || round == 8)
            bytes = ClaimingPastTheEnd(gen, round == 7 ? 0 : 1);
        const std::size_t size = round < 2 ? 5 * round : round < 6 ? (3u << 20) + static_cast<std::size_t>(gen.Pick(99999)) : 0;
        while (bytes.size() < size) {
            auto piece = gen.RandomPlugin(gen.Pick(40) == 0);
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            if (gen.Pick(50) == 0) {
                CLeveledList huge = MakeList("huge", false);
                int entries = 1000 + gen.Pick(2100);
                for (int i = 0; i < entries; ++i)
                    huge.AppendEntry(i, "x" + std::to_string(i));
                auto record = ListRecord(huge);
                bytes.insert(bytes.end(), record.begin(), record.end());
            }
        }
        paths.push_back(dir.Write("round" + std::to_string(round) + ".esp", bytes));
        CLeveledListArray whole, plain;
        ScanLists(bytes, whole);
        PlainScan(bytes, plain);
        ASSERT_EQ(Dump(whole), Dump(plain)) << paths.back();
        if (round > 1 && round < 6) {
            ASSERT_GT(whole.GetCount(), 500);
        }
        expected.push_back(Dump(whole));
    }

    for (ChunkedReading reading : {ChunkedReading{kLargestSmallRecord, 0}, ChunkedReading{kLargestSmallRecord, 3},
                                   ChunkedReading{kLargestSmallRecord + 1, 1}, ChunkedReading{100003, 2},
                                   ChunkedReading{1 << 20, 2}, ChunkedReading{}}) {
        const std::string how = (reading.chunkBytes ? std::to_string(*reading.chunkBytes) : "automatic") +
                                " bytes at a time, " +
                                (reading.threads ? std::to_string(*reading.threads) : "automatic") + " threads";
        for (std::size_t i = 0; i < paths.size(); ++i) {
            ChunkedReader reader(InputFile(paths[i]), reading);
            CLeveledListArray lists;
            reader.Read(lists);
            ASSERT_EQ(Dump(lists), expected[i]) << paths[i] << ", " << how;
        }
    }
    // Whole files side by side, also with room for nothing to be held ahead;
    // and with each file's lists given back, to be freed while the next are read.
    for (ReadAheadSettings reading : {ReadAheadSettings{0, 2}, ReadAheadSettings{4, 2}, ReadAheadSettings{4, 100, 1},
                                      ReadAheadSettings{1, 2}}) {
        for (bool giveBack : {false, true}) {
            const std::string how = "read ahead on " + std::to_string(*reading.threads) + " threads, " +
                                    std::to_string(reading.filesAhead) + " files, " +
                                    std::to_string(reading.mostHeld) + " entries" + (giveBack ? ", given back" : "");
            PluginSequenceReader reader(paths, reading);
            for (std::size_t i = 0; i < paths.size(); ++i) {
                CLeveledListArray lists = reader.ReadNext();
                ASSERT_EQ(Dump(lists), expected[i]) << paths[i] << ", " << how;
                if (giveBack)
                    reader.GiveBack(std::move(lists));
            }
        }
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        CLeveledListArray lists;
        ReadPlugin(lists, paths[i]);
        ASSERT_EQ(Dump(lists), expected[i]) << paths[i];
    }
}

TEST(FastPathSamenessTest, ListRecordsParseAsTheFieldByFieldReadParsesThem)
{
    Generator gen(23);
    for (int round = 0; round < 3000; ++round) {
        const CLeveledList made = gen.RandomList(round % 50 == 0 ? 300 : 20);
        const auto record = ListRecord(made);
        std::vector<std::uint8_t> data(record.begin() + 16, record.end());
        // Faults of every kind a reader meets: cut anywhere, a byte changed
        // (a NUL gone, one more, a count or a size field), a count far off.
        const int faults = gen.Pick(4);
        for (int f = 0; f < faults && !data.empty(); ++f) {
            const std::size_t at = static_cast<std::size_t>(gen.Pick(static_cast<int>(data.size())));
            switch (gen.Pick(4)) {
            case 0:
                data.resize(at);
                break;
            case 1:
                data[at] = data[at] ? 0 : 'x';
                break;
            case 2:
                data[at] ^= static_cast<std::uint8_t>(1 + gen.Pick(255));
                break;
            default:
                if (data.size() >= made.m_strName.size() + 42)
                    LittleEndian::Put<std::uint32_t>(data.data() + made.m_strName.size() + 38,
                                                     static_cast<std::uint32_t>(made.GetCount() + gen.Pick(5) - 2));
                break;
            }
        }
        const bool creature = gen.Pick(2) == 1;
        auto fast = ParseListRecord(data, creature);
        auto plain = PlainParse(data, creature);
        ASSERT_EQ(fast == nullptr, plain == nullptr) << "round " << round;
        if (!fast)
            continue;
        CLeveledListArray fastOne, plainOne;
        fastOne.Add(std::move(fast));
        plainOne.Add(std::move(plain));
        ASSERT_EQ(Dump(fastOne), Dump(plainOne)) << "round " << round;
    }
}

TEST(FastPathSamenessTest, IdsOfEveryLengthParseAsTheFieldByFieldReadParsesThem)
{
    // The search for an id's NUL takes the bytes in blocks, and near the end
    // of the data the last block: every length about a block's edges, ids
    // first or last, the data cut short of its end by every few bytes.
    for (std::size_t length = 0; length <= 70; ++length) {
        for (const bool last : {false, true}) {
            CLeveledList made = MakeList(std::string(length % 33, 'n'), length % 2 == 1);
            if (last)
                made.AppendEntry(3, "x");
            made.AppendEntry(7, std::string(length, static_cast<char>('a' + length % 26)));
            if (!last)
                made.AppendEntry(9, "y");
            const auto record = ListRecord(made);
            for (std::size_t cut = 0; cut <= 14 && cut <= record.size() - 16; ++cut) {
                const std::vector<std::uint8_t> data(record.begin() + 16, record.end() - static_cast<std::ptrdiff_t>(cut));
                auto fast = ParseListRecord(data, made.m_bCreature == 1);
                auto plain = PlainParse(data, made.m_bCreature == 1);
                ASSERT_EQ(fast == nullptr, plain == nullptr) << "id of " << length << ", cut by " << cut;
                ASSERT_EQ(fast == nullptr, cut > 0) << "id of " << length << ", cut by " << cut;
                if (!fast)
                    continue;
                ASSERT_EQ(DumpUnmarked(*fast), DumpUnmarked(*plain)) << "id of " << length;
            }
            // The id's own subrecord size, which the reader does not go by,
            // saying anything else: the id still ends at its first NUL.
            const std::size_t idSize = 16 + made.m_strName.size() + 42 + (last ? 20 : 0) + 4;
            const std::uint32_t truth = static_cast<std::uint32_t>(length + 1);
            ASSERT_EQ(LittleEndian::Read<std::uint32_t>(record.data() + idSize), truth) << "id of " << length;
            for (const std::uint32_t said : {0u, 1u, truth - 1, truth + 1, truth + 2, 31u, 32u, 33u, 0xFFFFFFFFu}) {
                std::vector<std::uint8_t> data(record.begin() + 16, record.end());
                LittleEndian::Put<std::uint32_t>(data.data() + idSize - 16, said);
                // And a NUL where the size would end the id, inside it.
                for (const bool nulThere : {false, true}) {
                    if (nulThere && said > 0 && said - 1 < length)
                        data[idSize - 16 + 4 + said - 1] = 0;
                    auto fast = ParseListRecord(data, false);
                    auto plain = PlainParse(data, false);
                    ASSERT_EQ(fast == nullptr, plain == nullptr) << "id of " << length << " said " << said;
                    if (fast) {
                        ASSERT_EQ(DumpUnmarked(*fast), DumpUnmarked(*plain)) << "id of " << length << " said " << said;
                    }
                }
            }
        }
    }
}

TEST(FastPathSamenessTest, IdsThatRunIntoTheBytesAfterThemAreReadAsTheFieldByFieldReadReadsThem)
{
    // The reader checks an id against the room left for the ids only, which
    // must keep every field of its entry and of those after it inside the
    // record: each id's NUL moved to every byte after it, up to the record's
    // last, ids of lengths about the blocks the search takes.
    for (const std::size_t length : {std::size_t{1}, std::size_t{20}, std::size_t{31}, std::size_t{40}}) {
        CLeveledList made = MakeList("runs", false);
        for (int entry = 0; entry < 3; ++entry)
            made.AppendEntry(entry + 1, std::string(length, static_cast<char>('a' + entry)));
        const auto record = ListRecord(made);
        const std::size_t firstId = 16 + made.m_strName.size() + 50;
        for (int entry = 0; entry < 3; ++entry) {
            const std::size_t nul = firstId + static_cast<std::size_t>(entry) * (length + 19) + length;
            for (std::size_t moved = nul + 1; moved < record.size(); ++moved) {
                std::vector<std::uint8_t> data(record.begin() + 16, record.end());
                ASSERT_EQ(data[nul - 16], 0) << length;
                data[nul - 16] = 'x';
                data[moved - 16] = 0;
                auto fast = ParseListRecord(data, false);
                auto plain = PlainParse(data, false);
                ASSERT_EQ(fast == nullptr, plain == nullptr) << length << ", entry " << entry << ", NUL at " << moved;
                if (fast) {
                    ASSERT_EQ(DumpUnmarked(*fast), DumpUnmarked(*plain)) << length << ", entry " << entry;
                }
            }
        }
    }
}

TEST(FastPathSamenessTest, IdsSideBySideParseAsTheFieldByFieldReadParsesThem)
{
    // A short id is copied in a block (of 32 or 64 bytes) that may reach into
    // the room of the ids after it, never past the last: every pair of
    // lengths about the blocks' sizes, then a last id of every length, so
    // that the room left after each is every size about theirs.
    for (std::size_t first = 0; first <= 70; ++first) {
        for (std::size_t second = 0; second <= 70; ++second) {
            for (const std::size_t tail : {std::size_t{0}, std::size_t{1}, second}) {
                CLeveledList made = MakeList("pairs", false);
                made.AppendEntry(1, std::string(first, 'f'));
                made.AppendEntry(2, std::string(second, 's'));
                made.AppendEntry(3, std::string(tail, 't'));
                const auto record = ListRecord(made);
                const std::vector<std::uint8_t> data(record.begin() + 16, record.end());
                auto fast = ParseListRecord(data, false);
                auto plain = PlainParse(data, false);
                ASSERT_TRUE(fast && plain) << first << ", " << second << ", " << tail;
                ASSERT_EQ(DumpUnmarked(*fast), DumpUnmarked(*plain)) << first << ", " << second << ", " << tail;
                ASSERT_EQ(fast->m_entries.Text().size(), first + second + tail);
            }
        }
    }
}

// Each list's lookup must find the first list of its name and kind, as a
// walk from the start does.
void ExpectItFindsTheFirstOfEach(const CLeveledListArray& lists, int round)
{
    std::map<std::pair<std::string, int>, int> first;
    for (int i = 0; i < lists.GetCount(); ++i)
        first.emplace(std::pair(lists.GetAt(i)->m_strName, lists.GetAt(i)->m_bCreature), i);
    for (int i = 0; i < lists.GetCount(); ++i) {
        const CLeveledList& l = *lists.GetAt(i);
        ASSERT_EQ(lists.FindList(l.m_strName, l.m_bCreature), lists.GetAt(first.at({l.m_strName, l.m_bCreature})))
            << "round " << round << ", list " << i;
    }
}

// A copy finds its lists by what the array keeps beside them.
void ExpectACopyFindsTheFirstOfEach(const CLeveledListArray& lists, int round)
{
    ExpectItFindsTheFirstOfEach(CLeveledListArray(lists), round);
}

TEST(FastPathSamenessTest, MergesMatchTheLinearRules)
{
    Generator gen(99);
    for (int round = 0; round < 200; ++round) {
        // Long lists on some rounds, so that those out of order are searched by
        // level; on two, arrays of many lists, so that the index grows halfway.
        int maxEntries = round % 4 == 0 ? 400 : 12;
        const bool many = round % 100 == 7;
        const int lists = many ? 800 : 30;
        const int names = many ? 1500 : 40;
        if (many)
            maxEntries = 3;
        CLeveledListArray fastMaster = gen.RandomArray(gen.Pick(lists), maxEntries, names);
        CLeveledListArray plainMaster;
        for (int i = 0; i < fastMaster.GetCount(); ++i) {
            auto copy = std::make_unique<CLeveledList>();
            copy->CopyFrom(*fastMaster.GetAt(i));
            plainMaster.Add(std::move(copy));
        }
        // And a master that takes the lists it lacks from a source used up.
        CLeveledListArray movingMaster = fastMaster;
        for (int plugin = 0; plugin < 5; ++plugin) {
            // Room made beforehand, on some rounds: before the index is built
            // (the first plugin) or once it is, for fewer lists than come or more.
            if (round % 3 == 1 && plugin == round % 5) {
                fastMaster.Reserve(static_cast<std::size_t>(fastMaster.GetCount() + gen.Pick(3 * lists)));
                movingMaster.Reserve(static_cast<std::size_t>(movingMaster.GetCount() + gen.Pick(3 * lists)));
            }
            CLeveledListArray source = gen.RandomArray(gen.Pick(lists), maxEntries, names);
            int fastMerged = -1, fastAdded = -1, plainMerged = -2, plainAdded = -2;
            fastMaster.MergeFrom(source, fastMerged, fastAdded);
            CLeveledListArray plainLeft;
            PlainArrayMerge(plainMaster, source, plainMerged, plainAdded, &plainLeft);
            ASSERT_EQ(fastMerged, plainMerged) << "round " << round;
            ASSERT_EQ(fastAdded, plainAdded) << "round " << round;
            ASSERT_EQ(Dump(fastMaster), Dump(plainMaster)) << "round " << round;

            CLeveledListArray usedUp = source;
            int movedMerged = -3, movedAdded = -3;
            movingMaster.MergeFrom(std::move(usedUp), movedMerged, movedAdded);
            ASSERT_EQ(movedMerged, plainMerged) << "round " << round;
            ASSERT_EQ(movedAdded, plainAdded) << "round " << round;
            ASSERT_EQ(Dump(movingMaster), Dump(plainMaster)) << "round " << round;
            ASSERT_EQ(Dump(usedUp), Dump(plainLeft)) << "round " << round;
        }
        ExpectACopyFindsTheFirstOfEach(fastMaster, round);
        ExpectACopyFindsTheFirstOfEach(movingMaster, round);
        ExpectItFindsTheFirstOfEach(fastMaster, round);
        ExpectItFindsTheFirstOfEach(movingMaster, round);
    }
}

// A mod's version of a list: the list's own entries in their order, some left
// out, some taken twice, new ones put in between, and now and then a stretch
// of them out of order; ids that share their ends and sizes among them.
Entries VersionOf(Generator& gen, const CLeveledList& list)
{
    Entries version;
    auto newEntry = [&] {
        static const char* const kLike[] = {"x_alike_0001", "y_alike_0001", "alike_0001", "x_alike_0002", "ab", "ba", ""};
        const int level = gen.Pick(4) == 0 ? gen.Pick(40) : (version.empty() ? 1 : version.back().first + gen.Pick(2));
        return std::pair(level, gen.Pick(2) ? std::string(kLike[gen.Pick(7)]) : gen.RandomId());
    };
    for (const auto& e : list.m_entries) {
        while (gen.Pick(5) == 0)
            version.push_back(newEntry());
        if (gen.Pick(8) != 0)
            version.emplace_back(e.m_nLevel, std::string(e.m_strId));
        if (gen.Pick(20) == 0)
            version.emplace_back(e.m_nLevel, std::string(e.m_strId));
    }
    while (gen.Pick(3) == 0)
        version.push_back(newEntry());
    if (!version.empty() && gen.Pick(6) == 0) {
        const std::size_t from = static_cast<std::size_t>(gen.Pick(static_cast<int>(version.size())));
        const std::size_t to = from + static_cast<std::size_t>(gen.Pick(static_cast<int>(version.size() - from) + 1));
        std::reverse(version.begin() + static_cast<std::ptrdiff_t>(from), version.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return version;
}

TEST(FastPathSamenessTest, MergesOfVersionsOfAListMatchTheLinearRules)
{
    // The merge follows the old entries from the last one it found, in
    // stretches that run alike and a few entries ahead: sources that follow
    // the list closely, with every kind of step aside, merged one after
    // another into a list that grows (long lists among them, many entries of
    // one level in some, some out of order).
    Generator gen(7);
    for (int round = 0; round < 400; ++round) {
        const int most = round % 5 == 0 ? 120 : 30;
        Entries entries;
        int level = gen.Pick(3);
        const int steps = round % 7 == 0 ? 1 : 3;  // one level for all, on some rounds
        for (int i = gen.Pick(most + 1); i > 0; --i) {
            level += steps == 1 ? 0 : gen.Pick(steps);
            entries.emplace_back(level, gen.Pick(3) ? "bench_item_" + std::to_string(gen.Pick(60)) : gen.RandomId());
        }
        if (round % 4 == 1 && entries.size() > 1)
            std::swap(entries.front(), entries[static_cast<std::size_t>(gen.Pick(static_cast<int>(entries.size())))]);
        CLeveledList fast = MakeList("l", false, entries);
        CLeveledList plain = MakeList("l", false, entries);
        for (int merge = 0; merge < 6; ++merge) {
            CLeveledList source = MakeList("l", false, VersionOf(gen, merge % 2 ? fast : MakeList("l", false, entries)));
            // A source merged into itself: its ids' bytes are no longer in entry order.
            if (merge % 3 == 2)
                source.MergeFrom(MakeList("l", false, VersionOf(gen, fast)));
            fast.MergeFrom(source);
            PlainListMerge(plain, source);
            ASSERT_EQ(Render(fast), Render(plain)) << "round " << round << ", merge " << merge;
            ASSERT_EQ(Marks(fast), Marks(plain)) << "round " << round << ", merge " << merge;
        }
    }
}

// A list's record as the writer's rules lay it out, field by field.
std::vector<std::uint8_t> PlainRecord(const CLeveledList& l)
{
    const int flags = l.m_bCreature ? (l.m_bAllLevels ? 1 : 0) : (l.m_bEachItem ? 1 : 0) | (l.m_bAllLevels ? 2 : 0);
    std::vector<TestEntry> entries;
    for (int e = 0; e < l.GetCount(); ++e)
        entries.push_back({l.GetLevel(e), l.GetId(e)});
    return ListRecordBytes(l.m_bCreature ? "LEVC" : "LEVI", l.m_strName, static_cast<std::uint8_t>(flags),
                           static_cast<std::uint8_t>(l.m_nChanceNone), entries, l.m_bCreature ? "CNAM" : "INAM")
        .bytes();
}

// The file as the writer's rules lay it out.
std::vector<std::uint8_t> PlainFile(const CLeveledListArray& lists)
{
    std::vector<std::uint8_t> bytes = HeaderRecord(static_cast<std::uint32_t>(lists.GetCount()));
    for (int i = 0; i < lists.GetCount(); ++i) {
        const std::vector<std::uint8_t> record = PlainRecord(*lists.GetAt(i));
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// Where an id of `length` bytes may hold a NUL: at its first, a middle and
// its last byte; `length` itself for none.
std::set<std::size_t> NulPlaces(std::size_t length)
{
    if (length == 0)
        return {0};
    return {length, 0, length / 2, length - 1};
}

TEST(FastPathSamenessTest, IdsOfEveryLengthAreWrittenWhereverTheyLie)
{
    // The writer moves an id's bytes in pieces of fixed size that read before
    // and after it within the list's ids: an id of each length from 0 to 40,
    // first, inside and last in a list, among ids short and long, with the
    // ids' bytes in entry order or (after a merge) not, the id holding a NUL
    // at its first, a middle or its last byte, or none.
    Generator gen(2027);
    int lists = 0;
    for (std::size_t length = 0; length <= 40; ++length)
        for (const std::size_t others : {0u, 1u, 2u, 5u})
            for (std::size_t at = 0; at <= others; ++at)
                for (const int merged : {0, 1})
                for (const std::size_t nulAt : NulPlaces(length)) {
                    std::string id(length, ' ');
                    for (std::size_t i = 0; i < length; ++i)
                        id[i] = static_cast<char>('a' + (i * 5 + length) % 26);
                    if (nulAt < length)
                        id[nulAt] = '\0';
                    Entries entries;
                    for (std::size_t i = 0; i < others; ++i) {
                        const std::size_t size = static_cast<std::size_t>(gen.Pick(3) == 0 ? gen.Pick(40) : gen.Pick(6));
                        entries.emplace_back(20 + gen.Pick(10), std::string(size, static_cast<char>('A' + i)));
                    }
                    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), {20 + gen.Pick(10), id});
                    CLeveledList list = MakeList("list", gen.Pick(2) == 1);
                    if (merged) {
                        // Ids of lower levels merged in go before the others
                        // in the list, yet behind them in the ids' bytes.
                        Entries low(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(at) + 1);
                        for (auto& entry : low)
                            entry.first -= 20;
                        list = MakeList("list", list.m_bCreature != 0,
                                        Entries(entries.begin() + static_cast<std::ptrdiff_t>(at) + 1, entries.end()));
                        list.MergeFrom(MakeList("list", list.m_bCreature != 0, low));
                    } else {
                        list = MakeList("list", list.m_bCreature != 0, entries);
                    }
                    ASSERT_EQ(list.GetCount(), static_cast<int>(others) + 1);
                    const std::string setting = "id of " + std::to_string(length) + " bytes, entry " +
                                                std::to_string(at) + " of " + std::to_string(others + 1) +
                                                (merged ? ", merged" : "") +
                                                (nulAt < length ? ", NUL at " + std::to_string(nulAt) : "");
                    ASSERT_EQ(ListRecord(list), PlainRecord(list)) << setting;
                    lists += nulAt == length ? 1 : 0;
                }
    EXPECT_EQ(lists, 41 * (1 + 2 + 3 + 6) * 2);
}

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A master as merges leave it: lists with entries of both marks, some that
// the file cannot give back as they are (a creature list that claims "each
// item", a flag of 2, an id with a NUL inside).
CLeveledListArray MergedMaster(Generator& gen, int lists, int maxEntries)
{
    CLeveledListArray master = gen.RandomArray(lists, maxEntries);
    int merged = 0, added = 0;
    master.MergeFrom(gen.RandomArray(lists, maxEntries), merged, added);
    for (int i = 0; i < master.GetCount(); ++i) {
        CLeveledList& l = *master.GetAt(i);
        if (l.m_bCreature && gen.Pick(8) == 0)
            l.m_bEachItem = 1;
        if (gen.Pick(16) == 0)
            l.m_bAllLevels = 2;  // what a reader gives as 1
        if (gen.Pick(16) == 0)
            l.AppendEntry(gen.Pick(30), std::string("nul\0inside", 11));
    }
    return master;
}

// Asked for, the digests cover the records once each, block after block,
// each the digest of its bytes in the file, taken in one go or piece by
// piece; not asked for, there are none.
void ExpectDigestsOfTheBlocks(const RecordPlaces& places, const RecordBlocking& how,
                              std::span<const std::uint8_t> records, Generator& gen, const std::string& setting)
{
    if (!how.digests) {
        EXPECT_TRUE(places.digests.empty()) << setting;
        return;
    }
    std::vector<BlockDigest> blocks = places.digests;
    std::sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    std::uint64_t next = 0;
    for (const BlockDigest& block : blocks) {
        ASSERT_EQ(block.at, next) << setting;
        ASSERT_LE(block.at + block.size, records.size()) << setting;
        const auto bytes = records.subspan(block.at, block.size);
        EXPECT_EQ(block.digest, DigestOf(bytes)) << setting << ", block at " << block.at;
        DigestOfPieces pieces;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t size = std::min(bytes.size() - at, static_cast<std::size_t>(1 + gen.Pick(5000)));
            pieces.Add(bytes.subspan(at, size));
            at += size;
        }
        EXPECT_EQ(block.digest, pieces.Digest()) << setting << ", block at " << block.at << " in pieces";
        next += block.size;
    }
    EXPECT_EQ(next, records.size()) << setting;
}

TEST(FastPathSamenessTest, DigestsForWiderVectorsAreThePlainDigests)
{
    // Of every length around the sizes where the digest changes its way, in
    // one go and in pieces: the kernels this processor runs give the plain
    // kernel's digest, and a byte changed anywhere changes it.
    std::vector<std::pair<const char*, digest::Kernel>> kernels = {{"plain", digest::Plain()}};
#if defined(__x86_64__) && !defined(_WIN32)
    if (__builtin_cpu_supports("avx2"))
        kernels.emplace_back("avx2", digest::Avx2());
    if (__builtin_cpu_supports("avx512f"))
        kernels.emplace_back("avx512", digest::Avx512());
#endif
    Generator gen(3131);
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 300; ++size)
        sizes.push_back(size);
    for (const std::size_t around : {1024, 2048, 4096, 65536, 1 << 20})
        for (std::size_t size = around - 70; size <= around + 70; size += 7)
            sizes.push_back(size);
    const auto same = [](digest::Digest a, digest::Digest b) { return a.low == b.low && a.high == b.high; };
    for (const std::size_t size : sizes) {
        std::vector<std::uint8_t> bytes(size);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(gen.Pick(256));
        const digest::Digest plain = digest::Plain().of(bytes.data(), size);
        const std::size_t at = size ? static_cast<std::size_t>(gen.Pick(static_cast<int>(size))) : 0;
        for (const auto& [name, kernel] : kernels) {
            const std::string setting = std::string(name) + ", " + std::to_string(size) + " bytes";
            EXPECT_TRUE(same(kernel.of(bytes.data(), size), plain)) << setting;
            alignas(digest::kStateAlignment) std::uint8_t state[digest::kStateBytes];
            kernel.reset(&state);
            for (std::size_t done = 0; done < size;) {
                const std::size_t piece = std::min(size - done, static_cast<std::size_t>(1 + gen.Pick(3000)));
                kernel.add(&state, bytes.data() + done, piece);
                done += piece;
            }
            EXPECT_TRUE(same(kernel.digest(&state), plain)) << setting << " in pieces";
            if (size == 0)
                continue;
            const std::uint8_t kept = bytes[at];
            bytes[at] = static_cast<std::uint8_t>(kept ^ (1 + gen.Pick(255)));
            EXPECT_FALSE(same(kernel.of(bytes.data(), size), plain)) << setting << ", byte " << at << " changed";
            bytes[at] = kept;
        }
    }
}

TEST(FastPathSamenessTest, WrittenFilesHoldTheRecordsAsTheRulesLayThemOut)
{
    // Up to a few megabytes, so that the records are handed over in several
    // pieces, a record now and then cut by a piece's end.
    Generator gen(5150);
    TempDir dir;
    const std::string path = dir.Path("master.esp");
    for (int round = 0; round < 12; ++round) {
        const CLeveledListArray lists = MergedMaster(gen, round % 3 == 0 ? 200 : gen.Pick(20), round % 3 == 0 ? 400 : 12);
        WritePluginFile(path, lists);
        const std::vector<std::uint8_t> plain = PlainFile(lists);
        ASSERT_EQ(FileBytes(path), plain) << "round " << round;
        // Built ahead on worker threads, in blocks taken in order: blocks of
        // one record each, of a few, and of many, more blocks than the
        // builders have room for at once.
        for (RecordBlocking how : {RecordBlocking{0, 1}, RecordBlocking{1, 1}, RecordBlocking{2, 1},
                                   RecordBlocking{3, 1}, RecordBlocking{3, 3000}, RecordBlocking{8, 1},
                                   RecordBlocking{8, 20000}, RecordBlocking{2, 1 << 20}, RecordBlocking{}}) {
            const std::string setting = "round " + std::to_string(round) + ", " +
                                        (how.threads ? std::to_string(*how.threads) : "automatic") + " threads, " +
                                        std::to_string(how.blockBytes) + " bytes";
            std::vector<std::uint8_t> built = HeaderRecord(static_cast<std::uint32_t>(lists.GetCount()));
            std::size_t blocks = 0;
            BuildRecordBlocks(lists, how, [&](std::span<const std::uint8_t> block) {
                // Whole records, the last one taking it to its size.
                std::size_t at = 0;
                std::size_t last = 0;
                while (at + 8 <= block.size()) {
                    last = at;
                    at += 16 + (block[at + 4] | block[at + 5] << 8 | block[at + 6] << 16 |
                                static_cast<std::size_t>(block[at + 7]) << 24);
                }
                EXPECT_EQ(at, block.size()) << setting << ", block " << blocks;
                EXPECT_LT(last, how.blockBytes) << setting << ", block " << blocks;
                built.insert(built.end(), block.begin(), block.end());
                ++blocks;
            });
            ASSERT_EQ(built, plain) << setting;
            if (how.blockBytes == 1) {
                ASSERT_EQ(blocks, std::max<std::size_t>(1, static_cast<std::size_t>(lists.GetCount()))) << setting;
            }
        }
        // Placed beforehand, the builders also note for each list whether
        // reading its record gives it back: as reading it does. Blocks put
        // where they begin, in whatever order they come, make the same file;
        // so do blocks whose records the builders place as they go, the
        // places as placing them beforehand finds them.
        enum class Build { InOrder, AtTheirPlaces, PlacedAsBuilt };
        for (const Build build : {Build::InOrder, Build::AtTheirPlaces, Build::PlacedAsBuilt})
            for (RecordBlocking how : {RecordBlocking{0, 1}, RecordBlocking{3, 3000}, RecordBlocking{2, 1 << 20},
                                       RecordBlocking{}}) {
                const bool unordered = build != Build::InOrder;
                const bool placing = build == Build::PlacedAsBuilt;
                how.digests = how.blockBytes != 1;
                RecordPlaces places = placing ? RecordPlaces{} : PlaceRecords(lists);
                std::vector<std::uint8_t> built = HeaderRecord(static_cast<std::uint32_t>(lists.GetCount()));
                const std::size_t first = built.size();
                if (unordered) {
                    built.resize(plain.size(), 0);
                    std::vector<int> put(plain.size(), 0);
                    const auto putAt = [&](std::uint64_t at, std::span<const std::uint8_t> block) {
                        ASSERT_LE(first + at + block.size(), built.size()) << "round " << round;
                        std::copy(block.begin(), block.end(), built.begin() + static_cast<std::ptrdiff_t>(first + at));
                        for (std::size_t i = 0; i < block.size(); ++i)
                            ++put[first + at + i];
                    };
                    if (placing)
                        BuildRecordBlocksPlacing(lists, places, how, putAt);
                    else
                        BuildRecordBlocksUnordered(lists, places, how, putAt);
                    if (placing) {
                        ASSERT_EQ(places.starts, PlaceRecords(lists).starts) << "round " << round;
                    }
                    ASSERT_EQ(std::count(put.begin() + static_cast<std::ptrdiff_t>(first), put.end(), 1),
                              static_cast<std::ptrdiff_t>(plain.size() - first))
                        << "round " << round << ": every byte put once";
                } else {
                    BuildRecordBlocks(lists, places, how, [&](std::span<const std::uint8_t> block) {
                        built.insert(built.end(), block.begin(), block.end());
                    });
                }
                ASSERT_EQ(built, plain) << "round " << round << (unordered ? ", unordered" : "")
                                        << (placing ? ", placing" : "");
                ASSERT_EQ(places.starts.size(), static_cast<std::size_t>(lists.GetCount()) + 1) << "round " << round;
                ASSERT_EQ(places.readBack.size(), static_cast<std::size_t>(lists.GetCount())) << "round " << round;
                ASSERT_EQ(first + places.starts.back(), plain.size()) << "round " << round;
                ExpectDigestsOfTheBlocks(places, how, std::span(plain).subspan(first), gen, "round " + std::to_string(round));
                for (int i = 0; i < lists.GetCount(); ++i) {
                    const std::size_t start = first + places.starts[static_cast<std::size_t>(i)];
                    const std::size_t end = first + places.starts[static_cast<std::size_t>(i) + 1];
                    ASSERT_EQ(end - start, 16 + U32At(plain, start + 4)) << "round " << round << ", list " << i;
                    const CLeveledList& list = *lists.GetAt(i);
                    const std::unique_ptr<CLeveledList> read = ParseListRecord(
                        std::span<const std::uint8_t>(plain).subspan(start + 16, end - start - 16), list.m_bCreature != 0);
                    const bool givesBack = read && DumpUnmarked(*read) == DumpUnmarked(list);
                    EXPECT_EQ(places.readBack[static_cast<std::size_t>(i)] != 0, givesBack)
                        << "round " << round << ", list " << i << ": " << DumpUnmarked(list);
                    EXPECT_EQ(places.marked[static_cast<std::size_t>(i)] != 0, Marks(list).find_first_not_of('0') != std::string::npos)
                        << "round " << round << ", list " << i << ": " << Marks(list);
                }
            }
    }
}

TEST(FastPathSamenessTest, BlockBuildersRefuseAListThatCannotBeStoredBeforeItsBlockIsTaken)
{
    // A level or a chance none outside what the format holds, anywhere among
    // the lists: the block that holds it is never taken, and the build
    // raises, whatever the blocks and threads. Placed beforehand, only the
    // levels are the builders' to look at.
    Generator gen(7171);
    for (int round = 0; round < 40; ++round) {
        CLeveledListArray lists = gen.RandomArray(50 + gen.Pick(400), 12);
        const int bad = gen.Pick(lists.GetCount());
        CLeveledList& list = *lists.GetAt(bad);
        const bool level = gen.Pick(2) == 0;
        if (level)
            list.AppendEntry(gen.Pick(2) ? 65536 + gen.Pick(1000) : -1 - gen.Pick(1000), "too_far");
        else
            list.m_nChanceNone = gen.Pick(2) ? 256 + gen.Pick(100) : -1 - gen.Pick(100);
        for (const bool placing : {false, true}) {
            if (!placing && !level)
                continue;
            for (RecordBlocking how : {RecordBlocking{0, 1, true}, RecordBlocking{3, 2000, true},
                                       RecordBlocking{8, 1, true}, RecordBlocking{std::nullopt, 1 << 20, true}}) {
                const std::string setting = "round " + std::to_string(round) + ", list " + std::to_string(bad) +
                                            (placing ? ", placing" : "") + ", " + std::to_string(how.blockBytes) +
                                            " bytes";
                RecordPlaces places = placing ? RecordPlaces{} : PlaceRecords(lists);
                const std::vector<std::uint64_t> starts = PlaceRecords(lists).starts;
                std::mutex taking;
                bool badTaken = false;
                const auto take = [&](std::uint64_t at, std::span<const std::uint8_t> block) {
                    const std::lock_guard lock(taking);
                    badTaken |= at <= starts[static_cast<std::size_t>(bad)] &&
                                starts[static_cast<std::size_t>(bad)] < at + block.size();
                };
                if (placing)
                    EXPECT_THROW(BuildRecordBlocksPlacing(lists, places, how, take), UnstorableList) << setting;
                else
                    EXPECT_THROW(BuildRecordBlocksUnordered(lists, places, how, take), UnstorableList) << setting;
                EXPECT_FALSE(badTaken) << setting;
            }
        }
    }
}

TEST(FastPathSamenessTest, LargeMastersWrittenSideBySideHoldTheRecordsAsTheRulesLayThemOut)
{
    // Enough megabytes for the blocks to be built and written by several
    // threads, in whatever order they come: as a new file that replaces the
    // master, and as the master rewritten in place (it has another name).
    Generator gen(4242);
    const CLeveledListArray lists = gen.RandomArray(1200, 900, 100000);
    const std::vector<std::uint8_t> plain = PlainFile(lists);
    ASSERT_GT(plain.size(), std::size_t{10} << 20);
    TempDir dir;
    const std::string path = dir.Path("master.esp");
    for (const bool inPlace : {false, true}) {
        std::ofstream(path, std::ios::binary) << "old";
        if (inPlace)
            std::filesystem::create_hard_link(path, dir.Path("other.esp"));
        WritePluginFile(path, lists);
        EXPECT_TRUE(FileBytes(path) == plain) << (inPlace ? "in place" : "replaced");
    }
    EXPECT_TRUE(FileBytes(dir.Path("other.esp")) == plain) << "the other name";
}

TEST(FastPathSamenessTest, BlockBuildersStopWhenTheWriteOfABlockFails)
{
    // As when the disk fills: the error reaches the caller, with blocks still
    // being built and others waiting for room, and no builder is left behind.
    // Blocks taken where they are built are taken no more once one fails.
    Generator gen(6060);
    const CLeveledListArray lists = gen.RandomArray(300, 12);
    for (const int build : {0, 1, 2})  // in order, at their places, placed as built
        for (unsigned threads : {0u, 1u, 3u, 8u})
            for (std::size_t failing : {0u, 1u, 40u, 299u}) {
                const bool unordered = build != 0;
                const std::string setting = std::to_string(threads) + " threads, block " + std::to_string(failing) +
                                            (unordered ? ", unordered" : "") + (build == 2 ? ", placing" : "");
                std::size_t taken = 0;
                const auto take = [&] {
                    if (taken++ == failing)
                        throw std::runtime_error("no space left");
                };
                RecordPlaces places = build == 2 ? RecordPlaces{} : PlaceRecords(lists);
                const auto takeAt = [&](std::uint64_t, std::span<const std::uint8_t>) { take(); };
                if (build == 2)
                    EXPECT_THROW(BuildRecordBlocksPlacing(lists, places, {threads, 1}, takeAt), std::runtime_error)
                        << setting;
                else if (unordered)
                    EXPECT_THROW(BuildRecordBlocksUnordered(lists, places, {threads, 1}, takeAt), std::runtime_error)
                        << setting;
                else
                    EXPECT_THROW(BuildRecordBlocks(lists, {threads, 1}, [&](std::span<const std::uint8_t>) { take(); }),
                                 std::runtime_error)
                        << setting;
                EXPECT_EQ(taken, failing + 1) << setting;
            }
}

TEST(FastPathSamenessTest, ReadBackGivesWhatReadingTheFileGives)
{
    // The lists written come back as they are where the file holds them so:
    // whatever differs, because the file cannot hold it or because a byte of
    // the file was changed before it was read back, must be read.
    Generator gen(8080);
    TempDir dir;
    const std::string path = dir.Path("master.esp");
    int changed = 0;
    for (int round = 0; round < 300; ++round) {
        // Now and then thousands of lists that a read gives back as they are,
        // which the read-back looks at in parts side by side.
        CLeveledListArray lists = round % 25 == 3 ? gen.RandomArray(3000 + gen.Pick(5000), 3)
                                                  : MergedMaster(gen, gen.Pick(12), round % 10 == 0 ? 300 : 10);
        // A byte of one record: anywhere in it, or its flags or its chance none.
        const std::vector<std::uint8_t> bytes = PlainFile(lists);
        std::vector<std::size_t> starts;
        for (std::size_t at = HeaderRecord(0).size(); at < bytes.size(); at += 16 + U32At(bytes, at + 4))
            starts.push_back(at);
        std::optional<std::size_t> flip;
        if (!starts.empty() && gen.Pick(3) != 0) {
            const std::size_t r = static_cast<std::size_t>(gen.Pick(static_cast<int>(starts.size())));
            const std::size_t start = starts[r];
            const std::size_t end = r + 1 < starts.size() ? starts[r + 1] : bytes.size();
            const std::size_t flags = start + 16 + 8 + U32At(bytes, start + 20) + 8;
            const int field = gen.Pick(4);
            flip = field == 0 ? flags : field == 1 ? flags + 4 + 8 : start + static_cast<std::size_t>(gen.Pick(static_cast<int>(end - start)));
        }
        const CLeveledListArray kept = lists;
        CLeveledListArray read;
        {
            MasterSession session(path, MasterSession::Locking::Throughout, FileLock::Missing::Allow);
            read = session.Write(std::move(lists), [&](const std::string& written) {
                if (flip) {
                    std::fstream file(written, std::ios::binary | std::ios::in | std::ios::out);
                    file.seekg(static_cast<std::streamoff>(*flip));
                    const char byte = static_cast<char>(file.get() ^ (1 + gen.Pick(255)));
                    file.seekp(static_cast<std::streamoff>(*flip));
                    file.put(byte);
                }
            });
        }
        CLeveledListArray expected;
        ReadPlugin(expected, path);
        ASSERT_EQ(Dump(read), Dump(expected)) << "round " << round;
        // Looked up as in the lists read: the first of each name and kind.
        std::unordered_map<const CLeveledList*, int> readAt;
        std::unordered_map<const CLeveledList*, int> expectedAt;
        for (int i = 0; i < expected.GetCount(); ++i) {
            readAt[read.GetAt(i)] = i;
            expectedAt[expected.GetAt(i)] = i;
        }
        for (int i = 0; i < expected.GetCount(); ++i) {
            const CLeveledList& list = *expected.GetAt(i);
            const CLeveledList* found = read.FindList(list.m_strName, list.m_bCreature);
            ASSERT_TRUE(readAt.count(found)) << "round " << round << ", list " << i;
            ASSERT_EQ(readAt[found], expectedAt[expected.FindList(list.m_strName, list.m_bCreature)])
                << "round " << round << ", list " << i;
        }
        // And by the read-back that finds the records' places itself.
        ASSERT_EQ(Dump(ReadBack(kept, InputFile(path))), Dump(expected)) << "round " << round;
        changed += flip ? 1 : 0;
    }
    EXPECT_GT(changed, 150) << "files changed before they are read back";
}

TEST(FastPathSamenessTest, LargeMastersReadBackFindEveryByteChangedInTheFile)
{
    // Megabytes of lists that a read gives back as they are, written in
    // several blocks and read back in pieces of each: a byte of an id changed
    // after the write, either side of a block's or a piece's end or anywhere,
    // must be read as the file holds it, the other lists coming back as they
    // were written.
    Generator gen(9090);
    const CLeveledListArray lists = gen.RandomArray(24000, 30, 100000);
    const std::vector<std::uint8_t> plain = PlainFile(lists);
    ASSERT_GT(plain.size(), 3 * RecordBlocking{}.blockBytes);
    const std::size_t records = HeaderRecord(0).size();
    // The first byte of the first id, not its NUL, at or after `from` (or
    // before it, going back).
    const auto idFrom = [&](std::size_t from, bool back) {
        const auto isId = [&](std::size_t at) {
            return (std::memcmp(&plain[at], "INAM", 4) == 0 || std::memcmp(&plain[at], "CNAM", 4) == 0) &&
                   U32At(plain, at + 4) > 1;
        };
        while (!isId(from))
            from = back ? from - 1 : from + 1;
        return from + 8;
    };
    std::vector<std::optional<std::size_t>> changes = {std::nullopt, idFrom(records, false),
                                                       idFrom(plain.size() - 8, true)};
    // Either side of where the first blocks end, each the records that reach
    // a block's size, and where a piece of 256 KiB read of them ends.
    const std::vector<std::uint64_t> starts = PlaceRecords(lists).starts;
    for (std::size_t i = 0, block = 0, blocks = 0; i + 1 < starts.size() && blocks < 2; ++i) {
        if (starts[i + 1] - starts[block] < RecordBlocking{}.blockBytes)
            continue;
        const std::size_t end = records + starts[i + 1];
        changes.insert(changes.end(), {idFrom(end, true), idFrom(end, false),
                                       idFrom(records + starts[block] + (256 << 10), true),
                                       idFrom(records + starts[block] + (256 << 10), false)});
        block = i + 1;
        ++blocks;
    }
    for (int i = 0; i < 2; ++i)
        changes.push_back(idFrom(records + static_cast<std::size_t>(gen.Pick(static_cast<int>(plain.size() / 2))), false));
    TempDir dir;
    const std::string path = dir.Path("master.esp");
    for (const std::optional<std::size_t> change : changes) {
        const std::string setting = change ? "byte " + std::to_string(*change) : "no change";
        CLeveledListArray written = lists;
        bool changed = false;
        const CLeveledListArray read = [&] {
            MasterSession session(path, MasterSession::Locking::Throughout, FileLock::Missing::Allow);
            return session.Write(std::move(written), [&](const std::string& file) {
                if (!change)
                    return;
                std::fstream bytes(file, std::ios::binary | std::ios::in | std::ios::out);
                bytes.seekp(static_cast<std::streamoff>(*change));
                changed = static_cast<bool>(bytes.put(plain[*change] == 'q' ? 'r' : 'q').flush());
            });
        }();
        CLeveledListArray expected;
        ReadPlugin(expected, path);
        ASSERT_EQ(Dump(read), Dump(expected)) << setting;
#ifdef _WIN32
        // Windows lets no other handle write to a file while it is written.
        EXPECT_FALSE(changed) << setting;
        if (change)
            continue;
#endif
        ASSERT_EQ(changed, change.has_value()) << setting;
        EXPECT_EQ(Dump(read) == Dump(lists), !change) << setting;
    }
}

// A load order of many plugins looks its names up in one listing of the
// folder: each must lead to the file that the name looked up alone leads to,
// whatever the folder holds under it or near it.
TEST(FastPathSamenessTest, ALoadOrderFindsTheFilesEachNameFindsAlone)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string data = dir.Path("Data Files");
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("Plugin " + std::to_string(i) + ".esp");
        dir.Write("Data Files/" + names.back(), "");
    }
    dir.Write("Data Files/Mixed Case.esp", "");
    fs::create_directory(PathFromUtf8(dir.Path("Data Files/Folder.esp")));
#ifndef _WIN32
    fs::create_symlink("nowhere.esp", PathFromUtf8(dir.Path("Data Files/Dangling.esp")));
    dir.Write("Data Files/Caf\xc3\xa9.esp", "");  // a name of the game's code page, as Wine stores it
#endif
    for (const char* name : {"Mixed Case.esp", "mixed case.esp", "MIXED CASE.ESP", "Folder.esp", "folder.esp",
                             "Dangling.esp", "dangling.esp", "Missing.esp", "Caf\xe9.esp", "CAF\xc9.esp", ".", "",
                             "../Morrowind.ini", "plugin 4.ESP", "Plugin 3.esp"})
        names.push_back(name);

    const LoadOrderPlugins plugins = PluginsInFolder(data, names);
    ASSERT_EQ(plugins.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string alone;
        bool refused = false;
        try {
            alone = PluginPath(data, names[i]);
        } catch (const FileError& e) {
            alone = e.path();
            refused = true;
        }
        EXPECT_EQ(plugins[i].name, names[i]);
        EXPECT_EQ(plugins[i].path, alone) << names[i];
        EXPECT_EQ(static_cast<bool>(plugins[i].error), refused) << names[i];
    }
}

#ifndef _WIN32
// Every file read is named by its full path and asks for a name beside it;
// paths already plain are taken as they stand. Both must be spelt as the
// walk through the path's parts spells them, for any path. (Windows makes
// full paths itself.)
TEST(FastPathSamenessTest, FullPathsAndNamesBesideAFileAreSpeltAsThePartsSpellThem)
{
    namespace fs = std::filesystem;
    const auto plainFullPath = [](const std::string& path) {
        std::error_code ec;
        const fs::path full = fs::absolute(PathFromUtf8(path), ec);
        if (ec)
            return path;
        fs::path out;
        for (const auto& part : full)
            if (part != ".")
                out /= part;
        return Utf8FromPath(out);
    };
    const char* parts[] = {"a", "Data Files", "x.esp", ".", "..", ".quenbrook", "Caf\xe9.esp", ""};
    const char* separators[] = {"/", "/", "/", "//", "///"};
    std::mt19937 random(7);
    auto pick = [&](auto& from) { return from[random() % std::size(from)]; };
    int taken = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string path = random() % 4 ? pick(separators) : "";
        for (int n = static_cast<int>(random() % 5); n > 0; --n)
            path += std::string(pick(parts)) + (n > 1 || random() % 6 == 0 ? pick(separators) : "");
        const bool plain = path.starts_with('/') && path.find("//") == std::string::npos &&
                           path.find("/./") == std::string::npos && !path.ends_with("/.");
        taken += plain ? 1 : 0;
        ASSERT_EQ(FullPath(path), plainFullPath(path)) << '"' << path << '"';
        ASSERT_EQ(PathBeside(path, ".quenbrook-1.old"),
                  Utf8FromPath(PathFromUtf8(path).parent_path() / ".quenbrook-1.old"))
            << '"' << path << '"';
    }
    EXPECT_GT(taken, 500) << "paths taken as they stand";
}
#endif

} // namespace
