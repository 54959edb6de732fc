// The terrain analysis's search for a navigable point near a wanted one, over the yard of
// tests/world (48 x 48 m of ground and a bridge deck 3 m up, an island of its own).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "world/navmesh/NavMeshFixtures.h"
#include "world/navmesh/NavPointSearch.h"
#include "world/navmesh/NavigationMesh.h"

namespace {

class NavPointSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<KQVector3> vertices;
        std::vector<tavrin::test::NavTriangle> triangles;
        tavrin::test::MakeYard(vertices, triangles);
        tavrin::test::BuildMesh(mesh_, vertices, triangles);
    }
    NavigationMesh mesh_;
};

TEST_F(NavPointSearchTest, ANavPointNearIsOnTheRoomWithinTheRing) {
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
