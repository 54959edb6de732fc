// The typed variables: each type handler's operators, keywords and printed value, and
// the mended integer division by zero.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/console/ConsoleTestSupport.h"
#include "core/console/KQConsole.h"

namespace {

// Sets a global, runs a console line on the variable bound to it and then looks at the global
// itself or at the printed text. The console works on these globals through the addresses given at
// registration, so a value stored directly by a test is what the next line starts from. Nothing
// resets them between tests, so each test stores its own starting values. A successful assignment
// prints nothing, which several tests check through an empty output.
float gTestFloat = 1.0f;
std::int32_t gTestInt = 0;
bool gTestBool = false;
KQString gTestString;

// The type name selects the handler, which then reads and writes through the address beside it.
// The compiler does not compare the two, so the name has to match the real type of the global.
KQConsoleVariable gTestFloatVar("testFloat", &gTestFloat, "float", 0);
KQConsoleVariable gTestIntVar("testInt", &gTestInt, "int", 0);
KQConsoleVariable gTestBoolVar("testBool", &gTestBool, "bool", 0);
KQConsoleVariable gTestStringVar("testString", &gTestString, "KQConsoleString", 0);

using tavrin::test::ConsoleTest;

TEST_F(ConsoleTest, FloatVariablePrintsAndTakesItsOperators) {
    gTestFloat = 1.0f;
    EXPECT_EQ(Run("testFloat"), " testFloat = 1.0000\n");
    EXPECT_EQ(Run("TESTFLOAT 2.5"), "");
    EXPECT_FLOAT_EQ(gTestFloat, 2.5f);
    Run("testfloat /= 2");
    EXPECT_FLOAT_EQ(gTestFloat, 1.25f);

    // An operator counts only as a word of its own. \"=2\" is taken as the value instead, and like
    // \"abc\" it does not start with a number, so it gives 0.
    const struct {
        float start;
        const char* line;
        float expected;
    } cases[] = {
        {0.0f, "testFloat = 2.5", 2.5f},  {2.5f, "testFloat += 1", 3.5f}, {3.5f, "testFloat 7", 7.0f},
        {7.0f, "testFloat -= 10", -3.0f}, {-3.0f, "testFloat *= -2", 6.0f}, {6.0f, "testFloat abc", 0.0f},
        {1.0f, "testFloat 1e2", 100.0f},  {1.0f, "testFloat =2", 0.0f},  // "=2" is no operator, and no number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        gTestFloat = c.start;
        Run(c.line);
        EXPECT_FLOAT_EQ(gTestFloat, c.expected);
    }
    gTestFloat = 7.0f;
    EXPECT_EQ(Run("testFloat"), " testFloat = 7.0000\n");
}

TEST_F(ConsoleTest, IntVariableTakesOperatorsAndKeywords) {
    // Quotients round towards zero and remainders take the sign of the left side: -7 / 2 is -3 and
    // -7 % 3 is -1. Text is read up to the first character that is no digit, so \"12abc\" gives
    // 12. The wrapping sums cannot be left to plain int arithmetic, where overflow is undefined in
    // C++; 65536 * 65536 is 2^32, whose low 32 bits are 0.
    const struct {
        std::int32_t start;
        const char* line;
        std::int32_t expected;
    } cases[] = {
        {0, "testInt tog", 1},
        {5, "testInt tog", 0},
        {7, "testInt %= 3", 1},
        {-7, "testInt %= 3", -1},
        {0, "testInt ON", 1},
        {1, "testInt Off", 0},
        {9, "testInt abc", 0},
        {0, "testInt 12abc", 12},
        {0, "testInt -42", -42},
        {7, "testInt &= 6", 6},
        {-7, "testInt /= 2", -3},
        {1, "testInt |= 6", 7},
        {5, "testInt ^= 3", 6},
        {4, "testInt *= -3", -12},
        {4, "testInt -= 10", -6},
        {4, "testInt += 10", 14},
        {4, "testInt = -4", -4},
        {4, "testInt = x", 0},
        // Beyond 32 bits: sums wrap, big numbers stop at the limit, the one quotient
        // that does not fit wraps to itself.
        {INT_MAX, "testInt += 1", INT_MIN},
        {INT_MIN, "testInt -= 1", INT_MAX},
        {0x10000, "testInt *= 65536", 0},
        {0, "testInt = 99999999999", INT_MAX},
        {0, "testInt -99999999999", INT_MIN},
        {INT_MIN, "testInt /= -1", INT_MIN},
        {INT_MIN, "testInt %= -1", 0},
        {7, "testInt /= -1", -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        gTestInt = c.start;
        EXPECT_EQ(Run(c.line), "");
        EXPECT_EQ(gTestInt, c.expected);
    }
    gTestInt = -3;
    EXPECT_EQ(Run("testInt"), " testInt = -3\n");
    gTestInt = 8;
    Run("testInt tog");
    Run("testInt tog");
    EXPECT_EQ(gTestInt, 1) << "tog turns any non-zero value into 0, then 0 into 1";
}

TEST_F(ConsoleTest, IntDivisionByZeroLeavesTheValue) {
    // \"zero\" and \"-0\" are in the list because the value counts, not its spelling: both are
    // read as 0.
    for (const char* line : {"testInt /= 0", "testInt %= 0", "testInt /= zero", "testInt %= -0"}) {
        SCOPED_TRACE(line);
        gTestInt = 7;
        EXPECT_EQ(Run(line), "Division by zero: testInt stays 7\n");
        EXPECT_EQ(gTestInt, 7);
        // The refused division is reported by text only; the line still counts as executed.
        EXPECT_TRUE(lastResult);
    }
}

TEST_F(ConsoleTest, OperatorWithoutValueLeavesTheVariable) {
    gTestInt = 5;
    gTestFloat = 2.0f;
    gTestBool = true;
    // The operator is recognised before a value is looked for. Otherwise \"+=\" would itself be
    // read as a number and set the variable to 0. A string variable differs: there a lone =
    // empties it.
    EXPECT_EQ(Run("testInt +="), "Missing value after testInt +=\n");
    EXPECT_EQ(Run("testFloat ="), "Missing value after testFloat =\n");
    EXPECT_EQ(Run("testBool ^="), "Missing value after testBool ^=\n");
    EXPECT_EQ(gTestInt, 5);
    EXPECT_FLOAT_EQ(gTestFloat, 2.0f);
    EXPECT_TRUE(gTestBool);
}

TEST_F(ConsoleTest, BoolVariableStoresOnlyZeroOrOne) {
    const struct {
        bool start;
        const char* line;
        bool expected;
    } cases[] = {
        {false, "testBool 7", true},   {true, "testBool 0", false},     {false, "testBool ^= 1", true},
        {true, "testBool ^= 1", true},  {true, "testBool ^= 0", false},  {false, "testBool TRUE", true},
        {true, "testBool = 0", false},  {false, "testBool = 5", true},   {false, "testBool on", true},
        {true, "testBool FALSE", false}, {true, "testBool off", false},  {false, "testBool tog", true},
        {true, "testBool tog", false},  {true, "testBool abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        gTestBool = c.start;
        EXPECT_EQ(Run(c.line), "");
        // Looks at the stored byte, since a test of the bool alone would not tell 1 from another
        // non-zero value. After \"testBool 7\" the byte must be 1, not 7.
        unsigned char byte;
        std::memcpy(&byte, &gTestBool, 1);
        EXPECT_EQ(byte, c.expected ? 1 : 0);
    }
    gTestBool = true;
    EXPECT_EQ(Run("testBool"), " testBool = true\n");
    gTestBool = false;
    EXPECT_EQ(Run("testBool"), " testBool = false\n");
}

TEST_F(ConsoleTest, BoolVariableReadsAnyNonZeroByteAsTrue) {
    const unsigned char two = 2;
    // Puts a 2 where a bool normally holds 0 or 1, which an ordinary assignment cannot do because
    // it converts to true first.
    std::memcpy(&gTestBool, &two, 1);
    EXPECT_EQ(Run("testBool"), " testBool = true\n");
    Run("testBool tog");
    unsigned char byte;
    std::memcpy(&byte, &gTestBool, 1);
    // The toggle has to go by zero or non-zero. Flipping the lowest bit would turn 2 into 3, and
    // the variable would still read as true.
    EXPECT_EQ(byte, 0);
}

TEST_F(ConsoleTest, StringVariableJoinsTheWords) {
    gTestString = "";
    Run("testString hello   world");
    EXPECT_STREQ(gTestString.CStr(), "hello world");
    // Spaces inside the quotes survive, while the words themselves are joined by single spaces,
    // whatever stood between them on the line.
    Run("testString = \"a  b\" c");
    EXPECT_STREQ(gTestString.CStr(), "a  b c");
    EXPECT_EQ(Run("testString"), " testString = \"a  b c\"\n");
    Run("testString =");
    EXPECT_STREQ(gTestString.CStr(), "");
    Run("testString == x");
    EXPECT_STREQ(gTestString.CStr(), "== x") << "only a lone = is the operator";
}

TEST_F(ConsoleTest, ListvarsRunsEachMatchingVariable) {
    gTestInt = 3;
    gTestBool = false;
    // Each match is run as if its name had been typed alone, hence the same text as a plain
    // \"testInt\". The prefix ignores case and is long enough to leave out the other test
    // variables.
    EXPECT_EQ(Run("Listvars TESTI"), " testInt = 3\n");
    EXPECT_EQ(Run("listvars testb"), " testBool = false\n");
}

}  // namespace
