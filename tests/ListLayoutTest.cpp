// The exact layout that a list record of 64 KiB or more must have to be read:
// one fault at a time in a record that is otherwise laid out as written.

#include "plugin/ListLayout.h"
#include "tests/CaseName.h"
#include "tests/PluginBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace quenbrook;

namespace {

// A list record's data of two entries, each field as given; by default laid
// out exactly as the writer lays it out.
struct Shape
{
    std::string nameTag = "NAME";
    std::string name = "list";  // written with a NUL after it
    int nameSizeBeyond = 0;     // the NAME size minus the text and its NUL
    std::string flagsTag = "DATA";
    std::uint32_t flagsSize = 4;  // and as many bytes written
    std::string chanceTag = "NNAM";
    std::uint32_t chanceSize = 1;
    std::string countTag = "INDX";
    std::uint32_t countSize = 4;
    int countBeyond = 0;  // the count minus the entries written
    std::string idTag = "CNAM";  // of the second entry; either tag will do
    std::string id = "second";
    int idSizeBeyond = 0;
    std::string levelTag = "INTV";
    std::uint32_t levelSize = 2;
    std::string after;  // bytes after the last entry

    std::vector<std::uint8_t> Bytes() const
    {
        PluginBytes d;
        d.Sub(nameTag, static_cast<std::uint32_t>(name.size() + 1 + nameSizeBeyond)).Text(name);
        d.Sub(flagsTag, flagsSize).Zeros(flagsSize);
        d.Sub(chanceTag, chanceSize).Zeros(chanceSize);
        d.Sub(countTag, countSize).U32(static_cast<std::uint32_t>(2 + countBeyond)).Zeros(countSize - 4);
        d.Sub("INAM", 2).Text("a").Sub("INTV", 2).U16(1);
        d.Sub(idTag, static_cast<std::uint32_t>(id.size() + 1 + idSizeBeyond)).Text(id);
        d.Sub(levelTag, levelSize).U16(2).Zeros(levelSize - 2);
        return d.Raw(after).bytes();
    }
};

ListLayout Check(const std::vector<std::uint8_t>& data, std::size_t have)
{
    // A heap copy of exactly the bytes given, so that AddressSanitizer sees a read past them.
    auto present = std::make_unique<std::uint8_t[]>(have);
    std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(have), present.get());
    return CheckListLayout(present.get(), have, data.size());
}

TEST(ListLayoutTest, TheLayoutAsWrittenMatchesAndEveryPartOfItNeedsMore)
{
    Shape emptyTexts;
    emptyTexts.name = emptyTexts.id = "";
    emptyTexts.idTag = "INAM";
    for (const Shape& shape : {Shape{}, emptyTexts}) {
        const std::vector<std::uint8_t> data = shape.Bytes();
        EXPECT_EQ(Check(data, data.size()), ListLayout::Matches);
        for (std::size_t have = 0; have < data.size(); ++have)
            EXPECT_EQ(Check(data, have), ListLayout::NeedsMore) << have << " of " << data.size() << " bytes";
    }
}

struct FaultCase
{
    const char* fault;
    void (*change)(Shape&);
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.fault; }

class ListLayoutFaultTest : public testing::TestWithParam<FaultCase> {};

// Each fault is a mismatch once its bytes are there, and never before: with
// fewer bytes the check may only ask for more.
TEST_P(ListLayoutFaultTest, IsAMismatchOnceItsBytesAreThere)
{
    Shape shape;
    GetParam().change(shape);
    const std::vector<std::uint8_t> data = shape.Bytes();
    EXPECT_EQ(Check(data, data.size()), ListLayout::Mismatch) << GetParam().fault;
    bool mismatched = false;
    for (std::size_t have = 0; have <= data.size(); ++have) {
        const ListLayout layout = Check(data, have);
        EXPECT_NE(layout, ListLayout::Matches) << GetParam().fault << ", " << have << " bytes";
        if (mismatched) {
            EXPECT_EQ(layout, ListLayout::Mismatch) << GetParam().fault << ", " << have << " bytes";
        }
        mismatched = layout == ListLayout::Mismatch;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ListLayoutFaultTest, testing::Values(
    FaultCase{"NAME tag", [](Shape& s) { s.nameTag = "NAMF"; }},
    FaultCase{"a NUL inside the name", [](Shape& s) { s.name = std::string("li\0st", 5); }},
    FaultCase{"the name's NUL outside its subrecord", [](Shape& s) { s.nameSizeBeyond = -1; }},
    FaultCase{"a byte after the name's NUL", [](Shape& s) { s.nameSizeBeyond = 1; }},
    FaultCase{"NAME of size 0", [](Shape& s) { s.name = ""; s.nameSizeBeyond = -1; }},
    FaultCase{"DATA tag", [](Shape& s) { s.flagsTag = "DATE"; }},
    FaultCase{"DATA of 5", [](Shape& s) { s.flagsSize = 5; }},
    FaultCase{"NNAM tag", [](Shape& s) { s.chanceTag = "NNAN"; }},
    FaultCase{"NNAM of 2", [](Shape& s) { s.chanceSize = 2; }},
    FaultCase{"INDX tag", [](Shape& s) { s.countTag = "INDY"; }},
    FaultCase{"INDX of 8", [](Shape& s) { s.countSize = 8; }},
    FaultCase{"a count of one entry more", [](Shape& s) { s.countBeyond = 1; }},
    FaultCase{"a count of one entry less", [](Shape& s) { s.countBeyond = -1; }},
    FaultCase{"a count of 4 billion", [](Shape& s) { s.countBeyond = -3; }},
    FaultCase{"an id tag of neither kind", [](Shape& s) { s.idTag = "NAME"; }},
    FaultCase{"a NUL inside an id", [](Shape& s) { s.id = std::string("sec\0nd", 6); }},
    FaultCase{"an id's NUL outside its subrecord", [](Shape& s) { s.idSizeBeyond = -1; }},
    FaultCase{"an id subrecord running past the record", [](Shape& s) { s.idSizeBeyond = 100; }},
    FaultCase{"INTV tag", [](Shape& s) { s.levelTag = "INTW"; }},
    FaultCase{"INTV of 4", [](Shape& s) { s.levelSize = 4; }},
    FaultCase{"a byte after the last entry", [](Shape& s) { s.after = "x"; }},
    FaultCase{"a list record after the last entry", [](Shape& s) { s.after = "LEVI"; }}),
    NamedBy(&FaultCase::fault));

} // namespace
