// Common main of every test program: points the drives at a fresh temporary
// directory so that no test writes into the repository.
#include <gtest/gtest.h>

#include "support/TestDrives.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tavrin::test::UseTemporaryDrives();
    return RUN_ALL_TESTS();
}
