// The effects manager's full-screen part: the overlay's fades (out and in, the hold, a fade
// that stays, phases of no length), the night-vision switch with its base preset change, the
// parameter record into the colour-remap pass's values in order, and the zoom blur's strength.
#include <gtest/gtest.h>

#include "effects/VokEffectsMgr.h"
#include "effects/registry/RemapPreset.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"

namespace {

// Drives the manager by explicit times: the tests pass the moment to look at and read back the
// values for the colour-remap pass, so nothing has to wait for a real clock.
class VokEffectsMgrScreenTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        effects = VokEffectsMgr::Create();
        ASSERT_EQ(effects->Initialize(), 0);
        effects->RegisterMessageHandlers();
        // The preset table is shared by the whole process. The three rows are emptied here and
        // again in TearDown, so no test sees another's presets.
        RemapPresetTable& table = RemapPresetTable::Get();
        for (std::int32_t row = 0; row < 3; ++row) table.GetRow(row) = RemapPreset{};
        // A neutral base: scale 1, bias 0; no bloom.
        table.GetRow(0).mRemap[0] = 1.0f;
        table.GetRow(0).mRemapOn = 1;
        // Row 1 is the base preset that night vision switches to; its selector differs from row
        // 0's.
        table.GetRow(1).mRemapSelector = 1;
        table.GetRow(1).mRemapOn = 1;
    }
    void TearDown() override {
        delete effects;
        for (std::int32_t row = 0; row < 3; ++row) RemapPresetTable::Get().GetRow(row) = RemapPreset{};
        bus_test::BusTest::TearDown();
    }
    // The overlay message as this console sends it; its start, the clock's now.
    float Overlay(std::uint32_t mode, float phase, float hold, float fadeIn, bool black) {
        // The payloads must keep this order and these types, the mode unsigned and the flag a
        // bool, or the handler refuses the message.
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_TriggerOverlay);
        msg->AddPayload(mode);
        msg->AddPayload(phase);
        msg->AddPayload(hold);
        msg->AddPayload(fadeIn);
        msg->AddPayload(black);
        mgr_->SendNow(msg, false);
        msg->Release();
        // Tests add their offsets to this start, as the overlay begins at the clock's time and not
        // at 0.
        return effects->GetOverlay().mStartTime;
    }
    // The bias the pass is given: 0 the picture, -1 black, 1 white.
    float BiasAt(float t) { return effects->GetColorRemapValues(0, t).remapBias; }

    VokEffectsMgr* effects = nullptr;
};

TEST_F(VokEffectsMgrScreenTest, FadeOutInBlackRunsASecondOutHalfASecondBlackAndASecondBack) {
    // One second out, half a second held, one second back, so the fade is over 2.5 s after the
    // start.
    const float s = Overlay(3, 1.0f, 0.5f, 1.0f, true);
    const struct {
        float t, bias;
        // The mode expected after the look at t: 3 while fading out, 4 in the hold, 1 while fading
        // back and 0 when done. At 2.0 the fade back is half through, hence -0.5.
        std::uint32_t mode;
    } steps[] = {{0.0f, 0.0f, 3}, {0.5f, -0.5f, 3}, {1.0f, -1.0f, 3}, {1.25f, -1.0f, 4},
                 {1.5f, -1.0f, 4}, {2.0f, -0.5f, 1}, {2.5f, 0.0f, 0},  {3.0f, 0.0f, 0}};
    for (const auto& step : steps) {
        // Asking for the values is what moves the overlay on to its next mode, so the bias is read
        // before the mode and the steps run forward in time.
        EXPECT_NEAR(BiasAt(s + step.t), step.bias, 1e-4f) << step.t;
        EXPECT_EQ(effects->GetOverlay().mMode, step.mode) << step.t;
    }
    // To white: it stays white until the next message.
    const float w = Overlay(2, 1.0f, 0.0f, 0.0f, false);
    EXPECT_NEAR(BiasAt(w + 0.5f), 0.5f, 1e-4f);
    EXPECT_NEAR(BiasAt(w + 60.0f), 1.0f, 1e-4f);
    EXPECT_EQ(effects->GetOverlay().mMode, 2u);
    // Phases of no length end at once, never dividing by zero.
    const float z = Overlay(3, 0.0f, 0.0f, 0.0f, true);
    // One look 0.01 s after the start must carry the overlay through its three empty phases to
    // mode 0.
    EXPECT_EQ(BiasAt(z + 0.01f), 0.0f);
    EXPECT_EQ(effects->GetOverlay().mMode, 0u);
    effects->ResetEffects(false);
    EXPECT_EQ(effects->GetOverlay().mMode, 0u);
}

