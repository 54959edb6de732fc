// Common main of every test program: points the drives at a fresh temporary
// directory so that no test writes into the repository, and builds the fast-math
// tables as the program's start-up does before anything uses the math. A test program
// started by hand, outside CTest, finds the source tree as CTest would have told it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/math/KQFastMath.h"
#include "support/TestDrives.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("TAVRIN_SOURCE_DIR", TAVRIN_TEST_SOURCE_DIR, 0);
    tavrin::test::UseTemporaryDrives();
    KQFastMath::BuildTables();
    return RUN_ALL_TESTS();
}
