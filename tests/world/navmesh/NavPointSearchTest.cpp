// The terrain analysis's search for a navigable point near a wanted one, over the yard of
// tests/world (48 x 48 m of ground and a bridge deck 3 m up, an island of its own).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "world/navmesh/NavMeshFixtures.h"
#include "world/navmesh/NavMeshTypes.h"
#include "world/navmesh/NavPointSearch.h"
#include "world/navmesh/NavigationMesh.h"

namespace {

// Builds the yard anew for each test, since gtest makes a fresh fixture object per TEST_F, so no
// case sees another's mesh.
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
    // 0.8 m outside the ground's edge at x 0 and half a metre up. The search rewrites its
    // argument, so the checks below read the moved point: back inside, with z brought down from
    // 0.5 to 0.
    KQVector3 point(-0.8f, 10.0f, 0.5f);
    ASSERT_TRUE(FindNavPointNear(mesh_, point, ground));
    EXPECT_GE(point.x, 0.0f);
    EXPECT_NEAR(point.z, 0.0f, 1e-4f) << "on the ground's height";
    KQVector3 far(-10.0f, 10.0f, 0.0f);
    EXPECT_FALSE(FindNavPointNear(mesh_, far, ground));
    EXPECT_EQ(far.x, -10.0f) << "left as it was";
    // This point does lie on the mesh, 3 m up on the deck, so the refusal comes from the room
    // asked for.
    KQVector3 deck(24.0f, 4.0f, 3.0f);
    EXPECT_FALSE(FindNavPointNear(mesh_, deck, ground)) << "another room";
    // Comparisons with NaN are false, so a bounds test has to be shaped to reject it rather than
    // let it pass.
    KQVector3 nan(std::nanf(""), 0.0f, 0.0f);
    EXPECT_FALSE(FindNavPointNear(mesh_, nan, ground));
}

TEST_F(NavPointSearchTest, APointOfTheRoomIsOnItsOwnPolygonsOnly) {
    const std::uint8_t ground = mesh_.GetRoomIndex(KQVector3(2.0f, 2.0f, 0.0f));
    const std::uint8_t deck = mesh_.GetRoomIndex(KQVector3(24.0f, 4.0f, 3.0f));
    // Without two distinct rooms the deck rows below would prove nothing, as both would ask for
    // the same one.
    ASSERT_NE(ground, deck);
    struct Case {
        const char* what;
        KQVector3 point;
        std::uint8_t room;
        bool on;
    } const cases[] = {
        {"on the ground, a muzzle's height above it", KQVector3(10.0f, 10.0f, 1.5f), ground, true},
        {"off the mesh, near its edge (no ring is searched)", KQVector3(-0.8f, 10.0f, 0.0f), ground, false},
        {"on the deck, asked for the ground", KQVector3(24.0f, 4.0f, 3.0f), ground, false},
        {"on the deck, asked for the deck", KQVector3(24.0f, 4.0f, 3.0f), deck, true},
        {"no room", KQVector3(10.0f, 10.0f, 0.0f), kInvalidRegion, false},
        {"not a number", KQVector3(std::nanf(""), 10.0f, 0.0f), ground, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNavPointOfRoom(mesh_, c.point, c.room), c.on) << c.what;
}

}  // namespace
