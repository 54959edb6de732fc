/*
 * Checks time values held as two 32-bit words: carry and borrow between the words, packing into
 * one 64-bit number, unsigned ordering and the length of a month. The last test runs the self-test
 * and then bounds the system clock.
 */
#include <gtest/gtest.h>

#include "online/time/FileTime.h"
#include "support/AssertRecorder.h"

using namespace TavrinUtility;

TEST(FileTime, DurationsAddAndSubtractWithTheCarryBetweenTheWords) {
    const plat::FileTime edge{0xFFFFFFFFu, 7};
    const plat::FileTime later = edge + Second(1);
    // One second is 10000000 ticks, so the low word wraps from 0xFFFFFFFF to 9999999 and the high
    // word goes from 7 to 8.
    EXPECT_EQ(later.dwHighDateTime, 8u);
    EXPECT_EQ(later.dwLowDateTime, 10000000u - 1u);
    const plat::FileTime back = later - Second(1);
    EXPECT_EQ(back.dwHighDateTime, 7u);
    EXPECT_EQ(back.dwLowDateTime, 0xFFFFFFFFu);
    EXPECT_EQ(FileTimeToULL(ULLToFileTime(0x0123456789ABCDEFull)), 0x0123456789ABCDEFull);
    EXPECT_EQ(ULLToFileTime(0x0123456789ABCDEFull).dwLowDateTime, 0x89ABCDEFu);

    for (std::uint64_t month : {Day(30), Hour(720), Minute(43200), Second(2592000)}) EXPECT_EQ(Month(1), month);
    EXPECT_EQ(Month(1), 25920000000000ull);
}

TEST(FileTime, CompareOrdersTheHighWordThenTheLowWordUnsigned) {
    tavrin::test::AssertRecorder asserts;
    struct Case {
        plat::FileTime a, b;
        int expected;
    };
    const Case cases[] = {
        {{0x80000000u, 3}, {0x7FFFFFFFu, 3}, 1},
        {{0x7FFFFFFFu, 3}, {0x80000000u, 3}, -1},
        {{0, 4}, {0xFFFFFFFFu, 3}, 1},
        {{5, 9}, {5, 9}, 0},
    };
    // The first two rows would swap their results if the low words were compared as signed, since
    // 0x80000000 would then be negative.
    for (const Case& c : cases) EXPECT_EQ(Compare(c.a, c.b), c.expected);
    EXPECT_TRUE(asserts.None());
}

TEST(FileTime, TheSelfTestPassesOnTheSystemClock) {
    tavrin::test::AssertRecorder asserts;
    FileTimeSelfTest();
    EXPECT_TRUE(asserts.None()) << (asserts.Count() ? asserts.Conditions()[0] : "");
    plat::FileTime now{};
    plat::OnlineGetSystemTimeAsFileTime(&now);
    // Some time after 2020 and before 2100.
    EXPECT_GT(FileTimeToULL(now), 132223104000000000ull);
    EXPECT_LT(FileTimeToULL(now), 157766400000000000ull);
}
