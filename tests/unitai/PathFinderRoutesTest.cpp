// The path finder's route search and the nav-point search over a small mesh: the yard of
// tests/world (48 x 48 m of ground and a bridge deck 3 m up, an island of its own).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/PathArea.h"
#include "unitai/PathFinder.h"
#include "world/navmesh/NavMeshFixtures.h"
#include "world/navmesh/NavPointSearch.h"
#include "world/navmesh/NavigationMesh.h"

namespace {

class PathFinderRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<KQVector3> vertices;
        std::vector<tavrin::test::NavTriangle> triangles;
        tavrin::test::MakeYard(vertices, triangles);
        tavrin::test::BuildMesh(mesh_, vertices, triangles);
    }
    NavigationMesh mesh_;
    PathFinder finder_;
};

TEST_F(PathFinderRoutesTest, AcrossTheGroundButNotOntoTheDeck) {
    const KQVector3 from(2.0f, 2.0f, 0.0f), to(46.0f, 30.0f, 0.0f);
    ASSERT_TRUE(finder_.FindPathOn(mesh_, from, to));
    const float straight = (to - from).Length();
    EXPECT_GE(finder_.GetPathLength(), straight - 0.01f);
    EXPECT_LT(finder_.GetPathLength(), straight * 1.5f) << "no detour on open ground";
    // Zones weigh the search; they do not forbid the way.
    PathArea leash;
    leash.Set(from, 5.0f, 1);
    finder_.SetRedZone(leash);
    EXPECT_TRUE(finder_.FindPathOn(mesh_, from, to));
    finder_.ClearZones();
    EXPECT_FALSE(finder_.FindPathOn(mesh_, from, KQVector3(24.0f, 4.0f, 3.0f))) << "the deck is its own island";
    EXPECT_EQ(finder_.GetPathLength(), 0.0f);
    EXPECT_FALSE(finder_.FindPathOn(mesh_, from, KQVector3(-20.0f, 2.0f, 0.0f))) << "off the mesh";
}

TEST_F(PathFinderRoutesTest, ANavPointNearIsOnTheRoomWithinTheRing) {
    const std::uint8_t ground = mesh_.GetRoomIndex(KQVector3(2.0f, 2.0f, 0.0f));
    KQVector3 point(-0.8f, 10.0f, 0.5f);
    ASSERT_TRUE(FindNavPointNear(mesh_, point, ground));
    EXPECT_GE(point.x, 0.0f);
    EXPECT_NEAR(point.z, 0.0f, 1e-4f) << "on the ground's height";
    KQVector3 far(-10.0f, 10.0f, 0.0f);
    EXPECT_FALSE(FindNavPointNear(mesh_, far, ground));
    EXPECT_EQ(far.x, -10.0f) << "left as it was";
    KQVector3 deck(24.0f, 4.0f, 3.0f);
    EXPECT_FALSE(FindNavPointNear(mesh_, deck, ground)) << "another room";
    KQVector3 nan(std::nanf(""), 0.0f, 0.0f);
    EXPECT_FALSE(FindNavPointNear(mesh_, nan, ground));
}

}  // namespace
