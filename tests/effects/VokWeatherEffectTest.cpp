// The weather: the same clock and camera give the same vertex stream, a move inside a cell
// leaves the particles where they were and one across a cell boundary shifts the pattern by
// a cell, more drops keep the first ones where they were, no particles still send one batch
// of 120 empty quads, the intensity levels' tuning, and the engine's generators untouched by
// a draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "core/console/KQConsole.h"
#include "core/math/KQRandom.h"
#include "effects/VokWeatherEffect.h"
#include "effects/kinds/EffectKindFixture.h"
#include "render/RecordingRendererFixture.h"
#include "support/AssertRecorder.h"

namespace {

class WeatherTest : public tavrin::test::RecordingRendererTest {
protected:
    void SetUp() override {
        RecordingRendererTest::SetUp();
        ASSERT_TRUE(Start());
        Look(KQVector3(1.0f, 1.0f, 2.0f));
        Defaults();
    }
    void TearDown() override {
        Defaults();
        RecordingRendererTest::TearDown();
    }
    // The rain's tuning as it starts (an earlier weather's level may have changed it).
    static void Defaults() {
        for (const char* line : {"raindrops 200", "rainlength 2.0", "rainspeed 0.35", "snowdrops 2000"}) {
            tavrin::test::ReadyConsole().Execute(false, "%s", line);
        }
    }
    void Look(const KQVector3& eye) {
        camera.SetViewport(KQViewportRect{0, 0, 640, 480});
        camera.SetPerspectiveFov(1.0f, 640.0f / 480.0f, 0.1f, 200.0f);
        camera.SetView(eye, KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
    }
    // The bytes of every batch the draw sent.
    std::vector<std::uint8_t> Draw(VokWeatherEffect& weather) {
        device->Forget();
        weather.Draw(camera.GetPosition(), &camera, 0);
        std::vector<std::uint8_t> bytes;
        for (const plat::GfxDynamicDraw& draw : device->GetDynamicDraws()) {
            EXPECT_EQ(draw.primitiveCount, VokWeatherEffect::kQuadsPerBatch);
            EXPECT_EQ(draw.stride, VokWeatherEffect::kVertexBytes);
            bytes.insert(bytes.end(), draw.bytes.begin(), draw.bytes.end());
        }
        return bytes;
    }
    static KQVector3 Corner(const std::vector<std::uint8_t>& bytes, std::size_t vertex) {
        float xyz[3];
        std::memcpy(xyz, &bytes[vertex * VokWeatherEffect::kVertexBytes], sizeof xyz);
        return KQVector3(xyz[0], xyz[1], xyz[2]);
    }
    static std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t vertex) {
        std::uint32_t word = 0;
        std::memcpy(&word, &bytes[vertex * VokWeatherEffect::kVertexBytes + 12], sizeof word);
        return word;
    }

