/*
 * Checks that KQMemoryCheck follows the heap from one checkpoint to the next and writes its
 * reports to channel 0. The readings are static state shared by the tests here, so each test
 * begins with Start, which sets the reference for what follows. The calls that measure or report
 * also take a checkpoint: the current reading becomes the previous one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <string>

#include "core/memory/KQMemoryCheck.h"
#include "support/TestDrives.h"

namespace {

// The empty asm claims to read and change the pointer and to touch memory, so the compiler cannot
// drop the new and delete as unused.
template <typename T>
T* Keep(T* block) {
    asm volatile("" : "+r"(block) : : "memory");
    return block;
}

constexpr std::int64_t kBlock = 100000;
constexpr std::int64_t kSlack = 4096;  // the heap's own rounding and headers

TEST(MemoryCheck, DeltasFollowTheHeapBetweenCheckpoints) {
    KQMemoryCheck::Start(nullptr);
    EXPECT_STREQ(KQMemoryCheck::GetStartReading().mLabel, "<Start>");
    EXPECT_EQ(KQMemoryCheck::GetCurrentReading().mNormalBlockBytes, KQMemoryCheck::GetStartReading().mNormalBlockBytes);

    char* block = Keep(new char[kBlock]);
    // This call moves the current reading to "after new", so the next delta starts here and sees
    // only the delete.
    const std::int64_t grew = KQMemoryCheck::GetDeltaSinceLast("after new");
    EXPECT_GE(grew, kBlock);
    EXPECT_LT(grew, kBlock + kSlack);
    EXPECT_STREQ(KQMemoryCheck::GetCurrentReading().mLabel, "after new");

    delete[] block;
    // A null label is allowed and is stored as "<Unlabeled>".
    const std::int64_t shrank = KQMemoryCheck::GetDeltaSinceLast(nullptr);
    EXPECT_LE(shrank, -kBlock);
    EXPECT_GT(shrank, -kBlock - kSlack);
    EXPECT_STREQ(KQMemoryCheck::GetCurrentReading().mLabel, "<Unlabeled>");
    EXPECT_STREQ(KQMemoryCheck::GetPreviousReading().mLabel, "after new");

    // Measured from Start, the new and the delete cancel out, leaving no more than small changes
    // of the heap.
    EXPECT_LT(std::abs(KQMemoryCheck::GetDeltaSinceStart("end")), kSlack);
    EXPECT_EQ(KQMemoryCheck::GetCurrent("now"), KQMemoryCheck::GetCurrentReading().mNormalBlockBytes);

    const std::string longLabel(300, 'a');
    KQMemoryCheck::Checkpoint(longLabel.c_str());
    // Labels are cut, not refused: 255 of the 300 characters are kept.
    EXPECT_EQ(std::strlen(KQMemoryCheck::GetCurrentReading().mLabel), 255u);
}

// Parses the three report lines: the texts before the numbers must match exactly.
bool ParseReport(const std::string& text, const std::string& from, const std::string& to, const std::string& delta,
                 unsigned long long& p, unsigned long long& c, long long& d) {
    const std::string format = from + "%llu]\n" + to + "%llu]\n" + delta + "%lld\n%n";
    int used = 0;
    // %n stores how many characters were read and is not counted in the result, so three
    // conversions are expected. Comparing that position with the length rejects anything after the
    // report.
    if (std::sscanf(text.c_str(), format.c_str(), &p, &c, &d, &used) != 3) return false;
    return static_cast<std::size_t>(used) == text.size();
}

TEST(MemoryCheck, ReportsWriteFromToAndDelta) {
    tavrin::test::ChannelCapture channel(0);
    KQMemoryCheck::Start(nullptr);
    KQMemoryCheck::Report("x");
    unsigned long long p = 0, c = 0;
    long long d = 0;
    ASSERT_TRUE(ParseReport(channel.Text(), "KQMemoryCheck: From [<Start> : ", "             To   [x : ",
                            "             Delta = ", p, c, d))
        << channel.Text();
    EXPECT_EQ(p, KQMemoryCheck::GetStartReading().mNormalBlockBytes);
    EXPECT_EQ(c, KQMemoryCheck::GetCurrentReading().mNormalBlockBytes);
    // Both readings are unsigned. If the heap shrank, c - p wraps, and the cast turns it back into
    // a negative number: from 100 to 60 gives -40.
    EXPECT_EQ(d, static_cast<long long>(c - p));

    channel.Clear();
    // The total goes back to "<Start>" although the report above has taken the checkpoint "x" in
    // between.
    KQMemoryCheck::ReportTotal("y");
    ASSERT_TRUE(ParseReport(channel.Text(), "Total KQMemoryCheck: From [<Start> : ", "                   To   [y : ",
                            "                   Delta = ", p, c, d))
        << channel.Text();
    EXPECT_EQ(p, KQMemoryCheck::GetStartReading().mNormalBlockBytes);
    EXPECT_EQ(d, static_cast<long long>(c - p));
}

TEST(MemoryCheck, ReportWithoutChannelZeroStillTakesItsCheckpoint) {
    KQMemoryCheck::Start("begin");
    KQMemoryCheck::Report("quiet");
    EXPECT_STREQ(KQMemoryCheck::GetPreviousReading().mLabel, "begin");
    EXPECT_STREQ(KQMemoryCheck::GetCurrentReading().mLabel, "quiet");
}

}  // namespace
