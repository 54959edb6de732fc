/*
 * Runs AnimatedTextureEffect on real texture stages and checks what each stage ends up showing. An
 * effect comes from one of its factories or from the stage's own Set, and then moves only when the
 * static UpdateAll is given a clock time in seconds. The first update after creation fixes the
 * starting time, and later ones advance by the time passed since. Active effects are counted
 * across all stages, so the ownership test compares with a count taken at its start.
 */
#include <gtest/gtest.h>

#include "render/KQTextureStage.h"
#include "render/shader/KQShaderSystem.h"
#include "scene/effect/AnimatedTextureEffect.h"

namespace {

using SurfaceRef = AnimatedTextureEffect::SurfaceRef;

// The returned references keep the surfaces alive, since each local pointer ends with its loop
// pass. The 4 is room in the array and not its size, so frame i sits at index i.
KQArray<SurfaceRef> MakeFrames(std::uint32_t count) {
    KQArray<SurfaceRef> frames(4);
    for (std::uint32_t i = 0; i < count; ++i) {
        KQComPtr<KQGeneratedSurface> surface = KQGeneratedSurface::Create("frame", 1, 1);
        frames.Add(SurfaceRef(surface.Get()));
    }
    return frames;
}

TEST(AnimatedTextureEffectTest, FramesFollowTheClockAndWrapEvenAfterAHugeStep) {
    KQTextureStage stage;
    KQArray<SurfaceRef> frames = MakeFrames(4);
    // The effect empties the array it is given, so this copy holds the surfaces for the
    // comparisons below.
    const KQArray<SurfaceRef> kept = frames;
    AnimatedTextureEffect* effect = AnimatedTextureEffect::CreateFromFrames(&stage, 0, 0, 0, 0.25f, frames, 1);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(frames.Size(), 0u) << "the effect took the frames over";
    EXPECT_EQ(stage.GetAnimation(), effect);
    EXPECT_EQ(effect->GetEffectType(), kEffectType_AnimatedTexture);

    struct Step {
        float time;
        std::uint32_t frame;
    };
    // 0.6 s: position 2.4; 1.1 s: 4.4 wraps to 0.4; then a step of 2^20 seconds (4 194 304
    // frames) in one update.
    const Step steps[] = {{8.0f, 0},       {8.6f, 2},           {9.1f, 0}, {9.25f, 1},
                          {1048585.25f, 1}, {1048585.75f, 3}};
    // With 0.25 s a frame the position is elapsed time / 0.25, counted from 8.0. At 9.25 that is
    // 5, which wraps to frame 1. The step of 4 194 304 frames is a multiple of 4 and stays on
    // frame 1, and the last 0.5 s adds two frames to reach 3. Times this large still hold quarter
    // seconds exactly in a float.
    for (const Step& step : steps) {
        AnimatedTextureEffect::UpdateAll(step.time);
        EXPECT_EQ(stage.GetSurface().Get(), kept[step.frame].Get()) << "at " << step.time;
        EXPECT_LT(effect->GetFramePosition(), 4.0f);
    }
}

TEST(AnimatedTextureEffectTest, APeriodOfZeroStaysOnFrameZero) {
    KQTextureStage stage;
    KQArray<SurfaceRef> frames = MakeFrames(3);
    const KQArray<SurfaceRef> kept = frames;
    AnimatedTextureEffect::CreateFromFrames(&stage, 0, 0, 0, 0.0f, frames, 1);
    // The update at 1.0 only starts the clock, so 2.0 and 500.0 are the times that would move an
    // effect with a usable period.
    for (float t : {1.0f, 2.0f, 500.0f}) {
        AnimatedTextureEffect::UpdateAll(t);
        EXPECT_EQ(stage.GetSurface().Get(), kept[0].Get());
    }
}

TEST(AnimatedTextureEffectTest, ScrollingWrapsAboveOneOnlyAndAddsToTheBaseOffset) {
    struct Case {
        float speedU, seconds, expectedU;
    };
    // The offset is speed times seconds. In the last row it reaches 1000000.5, so a single step
    // passes a million repeats and must still land on 0.5.
    const Case cases[] = {
        {0.5f, 3.0f, 0.5f},    // 1.5 wraps to 0.5
        {0.5f, 2.0f, 1.0f},    // exactly 1 stays
        {-0.25f, 2.0f, -0.5f},  // below 0 is not wrapped
        {0.5f, 2.0e6f + 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        KQTextureStage stage;
        // Set before the effect is made, because the effect adds its scroll to the offset it finds
        // on the stage.
        stage.SetUVOffset(0.125f, 0.25f);
        AnimatedTextureEffect* effect = AnimatedTextureEffect::Create(&stage, c.speedU, 0.0f, 0.0f, 0.0f, 0, nullptr, 1);
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->IsScrolling());
        AnimatedTextureEffect::UpdateAll(100.0f);
        AnimatedTextureEffect::UpdateAll(100.0f + c.seconds);
        EXPECT_NEAR(effect->GetScrollOffset().x, c.expectedU, 1e-4f) << c.speedU << " " << c.seconds;
        EXPECT_NEAR(stage.GetUVOffset().x, 0.125f + c.expectedU, 1e-4f);
        EXPECT_FLOAT_EQ(stage.GetUVOffset().y, 0.25f);
        EXPECT_EQ(stage.GetSurface().Get(), nullptr) << "no frames: the texture is never touched";
    }
}

TEST(AnimatedTextureEffectTest, OnlyTheExtraRateScrollsInPlace) {
    KQTextureStage stage;
    stage.SetUVOffset(0.3f, 0.4f);
    AnimatedTextureEffect* effect = AnimatedTextureEffect::Create(&stage, 0.0f, 0.0f, 2.0f, 0.0f, 0, nullptr, 1);
    EXPECT_TRUE(effect->IsScrolling());
    AnimatedTextureEffect::UpdateAll(1.0f);
    // The effect already holds 0.3 and 0.4 as its base, so the next update replaces this change.
    // The third rate counts as scrolling but adds nothing to the offset, even after 4 seconds at
    // 2.0.
    stage.SetUVOffset(9.0f, 9.0f);
    AnimatedTextureEffect::UpdateAll(5.0f);
    EXPECT_FLOAT_EQ(stage.GetUVOffset().x, 0.3f) << "the base offset is written back";
    EXPECT_FLOAT_EQ(stage.GetUVOffset().y, 0.4f);
}

TEST(AnimatedTextureEffectTest, TheStageOwnsItsEffectThroughCopiesAndRelease) {
    const std::uint32_t before = AnimatedTextureEffect::GetActiveCount();
    {
        KQTextureStage stage;
        // An empty frame list gives an effect that only scrolls, although a frame period of 1.0 is
        // passed.
        KQArray<SurfaceRef> empty(4);
        AnimatedTextureEffect* effect = AnimatedTextureEffect::CreateFromFrames(&stage, 0.1f, 0, 0, 1.0f, empty, 2);
        EXPECT_FALSE(effect->IsFrameAnimated());
        EXPECT_EQ(effect->GetCreateMode(), 2);
        EXPECT_EQ(AnimatedTextureEffect::GetActiveCount(), before + 1);

        KQTextureStage copy;
        // Assigning a stage makes a second effect bound to the target stage. A shared pointer
        // would leave both stages owning one effect.
        copy = stage;
        auto* clone = dynamic_cast<AnimatedTextureEffect*>(copy.GetAnimation());
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone, effect);
        EXPECT_EQ(clone->GetStage(), &copy);
        EXPECT_FLOAT_EQ(clone->GetScrollSpeed()->x, 0.1f);
        EXPECT_EQ(AnimatedTextureEffect::GetActiveCount(), before + 2);

        stage.SetUVOffset(0.7f, 0.0f);
        AnimatedTextureEffect::Release(effect);
        EXPECT_EQ(stage.GetAnimation(), nullptr);
        EXPECT_FLOAT_EQ(stage.GetUVOffset().x, 0.7f) << "the stage keeps what it shows";
        EXPECT_EQ(AnimatedTextureEffect::GetActiveCount(), before + 1);
    }
    // The clone went with its stage at the end of the block, without an explicit release.
    EXPECT_EQ(AnimatedTextureEffect::GetActiveCount(), before);
}

TEST(AnimatedTextureEffectTest, AStageSetAnimatedMakesItsEffect) {
    KQTextureStage stage;
    KQAnimatedTextureParams params;
    params.frameCount = 0;
    params.scrollU = 0.5f;
    // The 0.25 given to Set becomes the base offset. One second at 0.5 adds 0.5, which gives the
    // 0.75 expected below. The clock may start at 0.
    stage.Set(KQComPtr<IKQSurface>(), 0, 1.0f, 1.0f, 0.25f, 0.0f, 5, 1, params);
    auto* effect = dynamic_cast<AnimatedTextureEffect*>(stage.GetAnimation());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetStage(), &stage);
    AnimatedTextureEffect::UpdateAll(0.0f);
    AnimatedTextureEffect::UpdateAll(1.0f);
    EXPECT_FLOAT_EQ(stage.GetUVOffset().x, 0.75f);
}

}  // namespace
