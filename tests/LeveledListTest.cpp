/*
 * Builds small lists, changes them by inserting, copying, moving or marking, and compares them as
 * text. Render shows levels and ids in their order and Marks shows the added marks as digits, so a
 * wrong place, a lost id and a stray mark each fail on their own. Some tests go below the list to
 * its entry storage, to check its text size, its limits and appending it to itself. The last tests
 * compare the details text of whole lists, line breaks included.
 */
#include "lists/ListDetails.h"
#include "tests/CaseName.h"
#include "tests/ListHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace quenbrook;

namespace {

struct InsertCase
{
    const char* what;
    Entries before;
    // The level of the new entry, whose id is "x" in every case; no list holds that id before.
    int level;
    std::string after;
};

class InsertByLevelTest : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertByLevelTest, PlacesInFrontOfFirstGreaterLevel)
{
    const InsertCase& c = GetParam();
    CLeveledList list = MakeList("l", false, c.before);
    LeveledEntry entry{c.level, "x", 0};
    // Takes the entry by reference and changes it: the mark set on the stored copy is set on the
    // caller's entry as well.
    list.InsertByLevel(entry);
    EXPECT_EQ(Render(list), c.after);
    EXPECT_EQ(entry.m_bAdded, 1) << "the caller's entry is marked too";
    // Only the new entry may carry the mark; those already in the list stay unmarked, wherever
    // they were moved to.
    for (const auto& e : list.m_entries)
        EXPECT_EQ(e.m_bAdded, e.m_strId == "x" ? 1 : 0);
}

// Level 5 put into 1, 5, 5, 9 stops at the 9, the first greater level, and so lands behind both
// fives. Level 4 put into 1, 5, 3 stops at the 5 and never looks at the 3: the list is not sorted
// first, nor afterwards.
INSTANTIATE_TEST_SUITE_P(Cases, InsertByLevelTest, testing::Values(
    InsertCase{"into an empty list", {}, 3, "3 x"},
    InsertCase{"behind the entries of its level", {{1, "a"}, {5, "b"}, {5, "c"}, {9, "d"}}, 5,
               "1 a, 5 b, 5 c, 5 x, 9 d"},
    InsertCase{"below every level", {{1, "a"}, {5, "b"}, {5, "c"}, {9, "d"}}, 0, "0 x, 1 a, 5 b, 5 c, 9 d"},
    InsertCase{"above every level", {{1, "a"}, {5, "b"}, {5, "c"}, {9, "d"}}, 10, "1 a, 5 b, 5 c, 9 d, 10 x"},
    InsertCase{"unordered: before the first greater level though smaller ones follow",
               {{1, "a"}, {5, "b"}, {3, "c"}}, 4, "1 a, 4 x, 5 b, 3 c"},
    InsertCase{"levels compared as signed", {{-1, "a"}, {2, "b"}}, -5, "-5 x, -1 a, 2 b"}),
    NamedBy(&InsertCase::what));

TEST(LeveledListTest, GettersPastTheEndGiveMinusOneAndEmptyText)
{
    CLeveledList empty;
    EXPECT_EQ(empty.GetCount(), 0);
    // -1 can also be a real level, as other cases here use it, so callers have to compare the
    // index with GetCount() to know that an entry exists.
    EXPECT_EQ(empty.GetLevel(0), -1);
    EXPECT_EQ(empty.GetId(0), "");

    CLeveledList list = MakeList("l", false, {{7, "a"}, {2, "b"}});
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetLevel(1), 2);
    EXPECT_EQ(list.GetId(1), "b");
    EXPECT_EQ(list.GetLevel(2), -1);
    EXPECT_EQ(list.GetId(2), "");
    EXPECT_EQ(list.GetLevel(-1), -1);
    EXPECT_EQ(list.GetId(-1), "");
}