TEST_F(VokEffectsMgrScreenTest, NightVisionFadesToBlackSwitchesItsPresetAndFadesBack) {
    // No overlay runs in this test, so the bias comes from night vision alone. Each way takes 0.35
    // s: half way out is 10.175, the switch is at 10.35, half way back is 10.525, and it ends at
    // 10.7.
    effects->UpdateNightVisionState(0, true, 10.0f);
    ASSERT_TRUE(effects->GetNightVision(0).mActive);
    EXPECT_NEAR(BiasAt(10.175f), -0.5f, 1e-4f) << "half way to black";
    EXPECT_EQ(effects->GetEffectManager().GetRemapState(0).GetBase().mPreset, 0);
    EXPECT_NEAR(BiasAt(10.525f), -0.5f, 1e-4f) << "half way back";
    EXPECT_EQ(effects->GetEffectManager().GetRemapState(0).GetBase().mPreset, 1) << "switched at 0.35 s";
    EXPECT_TRUE(effects->GetNightVision(0).mSwitched);
    EXPECT_EQ(BiasAt(11.0f), 0.0f);
    EXPECT_TRUE(effects->GetNightVision(0).mActive) << "on: the record stays, and the noise shows";
    effects->UpdateNightVisionState(0, true, 11.0f);
    EXPECT_FLOAT_EQ(effects->GetNightVision(0).mStart, 10.0f) << "no new switch while it is on";

    effects->UpdateNightVisionState(0, false, 20.0f);
    EXPECT_TRUE(effects->GetNightVision(0).mTurningOff);
    // Called for its effect, not its value: it carries the state past the switch at 20.35. The
    // call at 21.0 then carries it past the end at 20.7.
    BiasAt(20.4f);
    EXPECT_EQ(effects->GetEffectManager().GetRemapState(0).GetBase().mPreset, 0);
    BiasAt(21.0f);
    EXPECT_FALSE(effects->GetNightVision(0).mActive) << "off once faded back";
    EXPECT_FALSE(effects->GetNightVision(1).mActive) << "the other players are untouched";
}

TEST_F(VokEffectsMgrScreenTest, TheNoiseGridJittersSidewaysOnceAnUpdateTimeWhileNightVisionIsOn) {
    const KQScreenSpaceModel* noise = effects->GetNoiseModel();
    ASSERT_NE(noise, nullptr);
    ASSERT_EQ(noise->GetNumberOfVertices(), 9u);
    ASSERT_EQ(noise->GetFaceCount(), 8u);
    // Nine vertices in rows of three make four squares of two triangles each; 0, 3, 4 and 0, 4, 1
    // are the first square.
    const std::uint32_t faces[8][3] = {{0, 3, 4}, {0, 4, 1}, {1, 4, 5}, {1, 5, 2}, {3, 6, 7}, {3, 7, 4}, {4, 7, 8}, {4, 8, 5}};
    for (std::uint32_t f = 0; f < 8; ++f) {
        for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(noise->GetFace(f).vertex[c], faces[f][c]) << f;
    }
    // The grid's corners and the multiplying blend without a depth test.
    EXPECT_EQ(noise->GetBlendState().source, kBlendFactor_Zero);
    EXPECT_EQ(noise->GetBlendState().destination, kBlendFactor_SrcColor);
    EXPECT_EQ(noise->GetDepthState().enable, kDepth_Off);
    // Both lambdas read the model anew at each call, so they see the coordinates as the latest
    // jitter left them.
    const auto u = [&](std::uint32_t v) { return noise->GetVertexTexCoord(v, 0).x; };
    const auto v = [&](std::uint32_t i) { return noise->GetVertexTexCoord(i, 0).y; };
    EXPECT_FLOAT_EQ(u(8), 8.0f);
    EXPECT_FLOAT_EQ(v(8), 8.0f);

    effects->JitterNoise(0, 1.0f);
    EXPECT_FLOAT_EQ(u(1), 4.0f) << "no jitter while night vision is off";
    effects->UpdateNightVisionState(0, true, 1.0f);
    effects->JitterNoise(0, 1.0f);
    const float offset = u(0);
    EXPECT_NE(offset, 0.0f);
    EXPECT_GE(offset, 0.0f);
    EXPECT_LT(offset, 1.0f);
    // The column, i % 3, gives u and the row, i / 3, gives v, in steps of 4. Vertex 5 has u = 8 +
    // offset and v = 4: the offset is the same for the whole grid and leaves v alone.
    for (std::uint32_t i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(u(i), static_cast<float>(i % 3) * 4.0f + offset) << i;
        EXPECT_FLOAT_EQ(v(i), static_cast<float>(i / 3) * 4.0f) << i;
    }
    effects->JitterNoise(0, 1.02f);
    EXPECT_FLOAT_EQ(u(0), offset) << "not before 0.025 s";
    // 0.03 s after the last jitter, past the 0.025 s limit; the call at 1.02 came too early and
    // moved nothing.
    effects->JitterNoise(0, 1.03f);
    EXPECT_NE(u(0), offset);
    EXPECT_FALSE(effects->IsNightVisionShown(0)) << "not while it fades to black";
    // Half a second after the start, past the switch at 0.35 s. JitterNoise does not move the
    // switch on; this call does.
    effects->GetColorRemapValues(0, 1.5f);
    EXPECT_TRUE(effects->IsNightVisionShown(0)) << "from the switch on";
}

