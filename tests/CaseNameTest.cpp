#include "tests/CaseName.h"

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char* what;
    const char* name;  // the one it is given
};

class CaseNameTest : public testing::TestWithParam<NameCase> {};

std::string OwnName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

// GoogleTest asks for the names again for each test of a suite: both tests
// see the same ones.
TEST_P(CaseNameTest, IsTheDescriptionsUnlessAnEarlierCaseTookIt)
{
    EXPECT_EQ(OwnName(), std::string("IsTheDescriptionsUnlessAnEarlierCaseTookIt/") + GetParam().name);
}

TEST_P(CaseNameTest, IsTheSameForEveryTestOfTheSuite)
{
    EXPECT_EQ(OwnName(), std::string("IsTheSameForEveryTestOfTheSuite/") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseNameTest, testing::Values(
    NameCase{"a line, not key=value", "a_line_not_key_value"},
    NameCase{"  level -1 of 2-3 ", "level_minus_1_of_2_3"},
    NameCase{"-5", "minus_5"},
    NameCase{"same", "same"},
    NameCase{"same!", "same_4"},
    NameCase{"same 4", "same_4_5"},
    NameCase{"", "6"},
    NameCase{"...", "7"}),
    NamedBy(&NameCase::what));

TEST(SpeltOutTest, SpellsWhatANameCannotHold)
{
    EXPECT_EQ(TestName(SpeltOut(std::string("../a b.esp\r\n\0\x7f", 14))),
              "dot_dot_slash_a_blank_b_dot_esp_CR_LF_NUL_x7F");
}

} // namespace
