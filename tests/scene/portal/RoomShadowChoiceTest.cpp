// A room's choice of the shadow-mapped lights it renders for a camera: nearest first up to
// "shadowMapNumLights" (negative: all), only lights nearer than "shadowMapFadeEnd" (the
// limit itself excluded) whose frustum overlaps the camera's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "scene/light/ShadowMapTestSupport.h"

namespace {

using tavrin::test::MakeShadowMapLight;

class RoomShadowChoice : public tavrin::test::ShadowMapLightTest {
protected:
    void SetUp() override {
        ShadowMapLightTest::SetUp();
        camera.UpdateMatrices();  // at the origin, looking along +x
    }
    // A light above the x axis at that distance, looking down.
    KQLightShadowMapXbox* Above(float x) {
        lights.push_back(MakeShadowMapLight(KQVector3(x, 0.0f, 3.0f), KQVector3(0.0f, 0.0f, -1.0f), 32, 32));
        return lights.back().get();
    }
    // The lights in the order their maps were drawn this frame.
    std::vector<KQLightShadowMapXbox*> Drawn(std::size_t from = 0) const {
        std::vector<KQLightShadowMapXbox*> drawn;
        for (std::size_t i = from; i < model.draws.size(); ++i) {
            for (const auto& light : lights) {
                if (model.draws[i].camera == &light->GetCamera()) drawn.push_back(light.get());
            }
        }
        return drawn;
    }
    static float NearestCornerSqr(const KQLightShadowMapXbox& light, const KQVector3& eye) {
        KQVector3 corners[8];
        light.GetCamera().GetFrustumCorners(corners);
        float best = 3.4028235e38f;
        for (const KQVector3& c : corners) best = std::min(best, (c - eye).Dot(c - eye));
        return best;
    }

    std::vector<std::unique_ptr<KQLightShadowMapXbox>> lights;
    KQCamera camera;
};

TEST_F(RoomShadowChoice, TheNearestLightsUpToTheLimitRenderNearestFirst) {
    KQLightShadowMapXbox* d9 = Above(9.0f);
    KQLightShadowMapXbox* d3 = Above(3.0f);
    KQLightShadowMapXbox* d12 = Above(12.0f);
    KQLightShadowMapXbox* d6 = Above(6.0f);
    KQLightShadowMapXbox* d15 = Above(15.0f);
    // Spread over the room's three lists.
    room.AddMapLight(d9, false);
    room.AddShadowLight(d3, false);
    room.AddShadowLight(d12, false);
    room.AddDynamicLight(d6, false);
    room.AddDynamicLight(d15, false);

    struct Case {
        std::int32_t limit;
        std::vector<KQLightShadowMapXbox*> drawn;
    };
    for (const Case& c : {Case{0, {}}, Case{1, {d3}}, Case{2, {d3, d6}}, Case{4, {d3, d6, d9, d12}},
                          Case{-1, {d3, d6, d9, d12, d15}}, Case{9, {d3, d6, d9, d12, d15}}}) {
        NextFrame();
        gSceneDrawSettings.shadowMapNumLights = c.limit;
        const std::size_t before = model.draws.size();
        room.UpdateRoom(&camera);
        EXPECT_EQ(Drawn(before), c.drawn) << "limit " << c.limit;
        for (const auto& light : lights) {
            const bool chosen = std::find(c.drawn.begin(), c.drawn.end(), light.get()) != c.drawn.end();
            EXPECT_EQ(light->IsRenderedThisFrame(), chosen) << "limit " << c.limit;
        }
    }
    EXPECT_FLOAT_EQ(d3->GetSortKey(), NearestCornerSqr(*d3, camera.GetPosition()));
    EXPECT_LT(d3->GetSortKey(), d6->GetSortKey());
}

TEST_F(RoomShadowChoice, FarAwayOutOfViewAndUnmappedLightsAreNotCandidates) {
    KQLightShadowMapXbox* near = Above(5.0f);
    KQLightShadowMapXbox* far = Above(30.0f);
    // Close, but lighting the ground behind the camera.
    lights.push_back(MakeShadowMapLight(KQVector3(-4.0f, 0.0f, 3.0f), KQVector3(-1.0f, 0.0f, -0.2f), 32, 32, 20.0f, 5.0f));
    KQLightShadowMapXbox* behind = lights.back().get();
    // Shadow-mapped no longer.
    KQLightShadowMapXbox* off = Above(4.0f);
    off->SetShadowMapped(false);
    // Marked shadow-mapped but without a map of its own.
    KQLight plain(kLightSpot, KQVector3(2.0f, 0.0f, 3.0f), KQVector3(0.0f, 0.0f, -1.0f), KQColor(), 0.0f, 5.0f, 30.0f);
    plain.SetShadowMapped(true);
    for (KQLight* light : std::initializer_list<KQLight*>{far, &plain, behind, off, near}) room.AddShadowLight(light, false);

    room.UpdateRoom(&camera);
    EXPECT_EQ(Drawn(), std::vector<KQLightShadowMapXbox*>{near});
    EXPECT_EQ(far->GetSortKey(), 3.4028235e38f) << "beyond the fade end no key is stored";
    EXPECT_LT(behind->GetSortKey(), 400.0f) << "near enough for a key, but its frustum misses the view";
    EXPECT_FALSE(behind->IsRenderedThisFrame());
}

TEST_F(RoomShadowChoice, ALightExactlyAtTheFadeEndIsNotACandidate) {
    KQLightShadowMapXbox* light = Above(12.0f);
    room.AddShadowLight(light, false);
    // Find a camera position and fade end whose square is exactly the nearest corner's
    // squared distance, as the room computes it.
    float fadeEnd = 0.0f;
    for (int attempt = 0; attempt < 64 && fadeEnd == 0.0f; ++attempt) {
        camera.SetPosition(KQVector3(0.001f * static_cast<float>(attempt), 0.0f, 0.0f));
        camera.UpdateMatrices();
        const float d2 = NearestCornerSqr(*light, camera.GetPosition());
        float f = std::sqrt(d2);
        for (int step = 0; step < 8 && f * f != d2; ++step) f = std::nextafter(f, f * f < d2 ? 1e9f : 0.0f);
        if (f * f == d2) fadeEnd = f;
    }
    ASSERT_GT(fadeEnd, 0.0f);
    gCoreShaderSettings.shadowMapFadeEnd = fadeEnd;
    room.UpdateRoom(&camera);
    EXPECT_FALSE(light->IsRenderedThisFrame()) << "exactly at the fade end";

    gCoreShaderSettings.shadowMapFadeEnd = std::nextafter(fadeEnd, 1e9f);
    room.UpdateRoom(&camera);
    EXPECT_TRUE(light->IsRenderedThisFrame()) << "just inside";
    EXPECT_EQ(light->GetSortKey(), NearestCornerSqr(*light, camera.GetPosition()));
}

}  // namespace
