// The fault tests' program: the tests, or started again by a test as the
// helper that FaultHelpers.h describes.

#include "platform/ProgramStart.h"
#include "tests/FaultHelpers.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const std::vector<std::string> args = quenbrook::ProgramArguments(argc, argv);
    if (args.size() == 5 && args[1] == kWriterMode)
        return RunWriterUntilKilled(args[2], args[3], args[4]);
#ifdef _WIN32
    if (args.size() == 4 && args[1] == kHolderMode)
        return HoldUnshared(args[2], args[3]);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
