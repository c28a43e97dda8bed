#include "tests/CaseName.h"
#include "tests/ListHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

using namespace quenbrook;

namespace {

struct ListMergeCase
{
    const char* what;
    Entries destination;
    Entries source;
    std::string after;
};

class ListMergeTest : public testing::TestWithParam<ListMergeCase> {};

TEST_P(ListMergeTest, InsertsWhatTheDestinationLacks)
{
    const ListMergeCase& c = GetParam();
    CLeveledList d = MakeList("l", false, c.destination);
    d.MergeFrom(MakeList("l", false, c.source));
    EXPECT_EQ(Render(d), c.after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ListMergeTest, testing::Values(
    ListMergeCase{"placed by level", {{1, "a"}, {5, "b"}, {5, "c"}, {10, "d"}}, {{5, "e"}, {0, "f"}, {12, "g"}},
                  "0 f, 1 a, 5 b, 5 c, 5 e, 10 d, 12 g"},
    ListMergeCase{"repeat of a present entry is not taken", {{5, "a"}}, {{5, "a"}, {5, "a"}, {7, "a"}}, "5 a, 7 a"},
    ListMergeCase{"repeats are all taken when none was present", {}, {{5, "a"}, {5, "a"}, {7, "a"}},
                  "5 a, 5 a, 7 a"},
    ListMergeCase{"same id at another level is another entry", {{1, "a"}}, {{2, "a"}}, "1 a, 2 a"},
    ListMergeCase{"ids differ in letter case", {{1, "a"}}, {{1, "A"}}, "1 a, 1 A"},
    ListMergeCase{"ids are not trimmed", {{1, "a"}}, {{1, "a "}}, "1 a, 1 a "},
    ListMergeCase{"new entries of equal level keep source order", {{3, "z"}}, {{3, "b"}, {3, "a"}},
                  "3 z, 3 b, 3 a"},
    ListMergeCase{"empty source changes nothing", {{2, "a"}}, {}, "2 a"},
    ListMergeCase{"destination out of level order", {{1, "a"}, {5, "b"}, {3, "c"}}, {{4, "d"}},
                  "1 a, 4 d, 5 b, 3 c"}),
    NamedBy(&ListMergeCase::what));

TEST(ListMergeRulesTest, SecondRunInsertsNothingAndClearsMarks)
{
    CLeveledList d = MakeList("l", false, {{1, "a"}});
    CLeveledList s = MakeList("l", false, {{2, "b"}, {2, "b"}});
    d.MergeFrom(s);
    EXPECT_EQ(Render(d), "1 a, 2 b, 2 b");
    EXPECT_EQ(Marks(d), "011");
    d.MergeFrom(s);
    EXPECT_EQ(Render(d), "1 a, 2 b, 2 b");
    EXPECT_EQ(Marks(d), "000");
}

TEST(ListMergeRulesTest, DestinationKeepsItsOwnFields)
{
    CLeveledList d = MakeList("l", false, {{1, "a"}});
    d.m_nChanceNone = 5;
    CLeveledList s = MakeList("l", false, {{1, "b"}});
    s.m_nChanceNone = 90;
    s.m_bAllLevels = 1;
    s.m_bEachItem = 1;
    d.MergeFrom(s);
    EXPECT_EQ(d.m_nChanceNone, 5);
    EXPECT_EQ(d.m_bAllLevels, 0);
    EXPECT_EQ(d.m_bEachItem, 0);
    EXPECT_EQ(d.m_strName, "l");
}

// Ids are compared in words where they are long enough: an id that differs
// from a present one in any single byte, at any length, is another entry.
TEST(ListMergeRulesTest, IdsDifferingInOneByteAreOtherEntriesAtEveryLength)
{
    for (std::size_t length = 1; length <= 40; ++length) {
        std::string present;
        for (std::size_t i = 0; i < length; ++i)
            present += static_cast<char>('a' + i % 26);
        for (std::size_t at = 0; at < length; ++at) {
            std::string other = present;
            other[at] = static_cast<char>(0xE9);
            CLeveledList d = MakeList("l", false, {{3, present}});
            d.MergeFrom(MakeList("l", false, {{3, present}, {3, other}}));
            EXPECT_EQ(Render(d), "3 " + present + ", 3 " + other) << "length " << length << ", byte " << at;
        }
    }
}

std::string Names(const CLeveledListArray& array)
{
    std::string out;
    for (int i = 0; i < array.GetCount(); ++i)
        out += (i ? " | " : "") + std::string(array.GetAt(i)->m_bCreature ? "C:" : "I:") + array.GetAt(i)->m_strName +
               " [" + Render(*array.GetAt(i)) + "]";
    return out;
}

TEST(ArrayMergeTest, EmptySourceLeavesDestinationAndCountsZero)
{
    CLeveledListArray a;
    AddList(a, MakeList("x", false, {{1, "a"}}));
    int merged = -1, added = -1;
    a.MergeFrom(CLeveledListArray{}, merged, added);
    EXPECT_EQ(merged, 0);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(Names(a), "I:x [1 a]");
}

TEST(ArrayMergeTest, MatchesByNameAndKindAppendingNewListsInSourceOrder)
{
    CLeveledListArray a;
    AddList(a, MakeList("x", false, {{1, "a"}}));
    AddList(a, MakeList("y", true, {{1, "r"}}));
    CLeveledListArray b;
    AddList(b, MakeList("y", false, {{2, "s"}}));     // item list: no match with the creature list y
    AddList(b, MakeList("X", false, {{3, "q"}}));     // case differs: new
    AddList(b, MakeList("x", false, {{1, "a"}}));     // all present: merged, unchanged
    AddList(b, MakeList("y", true, {}));              // empty, matching: merged
    AddList(b, MakeList("z", true, {}));              // empty, new: added as empty
    int merged = 0, added = 0;
    a.MergeFrom(b, merged, added);
    EXPECT_EQ(merged, 2);
    EXPECT_EQ(added, 3);
    EXPECT_EQ(Names(a), "I:x [1 a] | C:y [1 r] | I:y [2 s] | I:X [3 q] | C:z []");
}

TEST(ArrayMergeTest, RepeatedSourceListsFoldIntoTheFirstCopy)
{
    CLeveledListArray a;
    CLeveledListArray b;
    AddList(b, MakeList("x", false, {{5, "a"}, {1, "b"}}));
    AddList(b, MakeList("x", false, {{3, "c"}, {1, "b"}}));
    int merged = 0, added = 0;
    a.MergeFrom(b, merged, added);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(merged, 1) << "the second finds the copy appended for the first";
    EXPECT_EQ(Names(a), "I:x [3 c, 5 a, 1 b]") << "the copy keeps the source order; the merge places by level";
}

TEST(ArrayMergeTest, OnlyTheFirstOfTwoEqualDestinationListsReceivesEntries)
{
    CLeveledListArray a;
    AddList(a, MakeList("x", false, {{1, "a"}}));
    AddList(a, MakeList("x", false, {{1, "b"}}));
    CLeveledListArray b;
    AddList(b, MakeList("x", false, {{2, "c"}}));
    int merged = 0, added = 0;
    a.MergeFrom(b, merged, added);
    EXPECT_EQ(Names(a), "I:x [1 a, 2 c] | I:x [1 b]");
}

TEST(ArrayMergeTest, MergingTheSameSourceTwiceAddsNothingTheSecondTime)
{
    CLeveledListArray a;
    AddList(a, MakeList("x", false, {{1, "a"}}));
    CLeveledListArray b;
    AddList(b, MakeList("x", false, {{2, "b"}}));
    AddList(b, MakeList("n", true, {{2, "c"}}));
    int merged = 0, added = 0;
    a.MergeFrom(b, merged, added);
    const std::string once = Names(a);
    a.MergeFrom(b, merged, added);
    EXPECT_EQ(merged, 2);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(Names(a), once);
}

TEST(ArrayMergeTest, CopiesAreIndependentOfTheSource)
{
    CLeveledListArray a;
    {
        CLeveledListArray b;
        AddList(b, MakeList("x", false, {{2, "b"}}));
        int merged = 0, added = 0;
        a.MergeFrom(b, merged, added);
        b.GetAt(0)->AppendEntry(3, "later");
    }
    EXPECT_EQ(Names(a), "I:x [2 b]");
}

// A source used up keeps the lists merged into lists already there, for the
// caller to free where it likes; the master ends as a copying merge leaves it.
struct MovingMergeCase
{
    const char* what;
    std::vector<CLeveledList> master;
    std::vector<CLeveledList> source;
    std::string left;
};

class MovingMergeTest : public testing::TestWithParam<MovingMergeCase> {};

CLeveledListArray ArrayOf(const std::vector<CLeveledList>& lists)
{
    CLeveledListArray array;
    for (const CLeveledList& list : lists)
        AddList(array, list);
    return array;
}

TEST_P(MovingMergeTest, LeavesTheSourceTheListsItMerged)
{
    const MovingMergeCase& c = GetParam();
    CLeveledListArray copied = ArrayOf(c.master);
    CLeveledListArray moved = ArrayOf(c.master);
    const CLeveledListArray source = ArrayOf(c.source);
    int copiedMerged = -1, copiedAdded = -1, movedMerged = -2, movedAdded = -2;
    copied.MergeFrom(source, copiedMerged, copiedAdded);
    CLeveledListArray usedUp = source;
    usedUp.FindList("x", 0);  // builds its lookup, which must not outlive the lists moved away
    moved.MergeFrom(std::move(usedUp), movedMerged, movedAdded);
    EXPECT_EQ(Names(moved), Names(copied)) << c.what;
    EXPECT_EQ(movedMerged, copiedMerged) << c.what;
    EXPECT_EQ(movedAdded, copiedAdded) << c.what;
    EXPECT_EQ(Names(usedUp), c.left) << c.what;
    for (const CLeveledList& list : c.source) {
        const CLeveledList* first = nullptr;
        for (int i = usedUp.GetCount() - 1; i >= 0; --i)
            if (usedUp.GetAt(i)->m_strName == list.m_strName && usedUp.GetAt(i)->m_bCreature == list.m_bCreature)
                first = usedUp.GetAt(i);
        EXPECT_EQ(usedUp.FindList(list.m_strName, list.m_bCreature), first) << c.what << ", " << list.m_strName;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MovingMergeTest, testing::Values(
    MovingMergeCase{"every list new", {MakeList("y", false)}, {MakeList("x", false, {{1, "a"}}), MakeList("z", true)}, ""},
    MovingMergeCase{"every list merged",
                    {MakeList("x", false, {{1, "a"}}), MakeList("z", true)},
                    {MakeList("x", false, {{2, "b"}}), MakeList("z", true, {{3, "c"}})},
                    "I:x [2 b] | C:z [3 c]"},
    MovingMergeCase{"new and merged lists mixed, in order",
                    {MakeList("x", false), MakeList("z", true)},
                    {MakeList("n", false, {{1, "a"}}), MakeList("z", true, {{2, "b"}}), MakeList("m", false),
                     MakeList("x", false, {{3, "c"}}), MakeList("x", true)},
                    "C:z [2 b] | I:x [3 c]"},
    MovingMergeCase{"a repeat merges into the list moved for the first",
                    {},
                    {MakeList("x", false, {{5, "a"}}), MakeList("x", false, {{3, "c"}})},
                    "I:x [3 c]"}),
    NamedBy(&MovingMergeCase::what));

// The window merges into a copy of the master lists, which replace them only
// after a complete read-back: the copy must not share a list, nor the lookup
// that the original built over its own lists.
TEST(ArrayCopyTest, AMergeIntoTheCopyLeavesTheOriginalAsItWas)
{
    CLeveledListArray original;
    AddList(original, MakeList("x", false, {{1, "a"}}));
    AddList(original, MakeList("y", true, {{4, "d"}}));
    original.GetAt(0)->m_entries[0].m_bAdded = 1;
    ASSERT_EQ(original.FindList("x", 0), original.GetAt(0));  // builds the original's lookup

    CLeveledListArray copy;
    copy = original;
    EXPECT_EQ(Names(copy), Names(original));
    EXPECT_EQ(Marks(*copy.GetAt(0)), "1");
    CLeveledListArray source;
    AddList(source, MakeList("x", false, {{2, "b"}}));
    AddList(source, MakeList("z", false));
    int merged = 0, added = 0;
    copy.MergeFrom(source, merged, added);
    EXPECT_EQ(merged, 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(copy.FindList("x", 0), copy.GetAt(0));
    EXPECT_EQ(Names(copy), "I:x [1 a, 2 b] | C:y [4 d] | I:z []");
    EXPECT_EQ(Names(original), "I:x [1 a] | C:y [4 d]");
    EXPECT_EQ(original.FindList("z", 0), nullptr);
}

TEST(ArrayLookupTest, FindsTheFirstListOfEachNameAndKindAmongThousands)
{
    // Names repeat every 1,000 lists, the kind changes with each thousand.
    CLeveledListArray lists;
    for (int i = 0; i < 3000; ++i)
        AddList(lists, MakeList("l" + std::to_string(i % 1000), (i / 1000) % 2 == 1));
    for (int k : {0, 7, 999}) {
        EXPECT_EQ(lists.FindList("l" + std::to_string(k), 0), lists.GetAt(k)) << k;
        EXPECT_EQ(lists.FindList("l" + std::to_string(k), 1), lists.GetAt(1000 + k)) << k;
    }
    EXPECT_EQ(lists.FindList("l1000", 0), nullptr);
    EXPECT_EQ(lists.FindList("l7", 2), nullptr);

    // Lists appended after the first lookup: an earlier match stays first.
    AddList(lists, MakeList("l7", false));
    AddList(lists, MakeList("new", true));
    EXPECT_EQ(lists.FindList("l7", 0), lists.GetAt(7));
    EXPECT_EQ(lists.FindList("new", 1), lists.GetAt(3001));
    EXPECT_EQ(lists.FindList("new", 0), nullptr);
}

// Lookups start from the low bits of the hash: every byte of a name and its
// kind must reach them, at every length (short names are read as overlapping
// words, long ones in steps).
TEST(ArrayLookupTest, TheHashTakesInEveryByteAndTheKind)
{
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string name(length, 'q');
        const std::size_t hash = FirstListIndex::Hash(name, 0);
        EXPECT_NE(hash, 0U) << length;
        EXPECT_NE(FirstListIndex::Hash(name, 1), hash) << length;
        EXPECT_NE(FirstListIndex::Hash(name + 'q', 0), hash) << length;
        for (std::size_t at = 0; at < length; ++at) {
            std::string other = name;
            other[at] = 'r';
            EXPECT_NE(FirstListIndex::Hash(other, 0) & 0xffffff, hash & 0xffffff) << length << ", byte " << at;
        }
    }
    // Names of a game differ in a digit or two near their end: as many low bits
    // taken as from random numbers (about 2,590 of 4,096 values), not a few runs.
    for (const std::string stem : {"l_", "bench_p17_lev_i_", "l_n_weapon_melee_lvl_ebony_"}) {
        std::set<std::size_t> low;
        for (int i = 0; i < 4096; ++i)
            low.insert(FirstListIndex::Hash(stem + std::to_string(i), 0) & 4095);
        EXPECT_GT(low.size(), 2400U) << stem;
    }
}

// Two names of the same hash are still two lists: found apart, merged apart.
TEST(ArrayLookupTest, NamesOfTheSameHashStayApart)
{
    std::unordered_map<std::uint32_t, std::string> seen;
    std::string a, b;
    for (int i = 0; a.empty(); ++i) {
        std::string name = "c" + std::to_string(i);
        auto [at, isNew] = seen.emplace(FirstListIndex::Hash(name, 0), name);
        if (!isNew) {
            a = at->second;
            b = name;
        }
    }
    CLeveledListArray master;
    AddList(master, MakeList(a, false, {{1, "x"}}));
    EXPECT_EQ(master.FindList(b, 0), nullptr);
    CLeveledListArray source;
    AddList(source, MakeList(b, false, {{2, "y"}}));
    AddList(source, MakeList(a, false, {{3, "z"}}));
    int merged = 0, added = 0;
    master.MergeFrom(std::move(source), merged, added);
    EXPECT_EQ(merged, 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(Names(master), "I:" + a + " [1 x, 3 z] | I:" + b + " [2 y]");
    EXPECT_EQ(master.FindList(a, 0), master.GetAt(0));
    EXPECT_EQ(master.FindList(b, 0), master.GetAt(1));
}

} // namespace