TEST_F(VokEffectsMgrScreenTest, TheParameterRecordGoesIntoThePassValuesInOrder) {
    RemapPreset& base = RemapPresetTable::Get().GetRow(0);
    base = RemapPreset{};
    base.mRemapOn = 1;
    base.mBloomOn = 1;
    base.mRemapSelector = 4;
    base.mBloomSelector = 7;
    // The numbers all differ, so two values swapped on the way to the pass would fail a check.
    const float remap[3] = {1.1f, 0.2f, 0.3f}, bloom[3] = {1.4f, 0.5f, 0.6f};
    for (int i = 0; i < 3; ++i) {
        base.mRemap[i] = remap[i];
        base.mBloom[i] = bloom[i];
    }
    base.mCombine[0] = 0.7f;
    base.mCombine[1] = 0.8f;
    const KQColorRemapValues v = effects->GetColorRemapValues(0, 1.0f);
    EXPECT_TRUE(v.remapOn);
    // With no change of preset under way both rows name the same selector and the blend between
    // them is 0.
    EXPECT_EQ(v.remapRow1, 4);
    EXPECT_EQ(v.remapRow2, 4);
    EXPECT_EQ(v.remapBlend, 0.0f);
    EXPECT_FLOAT_EQ(v.remapScale, 1.1f);
    EXPECT_FLOAT_EQ(v.remapBias, 0.2f);
    EXPECT_FLOAT_EQ(v.remapDesat, 0.3f);
    EXPECT_TRUE(v.bloomOn);
    EXPECT_EQ(v.bloomRow1, 7);
    EXPECT_EQ(v.bloomRow2, 7);
    EXPECT_FLOAT_EQ(v.bloomScale, 1.4f);
    EXPECT_FLOAT_EQ(v.bloomBias, 0.5f);
    EXPECT_FLOAT_EQ(v.bloomDesat, 0.6f);
    EXPECT_FLOAT_EQ(v.combineBlend, 0.7f);
    EXPECT_FLOAT_EQ(v.combineAdd, 0.8f);
    // With bloom on, a fade to black also takes the combine values towards 0 and 0.
    const float s = Overlay(2, 1.0f, 0.0f, 0.0f, true);
    // Five seconds in, the one-second fade is complete and mode 2 holds it. Scale 1.1 and bias 0.2
    // have given way to 1 and -1.
    const KQColorRemapValues faded = effects->GetColorRemapValues(0, s + 5.0f);
    EXPECT_FLOAT_EQ(faded.remapScale, 1.0f);
    EXPECT_FLOAT_EQ(faded.remapBias, -1.0f);
    EXPECT_FLOAT_EQ(faded.combineBlend, 0.0f);
    EXPECT_FLOAT_EQ(faded.combineAdd, 0.0f);
}

TEST(VokEffectsMgrZoomBlur, StrengthRisesFromNoZoomToTwoAndAHalf) {
    // The strength is (zoom - 1) / 1.5, held between 0 and 1: 1.75 gives 0.75 / 1.5 = 0.5, 0.5
    // stays at 0 and 6 stays at 1.
    for (const auto& c : {std::pair{0.5f, 0.0f}, std::pair{1.0f, 0.0f}, std::pair{1.75f, 0.5f}, std::pair{2.5f, 1.0f},
                          std::pair{6.0f, 1.0f}}) {
        EXPECT_FLOAT_EQ(VokEffectsMgr::ZoomBlurStrength(c.first), c.second) << c.first;
    }
}

}  // namespace
