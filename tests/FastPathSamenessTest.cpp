// The reader and the merge take shortcuts (jumping between candidate bytes,
// hash lookups). These tests run the rules step by step, exactly as written,
// beside them over generated inputs and require identical results.

#include "platform/InputFile.h"
#include "plugin/ChunkedReader.h"
#include "plugin/ListRecord.h"
#include "plugin/ListScan.h"
#include "plugin/LittleEndian.h"
#include "plugin/PluginSequence.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "tests/ListHelpers.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>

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

void PlainListMerge(CLeveledList& d, const CLeveledList& s)
{
    for (auto& e : d.m_entries)
        e.m_bAdded = 0;
    for (const auto& e : s.m_entries) {
        bool found = false;
        for (const auto& f : d.m_entries)
            if (f.m_strId == e.m_strId && f.m_nLevel == e.m_nLevel && f.m_bAdded == 0) {
                found = true;
                break;
            }
        if (!found) {
            LeveledEntry copy{e.m_nLevel, e.m_strId, 0};
            d.InsertByLevel(copy);
        }
    }
}

void PlainArrayMerge(CLeveledListArray& a, const CLeveledListArray& b, int& merged, int& added)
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

class Generator
{
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    CLeveledList RandomList(int maxEntries)
    {
        CLeveledList l = MakeList("list" + std::to_string(Pick(40)), Pick(2) == 1);
        l.m_bAllLevels = Pick(2);
        l.m_bEachItem = l.m_bCreature ? 0 : Pick(2);
        l.m_nChanceNone = Pick(100);
        int count = Pick(maxEntries + 1);
        for (int i = 0; i < count; ++i)
            l.AppendEntry(Pick(30), Pick(3) ? "id" + std::to_string(Pick(25)) : "a_rather_long_object_id_" + std::to_string(Pick(5)));
        // Half ordered by level, as the game's lists mostly are: the merge takes
        // a shorter way through those.
        if (Pick(2))
            std::stable_sort(l.m_entries.begin(), l.m_entries.end(),
                             [](const LeveledEntry& a, const LeveledEntry& b) { return a.m_nLevel < b.m_nLevel; });
        return l;
    }

    CLeveledListArray RandomArray(int lists, int maxEntries)
    {
        CLeveledListArray a;
        for (int i = 0; i < lists; ++i)
            AddList(a, RandomList(maxEntries));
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

TEST(FastPathSamenessTest, ScanFindsWhatTheByteByByteScanFinds)
{
    Generator gen(1234);
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes = gen.RandomPlugin();
        CLeveledListArray fast, plain;
        ScanLists(bytes, fast);
        PlainScan(bytes, plain);
        ASSERT_EQ(Dump(fast), Dump(plain)) << "round " << round;
        found += fast.GetCount();
    }
    EXPECT_GT(found, 1000) << "the inputs must hold lists to compare";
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
            ASSERT_GT(whole.GetCount(), 1000);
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
    // Whole files side by side, also with room for nothing to be held ahead.
    for (ReadAheadSettings reading : {ReadAheadSettings{0, 2}, ReadAheadSettings{4, 2}, ReadAheadSettings{4, 100, 1}}) {
        const std::string how = "read ahead on " + std::to_string(*reading.threads) + " threads, " +
                                std::to_string(reading.filesAhead) + " files, " + std::to_string(reading.mostHeld) +
                                " entries";
        PluginSequenceReader reader(paths, reading);
        for (std::size_t i = 0; i < paths.size(); ++i)
            ASSERT_EQ(Dump(reader.ReadNext()), expected[i]) << paths[i] << ", " << how;
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        CLeveledListArray lists;
        ReadPlugin(lists, paths[i]);
        ASSERT_EQ(Dump(lists), expected[i]) << paths[i];
    }
}

TEST(FastPathSamenessTest, MergesMatchTheLinearRules)
{
    Generator gen(99);
    for (int round = 0; round < 200; ++round) {
        // Long lists on some rounds, so that those out of order are searched by level.
        int maxEntries = round % 4 == 0 ? 400 : 12;
        CLeveledListArray fastMaster = gen.RandomArray(gen.Pick(30), maxEntries);
        CLeveledListArray plainMaster;
        for (int i = 0; i < fastMaster.GetCount(); ++i) {
            auto copy = std::make_unique<CLeveledList>();
            copy->CopyFrom(*fastMaster.GetAt(i));
            plainMaster.Add(std::move(copy));
        }
        for (int plugin = 0; plugin < 5; ++plugin) {
            CLeveledListArray source = gen.RandomArray(gen.Pick(30), maxEntries);
            int fastMerged = -1, fastAdded = -1, plainMerged = -2, plainAdded = -2;
            fastMaster.MergeFrom(source, fastMerged, fastAdded);
            PlainArrayMerge(plainMaster, source, plainMerged, plainAdded);
            ASSERT_EQ(fastMerged, plainMerged) << "round " << round;
            ASSERT_EQ(fastAdded, plainAdded) << "round " << round;
            ASSERT_EQ(Dump(fastMaster), Dump(plainMaster)) << "round " << round;
        }
    }
}

} // namespace