TEST(LeveledListTest, CopyFromAppendsBehindExistingEntriesAndTakesTheFields)
{
    CLeveledList source = MakeList("src", true, {{3, "c"}, {1, "d"}});
    source.m_bAllLevels = 1;
    source.m_bEachItem = 1;
    source.m_nChanceNone = 40;
    // Marks only the second source entry, which becomes the fourth of the result, so "0001" shows
    // that the mark moved along with its entry.
    source.m_entries[1].m_bAdded = 1;

    CLeveledList list = MakeList("dst", false, {{9, "a"}, {2, "b"}});
    // Entries are added to those already there, but the name, kind, flags and chance are replaced
    // by the source's. To get a plain copy, the target must start without entries.
    list.CopyFrom(source);
    EXPECT_EQ(Render(list), "9 a, 2 b, 3 c, 1 d") << "appended, not re-sorted";
    EXPECT_EQ(Marks(list), "0001") << "marks are copied";
    EXPECT_EQ(list.m_strName, "src");
    EXPECT_EQ(list.m_bCreature, 1);
    EXPECT_EQ(list.m_bAllLevels, 1);
    EXPECT_EQ(list.m_bEachItem, 1);
    EXPECT_EQ(list.m_nChanceNone, 40);
}

// A list's entries and ids share one block of memory: every way of copying
// or moving it must give entries that stand on their own.
TEST(LeveledListTest, CopiesAndMovesHoldTheEntriesTheirOwnWay)
{
    const CLeveledList small = MakeList("s", false, {{1, "a"}, {2, "bb"}});
    CLeveledList large = MakeList("l", false, {{5, "a_rather_long_id"}, {3, "x"}, {7, "yy"}, {9, "zzz"}});
    large.m_entries[2].m_bAdded = 1;
    const std::string smallText = Render(small), largeText = Render(large);

    struct Case
    {
        const char* what;
        // Both lists are held by value, so each case changes its own copies and leaves small and
        // large as they were for the next.
        CLeveledList from;
        CLeveledList into;
    };
    for (auto& c : std::vector<Case>{{"a smaller one into the room of a larger", small, large},
                                     {"a larger one into a smaller", large, small},
                                     {"into a list without entries", large, CLeveledList()},
                                     {"a list without entries into a larger", CLeveledList(), large}}) {
        const std::string expected = Render(c.from), marks = Marks(c.from);
        c.into = c.from;
        EXPECT_EQ(Render(c.into), expected) << c.what;
        EXPECT_EQ(Marks(c.into), marks) << c.what;
        // Equal text sizes show that no ids of the overwritten list stay behind, which the
        // rendered entries alone would not reveal.
        EXPECT_EQ(c.into.m_entries.Text().size(), c.from.m_entries.Text().size()) << c.what;
        // Both sides now grow with different ids. If they still shared a block, the source's new
        // entry could show up in the copy or damage its ids.
        c.from.AppendEntry(4, "after the copy");
        c.into.AppendEntry(6, "only here");
        EXPECT_EQ(Render(c.into), expected + (expected.empty() ? "" : ", ") + "6 only here") << c.what;
    }

    CLeveledList self = large;
    // Assigning a list to itself must not clear or free the entries before they are copied.
    self = *&self;
    EXPECT_EQ(Render(self), largeText);

    CLeveledList moved = std::move(self);
    EXPECT_EQ(Render(moved), largeText);
    // The language promises only a valid state for most types moved from; here the list must be
    // empty, and the append below shows that it can be used again.
    EXPECT_EQ(self.GetCount(), 0) << "a list moved from is left empty";
    self.AppendEntry(1, "again");
    EXPECT_EQ(Render(self), "1 again");
    // Here the target still has four entries, and the move must replace them, not add to them.
    moved = std::move(self);
    EXPECT_EQ(Render(moved), "1 again");
    EXPECT_EQ(Render(small), smallText);
}