    tavrin::test::AssertRecorder asserts;  // the recording device has no shader programs
    KQCamera camera;
};

TEST_F(WeatherTest, TheSameClockAndCameraGiveTheSameStreamAndTheEnginesGeneratorsAreUntouched) {
    VokRainEffect rain;
    KQRandom game = gRandom;
    KQRandom effects = gEffectsRandom;
    const std::vector<std::uint8_t> first = Draw(rain);
    // 200 drops in nine cells: 1800 quads, fifteen whole batches.
    ASSERT_EQ(first.size(), 15u * VokWeatherEffect::kQuadsPerBatch * 4 * VokWeatherEffect::kVertexBytes);
    EXPECT_EQ(rain.GetQuadCount(), 1800u);
    EXPECT_EQ(Draw(rain), first);
    EXPECT_EQ(game.Next(), gRandom.Next());
    EXPECT_EQ(effects.Next(), gEffectsRandom.Next());
    // The corners' texture words, and a streak leaning along its path (wind to +x, +y).
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(Word(first, k), VokWeatherEffect::kCornerWords[k]) << k;
    const KQVector3 bottom = Corner(first, 0), top = Corner(first, 3);
    EXPECT_NEAR(top.z - bottom.z, 2.0f, 1e-4f);
    EXPECT_LT(top.x, bottom.x) << "the top trails the drop";
}

TEST_F(WeatherTest, AMoveInsideACellLeavesTheParticlesAndACellBoundaryShiftsThemByACell) {
    VokRainEffect rain;
    const std::vector<std::uint8_t> at = Draw(rain);
    Look(KQVector3(4.5f, 5.0f, 2.0f));  // still the cell from (0, 0) to (6, 6)
    EXPECT_EQ(Draw(rain), at);
    Look(KQVector3(7.0f, 1.0f, 2.0f));  // the next cell east
    const std::vector<std::uint8_t> east = Draw(rain);
    ASSERT_EQ(east.size(), at.size());
    for (std::size_t v : {0u, 1u, 36u, 4000u}) {
        const KQVector3 d = Corner(east, v) - Corner(at, v);
        EXPECT_NEAR(d.x, 6.0f, 1e-4f) << v;
        EXPECT_NEAR(d.y, 0.0f, 1e-4f) << v;
        EXPECT_NEAR(d.z, 0.0f, 1e-4f) << v;
    }
}

TEST_F(WeatherTest, MoreDropsAfterADrawGiveTheStreamOfAFreshWeather) {
    VokRainEffect grown;
    const std::vector<std::uint8_t> before = Draw(grown);
    tavrin::test::ReadyConsole().Execute(false, "%s", "raindrops 300");
    const std::vector<std::uint8_t> after = Draw(grown);
    VokRainEffect fresh;
    EXPECT_EQ(after, Draw(fresh));
    // The first 200 drops' quads (the first 1800) are where they were.
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 1800 * 4 * VokWeatherEffect::kVertexBytes, after.begin()));
}

TEST_F(WeatherTest, NoParticlesStillSendOneWholeBatchOfEmptyQuads) {
    VokRainEffect rain;
    tavrin::test::ReadyConsole().Execute(false, "%s", "raindrops 0");
    const std::vector<std::uint8_t> bytes = Draw(rain);
    ASSERT_EQ(device->GetDynamicDraws().size(), 1u);
    ASSERT_EQ(bytes.size(), VokWeatherEffect::kDwordsPerPush * 4u);
    for (std::uint8_t b : bytes) ASSERT_EQ(b, 0u);
    EXPECT_EQ(rain.GetQuadCount(), 0u);
}

TEST_F(WeatherTest, TheLevelsSetTheTuningAndAnotherLevelKeepsIt) {
    VokRainEffect rain;
    VokSnowEffect snow;
    EXPECT_EQ(rain.GetIntensity(), 2) << "after construction";
    struct Level {
        std::int32_t level;
        float speed, length;
        std::int32_t drops, flakes;
    };
    for (const Level& l : {Level{0, 0.5f, 1.0f, 100, 200}, Level{1, 0.6f, 2.0f, 300, 600},
                           Level{2, 0.8f, 3.0f, 600, 1500}}) {
        rain.SetIntensity(l.level);
        snow.SetIntensity(l.level);
        EXPECT_FLOAT_EQ(VokRainEffect::CurrentTuning().speed, l.speed) << l.level;
        EXPECT_FLOAT_EQ(VokRainEffect::CurrentTuning().length, l.length) << l.level;
        EXPECT_EQ(VokRainEffect::CurrentTuning().count, l.drops) << l.level;
        EXPECT_EQ(VokSnowEffect::CurrentTuning().count, l.flakes) << l.level;
    }
    asserts.Clear();
    rain.SetIntensity(5);
    EXPECT_EQ(rain.GetIntensity(), 5);
    EXPECT_EQ(VokRainEffect::CurrentTuning().count, 600);
    EXPECT_TRUE(asserts.Fired("false"));
    // The snow's defaults otherwise: flakes 0.04 wide, 0.08 long, cells of 4.
    EXPECT_FLOAT_EQ(VokSnowEffect::CurrentTuning().width, 0.04f);
    EXPECT_FLOAT_EQ(VokSnowEffect::CurrentTuning().range, 4.0f);
}

}  // namespace
