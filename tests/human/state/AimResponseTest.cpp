#include <gtest/gtest.h>

#include "human/state/AimResponse.h"

namespace {

TEST(AimResponse, RateLimitedGrowthFollowsTheZoom) {
    AimResponse aim;
    aim.UpdateTurn(3.0f, 0.02f);
    EXPECT_FLOAT_EQ(aim.mTurnOutput, 0.002f);  // the rate grows by 5 x 0.02 per frame
    aim.UpdateTurn(3.0f, 0.02f);
    EXPECT_FLOAT_EQ(aim.mTurnOutput, 0.004f);
    aim.UpdateTurn(0.0f, 0.02f);
    EXPECT_FLOAT_EQ(aim.mTurnOutput, 0.0f);  // slowing down is at once

    AimResponse zoomed;
    zoomed.mZoomFactor = 2.0f;
    zoomed.UpdateLook(-3.0f, 0.02f);
    EXPECT_FLOAT_EQ(zoomed.mLookOutput, -2.5f * 0.02f * 0.02f);
    // A small change follows the input.
    AimResponse small;
    small.UpdateTurn(0.05f, 0.02f);
    EXPECT_FLOAT_EQ(small.mTurnOutput, 0.001f);
}

TEST(AimResponse, PausedFrameAnswersZero) {
    AimResponse aim;
    aim.UpdateTurn(3.0f, 0.02f);
    aim.mTurnOutputOffset = 0.5f;
    for (float dt : {0.0f, -0.01f}) {
        aim.UpdateTurn(3.0f, dt);
        EXPECT_EQ(aim.mTurnOutput, 0.0f);
        aim.UpdateLook(3.0f, dt);
        EXPECT_EQ(aim.mLookOutput, 0.0f);
    }
}

TEST(AimResponse, ShapedCurveAndHoldBoost) {
    AimResponse aim;
    aim.mMode = AimResponse::kModeShaped;
    aim.UpdateTurn(2.2f, 0.1f);
    EXPECT_FLOAT_EQ(aim.mTurnPrevious, 0.6f * 1.375f * 0.3f * 0.1f);
    EXPECT_EQ(aim.mTurnHoldTime, 0.0f);
    aim.UpdateTurn(0.0f, 0.1f);
    EXPECT_EQ(aim.mTurnOutput, 0.0f);

    // Held at full scale the boost grows to its cap of 2 after about 0.71 s.
    float elapsed = 0.0f;
    while (aim.mTurnHoldTime * aim.mTurnHoldTime < aim.mTurnHoldMax) {
        aim.UpdateTurn(4.4f, 0.01f);
        elapsed += 0.01f;
    }
    EXPECT_NEAR(elapsed, 0.71f, 0.011f);
    aim.UpdateTurn(4.4f, 0.01f);
    EXPECT_FLOAT_EQ(aim.mTurnOutput, (0.6f + 2.0f) * 4.4f * 0.3f * 0.01f);

    // Post-scaling applies to the turn only.
    aim.mTurnOutputScale = 2.0f;
    aim.mTurnOutputOffset = 1.0f;
    aim.UpdateTurn(0.0f, 0.01f);
    EXPECT_EQ(aim.mTurnPrevious, 0.0f);
    EXPECT_EQ(aim.mTurnOutput, 1.0f);
    aim.Init();
    EXPECT_EQ(aim.mMode, 1u);
    EXPECT_EQ(aim.mTurnOutputScale, 1.0f);
}

}  // namespace
