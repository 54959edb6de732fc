// Common main of every test program: points the drives at a fresh temporary
// directory so that no test writes into the repository, and builds the fast-math
// tables as the program's start-up does before anything uses the math.
#include <gtest/gtest.h>

#include "core/math/KQFastMath.h"
#include "support/TestDrives.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tavrin::test::UseTemporaryDrives();
    KQFastMath::BuildTables();
    return RUN_ALL_TESTS();
}
