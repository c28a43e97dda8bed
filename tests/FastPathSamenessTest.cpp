// The reader and the merge take shortcuts (jumping between candidate bytes,
// hash lookups). These tests run the rules step by step, exactly as written,
// beside them over generated inputs and require identical results.

#include "platform/InputFile.h"
#include "plugin/ChunkedReader.h"
#include "plugin/ListRecord.h"
#include "plugin/ListScan.h"
#include "plugin/PluginSequence.h"
#include "plugin/Reader.h"
#include "plugin/Writer.h"
#include "tests/ListHelpers.h"
#include "tests/PluginBytes.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

using namespace quenbrook;

namespace {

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
        if (q < p + 16 && q < n) { p = q; continue; }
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

    // A plugin of list records mixed with noise rich in 'L', 'E', 'V' and zero bytes.
    std::vector<std::uint8_t> RandomPlugin()
    {
        std::vector<std::uint8_t> bytes;
        const char alphabet[] = {'L', 'E', 'V', 'C', 'I', 0, 0, 0, 'x', 1};
        int pieces = 1 + Pick(30);
        for (int i = 0; i < pieces; ++i) {
            if (Pick(3) == 0) {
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

TEST(FastPathSamenessTest, FilesReadInChunksFindWhatTheWholeBufferScanFinds)
{
    // Files of a few megabytes, so that records of up to 64 KiB straddle the
    // edges of the chunks at many places, read one after another as the
    // merge of a load order reads them: on the calling thread, or read ahead.
    Generator gen(77);
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::string> expected;
    for (int round = 0; round < 6; ++round) {
        std::vector<std::uint8_t> bytes;
        const std::size_t size = round == 0 ? 0 : round == 1 ? 5 : (3u << 20) + static_cast<std::size_t>(gen.Pick(99999));
        while (bytes.size() < size) {
            auto piece = gen.RandomPlugin();
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            if (gen.Pick(50) == 0) {
                CLeveledList huge = MakeList("huge", false);
                int entries = 1000 + gen.Pick(2100);
                for (int i = 0; i < entries; ++i)
                    huge.AppendEntry(i, "x" + std::to_string(i));
                if (WhyNotStorable(huge).empty()) {
                    auto record = ListRecord(huge);
                    bytes.insert(bytes.end(), record.begin(), record.end());
                }
            }
        }
        paths.push_back(dir.Write("round" + std::to_string(round) + ".esp", bytes));
        CLeveledListArray whole;
        ScanLists(bytes, whole);
        if (round > 1) {
            ASSERT_GT(whole.GetCount(), 1000);
        }
        expected.push_back(Dump(whole));
    }

    for (ChunkedReading reading : {ChunkedReading{kLargestRecord, 0}, ChunkedReading{kLargestRecord, 3},
                                   ChunkedReading{kLargestRecord + 1, 1}, ChunkedReading{1 << 20, 2},
                                   ChunkedReading{}}) {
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
