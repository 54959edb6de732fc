/*
 * The assertion macros are run through a recorder in place of the normal handler, which shows how
 * often a failing site reports and whether its condition is evaluated. The default handler is then
 * called directly to check its text on channel 0, and a handler of the test's own checks the file
 * name that a report carries. Fatal errors go through a recorder too, so that their code and
 * stored text can be read afterwards. The policy, the break flag and the handler are global, so
 * the tests set them and put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQProjectPath.h"
#include "core/streams/KQStreamIO.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

// Records the reports under the default once-only policy, which these tests exercise.
class AssertTest : public testing::Test {
protected:
    // The member recorder is constructed before SetUp runs, so this assignment has the last word
    // on the policy.
    void SetUp() override { gAssertOnlyOnce = true; }
    void TearDown() override { gAssertBreakEnabled = true; }
    tavrin::test::AssertRecorder asserts_;
};

int gEvaluations = 0;
// The counter tells a condition that was skipped from one that was evaluated but not reported.
bool CountedFalse() {
    ++gEvaluations;
    return false;
}

// The macro stands in a function of its own because the once-only state belongs to the place where
// it is written. Every call here reaches the same site.
void FailingSite() { KQASSERT(CountedFalse()); }

TEST_F(AssertTest, OnceOnlyPolicyReportsFirstFailureAndSkipsCondition) {
    gEvaluations = 0;
    for (int i = 0; i < 5; ++i) FailingSite();
    ASSERT_EQ(asserts_.Count(), 1u);
    EXPECT_EQ(asserts_.Conditions()[0], "CountedFalse()");
    EXPECT_EQ(gEvaluations, 1) << "a fired site must not evaluate its condition again";

    gAssertOnlyOnce = false;  // "AssertEveryTime"
    // With the policy off, the fired site reports each time: 1 + 3 = 4. Switching it on again
    // silences the site at once, since it still counts as fired.
    for (int i = 0; i < 3; ++i) FailingSite();
    EXPECT_EQ(asserts_.Count(), 4u);

    gAssertOnlyOnce = true;  // "AssertOnlyOnce": the fired site is silent again
    FailingSite();
    EXPECT_EQ(asserts_.Count(), 4u);
}

TEST_F(AssertTest, VerifyAlwaysEvaluatesAndYieldsTheCondition) {
    int calls = 0;
    // One lambda means one site: both failures yield false to the caller, but only the first is
    // reported. Unlike KQASSERT, the check is evaluated on all three calls.
    auto check = [&](int v) { ++calls; return KQVERIFY(v > 0); };
    EXPECT_FALSE(check(-1));
    EXPECT_FALSE(check(-1));
    EXPECT_TRUE(check(1));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(asserts_.Count(), 1u);
    EXPECT_EQ(asserts_.Conditions()[0], "v > 0");
}

TEST(AssertReport, DefaultHandlerWritesOneReportLine) {
    tavrin::test::ChannelCapture channel0(0);
    gAssertBreakEnabled = false;
    KQDefaultAssertHandler("src/game/thing.cpp", 7, "ptr != nullptr");
    gAssertBreakEnabled = true;
    const std::string& text = channel0.Text();
    const std::string expected = "src/game/thing.cpp(7) : Assertion Failed: ptr != nullptr\n";
    ASSERT_GE(text.size(), expected.size());
    // Only the start is compared exactly, because the module and stack lines after it change from
    // build to build.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    // The modules and the stack follow the report line.
    EXPECT_NE(text.find("Module ["), std::string::npos);
    EXPECT_NE(text.find("Stack [0x"), std::string::npos);
}

// A report names its file from the project's root, whatever directory the build ran in.
std::string gReportedFile;
TEST(AssertReport, TheReportedFileIsRelativeToTheProjectRoot) {
    // The handler is a plain function pointer, so the lambda cannot capture anything and passes
    // the file name out through a global.
    const KQAssertHandler previous =
        KQSetAssertHandler([](const char* file, std::int32_t, const char*) { gReportedFile = file; });
    KQASSERT(false);
    KQSetAssertHandler(previous);
    EXPECT_EQ(gReportedFile, "tests/core/debug/AssertTest.cpp");
    // A path outside the project root and one that is already relative both come back unchanged.
    EXPECT_STREQ(KQProjectRelativePath("/elsewhere/thing.cpp"), "/elsewhere/thing.cpp");
    EXPECT_STREQ(KQProjectRelativePath("src/game/thing.cpp"), "src/game/thing.cpp");
}

TEST(AssertReport, ErrorFormatsIntoTheErrorTextAndRaisesTheCode) {
    tavrin::test::FatalErrorRecorder fatal(42);
    // The recorder is set up with 42, and KQError passes that value back, while the code 0 is what
    // gets recorded.
    EXPECT_EQ(KQError(0, "bad %s %d", "thing", 3), 42);
    EXPECT_EQ(fatal.Codes(), std::vector<int>{0});
    EXPECT_STREQ(KQGetErrorText(), "bad thing 3\n");

    std::string longText(5000, 'x');
    KQError(1, "%s", longText.c_str());
    std::string stored = KQGetErrorText();
    // The stored text is cut to 1022 characters and still ends in its line break, so a long
    // message cannot run into the next one.
    EXPECT_EQ(stored.size(), 1023u);
    EXPECT_EQ(stored.back(), '\n');
}

}  // namespace