// An entry's mark lies beside its id's size and level: setting or clearing
// it, or adding an entry with any mark, must leave every id and level whole.
TEST(LeveledListTest, MarksLeaveIdsAndLevelsWhole)
{
    const std::string longId(300, 'q');
    // The levels are the ends of the 32-bit range, 0 and -1, so each bit of a level is at risk if
    // a mark spills over. The ids run from empty to 300 bytes, more than one byte can count, and
    // include bytes above 0x7F.
    const Entries entries = {{0, ""}, {-1, "a"}, {std::numeric_limits<std::int32_t>::min(), longId},
                             {std::numeric_limits<std::int32_t>::max(), std::string("\x80\xff", 2)}};
    CLeveledList list = MakeList("l", false, entries);
    const std::string plain = Render(list);
    for (std::size_t i = 0; i < list.m_entries.size(); ++i) {
        list.m_entries[i].m_bAdded = 1;
        EXPECT_EQ(Render(list), plain) << "marking entry " << i;
        EXPECT_EQ(list.m_entries[i].m_bAdded, 1);
    }
    EXPECT_EQ(Marks(list), "1111");
    // Clearing one mark between set ones shows that its neighbours are left alone.
    list.m_entries[2].m_bAdded = 0;
    EXPECT_EQ(Marks(list), "1101");
    EXPECT_EQ(Render(list), plain);

    LeveledEntries added;
    added.push_back(-7, longId, 2);
    added.push_back(7, "", 0);
    added.insert(1, std::numeric_limits<std::int32_t>::min(), "mid", -1);
    // Appends the storage to itself: its block may have to grow while it is also the source, so
    // the three entries must still be read properly. They then stand twice in the same order,
    // hence the i % 3 below.
    added.append(added);
    ASSERT_EQ(added.size(), 6u);
    // The marks given were 2, -1 and 0 in the final order, which read as 1, 1 and 0, then the same
    // again for the appended half.
    const char* marks = "110110";
    const std::int32_t levels[] = {-7, std::numeric_limits<std::int32_t>::min(), 7};
    const std::string_view ids[] = {longId, "mid", ""};
    for (std::size_t i = 0; i < added.size(); ++i) {
        EXPECT_EQ(added[i].m_bAdded, marks[i] - '0') << "any mark but 0 reads as 1, entry " << i;
        EXPECT_EQ(added.Level(i), levels[i % 3]) << i;
        EXPECT_EQ(added.Id(i), ids[i % 3]) << i;
    }
    // Only the ids' own bytes count, with no terminators: 300 + 3 + 0 for one half, 606 for both.
    EXPECT_EQ(added.Text().size(), 2 * (longId.size() + 3));
}

// A list's ids and its entries are counted in 32 bits, as a record counts
// them: room past that is refused before any is made.
TEST(LeveledListTest, RoomPastWhatCanBeCountedIsRefused)
{
    constexpr std::size_t kMostText = std::numeric_limits<std::uint32_t>::max();
    constexpr std::size_t kMostEntries = std::numeric_limits<std::uint32_t>::max();
    LeveledEntries entries;
    entries.push_back(1, "abc");
    // The room asked for comes on top of what is held: 3 bytes of "abc" and 4294967293 more make
    // 4294967296, one past the limit.
    EXPECT_THROW(entries.reserve(0, kMostText - 2), std::length_error);
    // Cut down to 32 bits this request would be 0 and seem to fit, so it has to be checked at full
    // width.
    EXPECT_THROW(entries.reserve(1, std::size_t{1} << 32), std::length_error);
    EXPECT_THROW(entries.reserve(kMostEntries, 0), std::length_error);
    // A refused request leaves the entries as they were.
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.Id(0), "abc");
}

TEST(ListDetailsTest, CreatureListMatchesTheWorkedExample)
{
    CLeveledList list = MakeList("c_example", true, {{1, "c_first"}, {1, "c_second"}, {4, "c_third"}});
    list.m_bAllLevels = 1;
    list.m_bEachItem = 1;  // never shown for creature lists
    list.m_nChanceNone = 25;
    EXPECT_EQ(ListDetailsText(list),
              "c_example\nLeveled Creature List\nCalcluate from all levels <= PC level\nChance None: 25\n"
              "\n1 - c_first\n1 - c_second\n4 - c_third");
}

TEST(ListDetailsTest, ItemListShowsBothFlagsAllLevelsFirst)
{
    // The same entry twice: both must be shown, in list order and not merged.
    CLeveledList list = MakeList("i", false, {{-2, "neg"}, {3, "a"}, {3, "a"}});
    list.m_bAllLevels = 1;
    list.m_bEachItem = 1;
    EXPECT_EQ(ListDetailsText(list),
              "i\nLeveled Item List\nCalcluate from all levels <= PC level\nCalculate for each item in count\n"
              "Chance None: 0\n\n-2 - neg\n3 - a\n3 - a");
}

TEST(ListDetailsTest, ListWithoutEntriesEndsWithALineBreak)
{
    CLeveledList list = MakeList("", false);
    // The blank line belongs to the entries, each of which starts with a line break. Without
    // entries the text ends after the chance line, and an empty name still takes up the first
    // line.
    EXPECT_EQ(ListDetailsText(list), "\nLeveled Item List\nChance None: 0\n");
}

} // namespace
