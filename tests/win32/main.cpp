#include "tests/win32/Harness.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    quenbrook::testing::DrawFramesInWine();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
