/*
 * Checks how occlusion and obstruction amounts change the levels and ratios of a
 * KQI3DL2SourceBuffer. A table applies one preset to a fresh record at a time and compares all
 * eight values. Further cases apply several presets to one record, where levels add up and ratios
 * keep the larger value. The last test takes a record out of range, sums it, clamps it and
 * compares its dump. An AssertRecorder tells amounts accepted silently from one that is reported.
 */
#include "sound/KQI3DL2SourceBuffer.h"

#include <gtest/gtest.h>

#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

// Fields stand in the order of the braces in the table: direct path, room, obstruction with its
// ratio, occlusion with its ratio.
struct Values {
    std::int32_t direct, directHF, room, roomHF, obstruction;
    float obstructionRatio;
    std::int32_t occlusion;
    float occlusionRatio;
};

// The amount is only printed on failure, to show which row or step went wrong.
void ExpectValues(const KQI3DL2SourceBuffer& b, const Values& v, std::int32_t amount) {
    EXPECT_EQ(b.mDirect, v.direct) << amount;
    EXPECT_EQ(b.mDirectHF, v.directHF) << amount;
    EXPECT_EQ(b.mRoom, v.room) << amount;
    EXPECT_EQ(b.mRoomHF, v.roomHF) << amount;
    EXPECT_EQ(b.mObstruction, v.obstruction) << amount;
    EXPECT_FLOAT_EQ(b.mObstructionLFRatio, v.obstructionRatio) << amount;
    EXPECT_EQ(b.mOcclusion, v.occlusion) << amount;
    EXPECT_FLOAT_EQ(b.mOcclusionLFRatio, v.occlusionRatio) << amount;
}

TEST(I3DL2SourceBuffer, OcclusionAndObstructionPresetsOnANeutralRecord) {
    struct Case {
        // Chooses the method: true for ApplyOcclusion, false for ApplyObstruction. The same amount
        // means different things to each, so 6400 appears once for both.
        bool occlusion;
        std::int32_t amount;
        Values values;
    } cases[] = {
        {true, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {true, 25, {0, 0, -600, -300, 0, 0, 0, 0}},
        {true, 50, {0, 0, -300, -400, 0, 0, 0, 0.1f}},
        {true, 1800, {0, 0, -600, -600, 0, 0, -2800, 0.71f}},
        {true, 3800, {0, 0, -300, -600, 0, 0, -1800, 0.6f}},
        {true, 5000, {0, 0, 0, 0, 0, 0, -5000, 0.6f}},
        {true, 6400, {-6400, -6400, -6400, -6400, 0, 0, -6000, 1.0f}},
        {false, 150, {0, 0, -200, 0, -750, 0.15f, 0, 0}},
        {false, 300, {0, 0, -400, 0, -1000, 0.2f, 0, 0}},
        {false, 600, {-200, 0, -600, 0, -2000, 0.3f, 0, 0}},
        {false, 6400, {-6400, -6400, -6400, -6400, -6000, 1.0f, 0, 0}},
        {false, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {false, 100, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    tavrin::test::AssertRecorder asserts;
    for (const Case& c : cases) {
        KQI3DL2SourceBuffer b;
        // No preset may touch the rolloff factor; a value other than zero makes a reset visible.
        b.mRoomRolloffFactor = 0.5f;
        if (c.occlusion) {
            b.ApplyOcclusion(c.amount);
        } else {
            b.ApplyObstruction(c.amount);
        }
        ExpectValues(b, c.values, c.amount);
        EXPECT_FLOAT_EQ(b.mRoomRolloffFactor, 0.5f);
    }
    // Obstruction by 100 has no effect but also raises no assertion, unlike occlusion by 100
    // further down.
    EXPECT_TRUE(asserts.None());

    // Twice the levels add, the ratio is a floor; a raised ratio stays.
    KQI3DL2SourceBuffer twice;
    twice.ApplyObstruction(600);
    // One step of 600 gives -200, -600 and -2000; two give -400, -1200 and -4000, while the ratio
    // stays at 0.3.
    twice.ApplyObstruction(600);
    ExpectValues(twice, {-400, 0, -1200, 0, -4000, 0.3f, 0, 0}, 600);
    KQI3DL2SourceBuffer raised;
    raised.ApplyOcclusion(50);
    raised.ApplyOcclusion(1800);
    EXPECT_FLOAT_EQ(raised.mOcclusionLFRatio, 0.71f);
    // 3800 alone would set 0.6, but 1800 has already raised the ratio to 0.71, and a preset never
    // lowers it.
    raised.ApplyOcclusion(3800);
    EXPECT_FLOAT_EQ(raised.mOcclusionLFRatio, 0.71f);

    // An amount that is no occlusion preset is reported and changes nothing.
    KQI3DL2SourceBuffer other;
    other.ApplyOcclusion(100);
    ExpectValues(other, {0, 0, 0, 0, 0, 0, 0, 0}, 100);
    // The recorder has been running since the table, so this also shows that none of the steps in
    // between asserted.
    EXPECT_EQ(asserts.Conditions(), std::vector<std::string>{"false"});
}

TEST(I3DL2SourceBuffer, SumsAttenuatesClampsAndDumps) {
    KQI3DL2SourceBuffer b;
    b.ApplyOcclusion(1800);
    b.ApplyObstruction(300);
    // The room level is now -600 - 400 - 6000 = -7000 and the direct level 50, each beyond one end
    // of its range. The ratios set next leave 0 to 1 on both sides.
    b.AddRoomAndDirect(-6000, 50);
    b.mOcclusionLFRatio = 1.3f;
    b.mObstructionLFRatio = -0.5f;
    b.mRoomRolloffFactor = 2.5f;
    // Taken before Clamp, so the sum holds -14000 for the room: adding does not limit anything by
    // itself.
    KQI3DL2SourceBuffer sum = b + b;
    EXPECT_EQ(sum.mRoom, 2 * b.mRoom);
    EXPECT_FLOAT_EQ(sum.mRoomRolloffFactor, 5.0f);
    b.Clamp();
    // Room stops at -6400, direct at 0 and the ratios at 0 and 1. Levels within range, such as
    // -2800, are kept, and so is the rolloff factor of 2.5.
    ExpectValues(b, {0, 0, -6400, -600, -1000, 0.0f, -2800, 1.0f}, -1);
    EXPECT_FLOAT_EQ(b.mRoomRolloffFactor, 2.5f);

    tavrin::test::ChannelCapture log(0);
    b.Dump();
    EXPECT_EQ(log.Text(),
              "^^^mDirect: 0  DirectHF: 0  Room: -6400  RoomHF: -600\n"
              "^^^OBSTRUCT:  Level: -1000  Ratio: 0\n"
              "^^^OCCLUS:  Level: -2800  Ratio: 1\n");
}

}  // namespace
