/*
 * Checks that KQPerfMeter keeps calls and times in separate slots, that misuse of a slot or of a
 * meter not yet initialised asserts, and what its three print methods write. Init sets the number
 * of slots and must come before Start and Stop. No test expects an exact duration; they compare
 * samples with each other or look at the fixed words around the numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/perf/KQPerfMeter.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;

TEST(PerfMeter, StartAndStopCountCallsInTheirSlot) {
    KQPerfMeter meter;
    meter.Init(3);
    ASSERT_TRUE(meter.IsInitialized());
    EXPECT_GT(meter.GetFrequency(), 0.0f);
    EXPECT_EQ(meter.GetNumSamples(), 3u);

    // One Start and two Stops: two calls, both from the same start.
    meter.Start(1);
    // Volatile, so the compiler must keep the loops and some work lies between the start and each
    // stop.
    volatile int sink = 0;
    for (int i = 0; i < 1000; ++i) sink = sink + i;
    meter.Stop(1);
    // A copy, because the second Stop changes the slot and the old values are needed for
    // comparison.
    const KQPerfSample first = meter.GetSample(1);
    for (int i = 0; i < 1000; ++i) sink = sink + i;
    meter.Stop(1);
    const KQPerfSample& sample = meter.GetSample(1);
    EXPECT_EQ(sample.mCalls, 2u);
    EXPECT_EQ(sample.mStart, first.mStart);
    EXPECT_GE(sample.mLastCycles, first.mLastCycles);
    // Stop leaves the start in place, so the second time includes the first stretch again and the
    // total counts that stretch twice.
    EXPECT_EQ(sample.mTotalCycles, first.mLastCycles + sample.mLastCycles);
    EXPECT_FLOAT_EQ(sample.mTotalMilliseconds, first.mLastMilliseconds + sample.mLastMilliseconds);
    EXPECT_EQ(meter.GetSample(0).mCalls, 0u);

    AssertRecorder asserts;
    meter.Start(3);  // only slots 0 to 2
    EXPECT_TRUE(asserts.Fired("index < mSize"));
}

TEST(PerfMeter, UninitialisedMeterAsserts) {
    // Made after the valid calls in the test above, but here before the first call, since Start
    // itself is a misuse.
    AssertRecorder asserts;
    KQPerfMeter meter;
    meter.Start(0);
    meter.Stop(0);
    EXPECT_TRUE(asserts.Fired("mIsInitialized"));
}

TEST(PerfMeter, PrintedReports) {
    ChannelCapture log(0);
    KQPerfMeter meter;
    meter.Init(2);
    meter.Start(0);
    meter.Stop(0);
    meter.PrintSummary("Frame", 0);
    meter.PrintAverage("Frame", 0);
    meter.PrintLast("Frame", 0);
    const std::string text = log.Text();
    EXPECT_EQ(text.rfind("Frame : 1 calls using ", 0), 0u) << text;
    EXPECT_NE(text.find(" frequency.\nFrame : Time per call = "), std::string::npos) << text;
    EXPECT_NE(text.find(" milliseconds.\nFrame : "), std::string::npos) << text;

    // A slot never timed, and one just reset.
    log.Clear();
    // With no calls there is no average to divide out, so both methods say so in words. PrintLast
    // has no such case and prints 0 for a slot just reset.
    meter.PrintSummary("Idle", 1);
    meter.PrintAverage("Idle", 1);
    meter.ResetSample(0);
    meter.PrintLast("Frame", 0);
    EXPECT_EQ(log.Text(), "Idle : no calls\nIdle : no calls\nFrame : 0 milliseconds.\n");
}

}  // namespace
