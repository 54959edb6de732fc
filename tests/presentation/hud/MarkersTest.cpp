// The markers over a player's view: a team mate's marker and name (at most 20 markers, the
// name within 40 m, nothing for a mate behind the camera) and an objective's brackets (at most
// 8, none within 2 m or behind the player, their size from the distance and the field of view,
// never under the bracket's own size).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "presentation/hud/FriendlyMarkers.h"
#include "presentation/hud/ObjectiveMarkers.h"
#include "scene/camera/KQCamera.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

// A camera at 1.6 m over the origin looking east (+x) over a 640 x 480 screen.
void AimEast(KQCamera& camera) {
    camera.SetViewport(KQViewportRect{0, 0, 640, 480});
    camera.SetPerspectiveFov(kHalfPi, 640.0f / 480.0f, 0.25f, 1000.0f);
    camera.SetView(KQVector3(0.0f, 0.0f, 1.6f), KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
    camera.UpdateMatrices();
}

TEST(FriendlyMarkers, TwentyMarkersAtMostAndNamesOnlyNearby) {
    KQCamera camera;
    AimEast(camera);
    FriendlyMarkers markers;
    markers.Initialize();
    const KQUnicodeString name(u"Tova Irre"), none;
    const std::int32_t colour[3] = {0, 255, 0};
    std::vector<FriendlyMarkers::Mate> mates;
    mates.push_back({KQVector3(-10.0f, 0.0f, 1.8f), &name});  // behind the camera
    mates.push_back({KQVector3(45.0f, 2.0f, 1.8f), &name});   // past the names' range
    mates.push_back({KQVector3(12.0f, -2.0f, 1.8f), &none});  // nameless
    markers.Draw(camera, mates.data(), static_cast<std::uint32_t>(mates.size()), colour, 640.0f, 480.0f);
    EXPECT_EQ(markers.GetPlaced(), 2u) << "none for the mate behind";
    EXPECT_EQ(markers.GetNamed(), 0u);
    // The marker stands 8 pixels either side of the mate and 9 above him.
    const KQScreenSpaceModel& model = markers.GetModel();
    const float width = (model.GetVertexPosition(1).x - model.GetVertexPosition(0).x) * 640.0f;
    EXPECT_NEAR(std::fabs(width), 16.0f, 0.01f);
    for (int i = 0; i < 22; ++i) mates.push_back({KQVector3(10.0f + static_cast<float>(i), 1.0f, 1.8f), &name});
    markers.Draw(camera, mates.data(), static_cast<std::uint32_t>(mates.size()), colour, 640.0f, 480.0f);
    EXPECT_EQ(markers.GetPlaced(), 20u) << "the 21st mate of the view gets no marker";
    EXPECT_EQ(markers.GetNamed(), 18u) << "the first 18 of the near ones, after the far and the nameless";
    // The unused slots are emptied again when fewer mates show.
    markers.Draw(camera, mates.data() + 2, 1, colour, 640.0f, 480.0f);
    EXPECT_EQ(markers.GetPlaced(), 1u);
    EXPECT_EQ(model.GetVertexPosition(4 * 5 + 1).x, model.GetVertexPosition(4 * 5).x) << "slot 5 is empty";
}

TEST(ObjectiveMarkers, BracketsForObjectivesAheadSizedByTheirDistance) {
    KQCamera camera;
    AimEast(camera);
    ObjectiveMarkers markers;
    markers.Initialize();
    const KQVector3 player(0.0f, 0.0f, 0.0f), ahead(1.0f, 0.0f, 0.0f);
    std::vector<ObjectiveMarkers::Objective> objectives = {
        {KQVector3(1.5f, 0.5f, 1.0f), 0},     // within 2 m
        {KQVector3(-20.0f, 0.0f, 1.0f), 1},   // behind
        {KQVector3(10.0f, 0.0f, 0.0f), 2},
    };
    markers.Draw(camera, player, ahead, objectives.data(), 3, 640.0f, 480.0f);
    ASSERT_EQ(markers.GetPlaced(), 1u);
    EXPECT_NEAR(markers.GetHalfWidth(), 1.5f / 10.0f, 1e-4f) << "1.5 / (sin(fov) x d)";
    objectives = {{KQVector3(100.0f, 0.0f, 0.0f), 0}};
    markers.Draw(camera, player, ahead, objectives.data(), 1, 640.0f, 480.0f);
    EXPECT_NEAR(markers.GetHalfWidth(), 24.0f / 480.0f, 1e-4f) << "never under the bracket's size";
    objectives.clear();
    for (int i = 0; i < 10; ++i) objectives.push_back({KQVector3(10.0f + static_cast<float>(i), 0.0f, 0.0f), i});
    markers.Draw(camera, player, ahead, objectives.data(), 10, 640.0f, 480.0f);
    EXPECT_EQ(markers.GetPlaced(), 8u) << "objectives past the eighth get none";
}

}  // namespace
