// Motion names: every id and name converts both ways, lookups are exact, bad ids and
// indices fall back, and the death motions map to their small index and back.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/anim/MotionNames.h"
#include "support/AssertRecorder.h"

// Checks the motion name table in both directions and the mapping between death motion IDs and
// their small indices. GetMotionName and GetMotionNameID are run against each other over the whole
// ID range, then a few fixed pairs pin the table's positions. Bad input is expected to give a
// fallback value, and for IDs and indices also a failed assertion, which AssertRecorder collects
// for inspection.
TEST(MotionNames, EveryIdAndNameConvertBothWays) {
    // The set exposes duplicates: two IDs sharing a name would leave it smaller than kNumMotions.
    std::set<std::string> names;
    for (std::int32_t id = 0; id < kNumMotions; ++id) {
        const char* name = GetMotionName(static_cast<MotionNameType>(id));
        ASSERT_NE(name, nullptr);
        names.insert(name);
        EXPECT_EQ(GetMotionNameID(name), id) << name;
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kNumMotions));

    // The markers keep the table in step with the ids.
    EXPECT_STREQ(GetMotionName(kMotionNameCheck_0), "MotionNameCheck_0");
    EXPECT_STREQ(GetMotionName(kBegin_Death_Motion_Check), "Begin_Death_Motion_Check");
    EXPECT_STREQ(GetMotionName(kEnd_Death_Motion_Check), "End_Death_Motion_Check");
    EXPECT_STREQ(GetMotionName(kMotionNameCheck_1), "MotionNameCheck_1");
    EXPECT_STREQ(GetMotionName(kMotionNameCheck_2), "MotionNameCheck_2");
    EXPECT_STREQ(GetMotionName(kMotionNameCheck_3), "MotionNameCheck_3");
    EXPECT_STREQ(GetMotionName(kMotionNameCheck_End), "MotionNameCheck_End");
    // Fixed IDs between the markers catch entries that were swapped or shifted without moving a
    // marker.
    EXPECT_STREQ(GetMotionName(static_cast<MotionNameType>(24)), "5030");
    EXPECT_STREQ(GetMotionName(static_cast<MotionNameType>(457)), "740_tud_torso_b2");
}

TEST(MotionNames, LookupsAreExactAndBadIdsFallBack) {
    EXPECT_EQ(GetMotionNameID("t_pose"), kMotionTPose);
    EXPECT_EQ(GetMotionNameID("5000_us_cas_a"), 2);
    EXPECT_EQ(GetMotionNameID("5025_v_wz551_dis_a"), 547);
    EXPECT_EQ(GetMotionNameID("5025_cs_alert_a"), 20);
    // Each string is a near miss: empty, wrong case, trailing space, cut short, or a bare number
    // prefix. The result kNumMotions is one past the last valid ID, so callers must test for it
    // before using it as an ID.
    for (const char* missing : {"", "T_POSE", "t_pose ", "t_pos", "5000", "motionnamecheck_0"}) {
        EXPECT_EQ(GetMotionNameID(missing), kNumMotions) << missing;
    }
    EXPECT_EQ(GetMotionNameID(nullptr), kNumMotions);

    tavrin::test::AssertRecorder asserts;
    EXPECT_STREQ(GetMotionName(static_cast<MotionNameType>(555)), "MotionNameCheck_0");
    EXPECT_STREQ(GetMotionName(static_cast<MotionNameType>(-1)), "MotionNameCheck_0");
    // The upper check belongs to 555 and the lower one to -1; both calls still return the name of
    // the first marker.
    EXPECT_TRUE(asserts.Fired("motionNameID < kNumMotions"));
    EXPECT_TRUE(asserts.Fired("motionNameID >= 0"));
}

TEST(MotionNames, DeathMotionsMapToTheirIndexAndBack) {
    EXPECT_EQ(kNumDeathMotionIndices, 62);
    // The index is the ID minus 396, so 397 to 457 map to 1 to 61, which fits the std::uint8_t
    // that GetDeathMotionID takes.
    EXPECT_EQ(GetDeathMotionIndex(397), 1);
    EXPECT_EQ(GetDeathMotionID(1), 397);
    EXPECT_EQ(GetDeathMotionID(61), 457);
    EXPECT_STREQ(GetMotionName(static_cast<MotionNameType>(GetDeathMotionID(61))), "740_tud_torso_b2");
    for (std::int32_t id = 397; id <= 457; ++id) {
        EXPECT_EQ(GetDeathMotionID(static_cast<std::uint8_t>(GetDeathMotionIndex(id))), id);
    }

    tavrin::test::AssertRecorder asserts;
    // 62 is the first index out of range and 255 the largest the parameter can hold; both fall
    // back to the first death motion.
    EXPECT_EQ(GetDeathMotionID(62), 397);
    EXPECT_EQ(GetDeathMotionID(255), 397);
    EXPECT_TRUE(asserts.Fired("false"));
    EXPECT_TRUE(asserts.None() == false);
    // Clearing drops the assertions from the two bad indices, so the count below belongs to the
    // next call alone.
    asserts.Clear();
    // The index is returned whatever the checks say.
    EXPECT_EQ(GetDeathMotionIndex(458), 62);
    EXPECT_EQ(asserts.Count(), 1u);
}
