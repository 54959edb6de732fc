/*
 * Asks a finished navigation mesh the questions the game puts to it: which polygon and floor lie
 * at a point, which stances fit there, what a move runs into, and what changes when a section or
 * an edge is closed. Most tests share the yard fixture, where a bridge deck lies above the ground
 * and one post stands at (30, 30). The others build small meshes for tags, obstacles or edges the
 * yard does not have.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "core/console/ConsoleTestSupport.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "world/navmesh/NavMeshFixtures.h"

namespace {

// Builds the yard anew for each test, so a section switched off in one does not affect the next.
// The post goes in between FillMesh and Collapse, and its three forms differ in height alone.
class NavMeshYard : public testing::Test {
protected:
    void SetUp() override {
        std::vector<KQVector3> vertices;
        std::vector<tavrin::test::NavTriangle> triangles;
        tavrin::test::MakeYard(vertices, triangles);
        tavrin::test::FillMesh(mesh, vertices, triangles);
        KQCollisionCylinder post[3];
        for (int s = 0; s < 3; ++s) {
            post[s].mPosition = KQVector3(30.0f, 30.0f, 0.0f);
            post[s].mRadius = 0.25f;
            post[s].mOuterRadius = 0.25f;
            post[s].mHeight = s == 0 ? 1.8f : s == 1 ? 1.0f : 0.1f;
        }
        mesh.AddCollisionCylinder(post);
        mesh.Collapse(nullptr);
    }
    NavigationMesh mesh;
};

}  // namespace

TEST_F(NavMeshYard, PointQueries) {
    struct Case {
        const char* name;
        KQVector3 point;
        bool found;
        float heightAbove;  // when found
        std::uint8_t room;
    };
    // Over the bridge there are two floors, at z 0 and z 3, and the nearer one in either direction
    // wins. From z 1 the road is 1 m away and the deck 2 m, so the road answers; from z 2 the deck
    // is nearer and the height above it is -1. The ground is region 0 and the deck region 1, in
    // the order MakeYard adds them.
    const Case cases[] = {
        {"outside the grid, low", {-1.0f, 5.0f, 0.0f}, false, 0.0f, kInvalidRegion},
        {"outside the grid, beyond", {60.0f, 5.0f, 0.0f}, false, 0.0f, kInvalidRegion},
        {"on the ground", {10.0f, 10.0f, 0.5f}, true, 0.5f, 0},
        {"above the bridge", {24.0f, 4.0f, 3.2f}, true, 0.2f, 1},
        {"under the bridge, nearer the road", {24.0f, 4.0f, 1.0f}, true, 1.0f, 0},
        {"under the bridge deck, nearer it", {24.0f, 4.0f, 2.0f}, true, -1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float heightAbove = 0.0f;
        const std::uint16_t poly = mesh.GetMeshIndex(c.point, &heightAbove);
        EXPECT_EQ(poly != kInvalidArrayIndex16, c.found);
        if (c.found) {
            EXPECT_NEAR(heightAbove, c.heightAbove, 1e-4f);
        } else {
            // A miss writes -FLT_MAX over the caller's value and does not leave it as it was.
            EXPECT_EQ(heightAbove, -FLT_MAX);
        }
        EXPECT_EQ(mesh.GetRoomIndex(c.point), c.room);
        // Without a height the covered cells answer at once, with the same polygon.
        if (c.found && c.room == 0 && c.point.z < 1.5f) {
            EXPECT_EQ(mesh.GetMeshIndex(c.point), poly);
        }
    }
    KQVector3 outside(-5.0f, -5.0f, 7.0f);
    // A point outside the mesh counts as success and keeps its z.
    EXPECT_TRUE(mesh.SnapToRegionHeight(outside, 0));
    EXPECT_EQ(outside.z, 7.0f);
    KQVector3 onBridge(22.0f, 2.0f, 1.0f);
    // From z 1 the road would be nearer, but the region asked for decides, so the point goes up to
    // the deck at z 3. A region with no polygon at the place gives false, as region 7 does below.
    EXPECT_TRUE(mesh.SnapToRegionHeight(onBridge, 1));
    EXPECT_NEAR(onBridge.z, 3.0f, 1e-4f);
    KQVector3 noRegion(10.0f, 10.0f, 1.0f);
    EXPECT_FALSE(mesh.SnapToRegionHeight(noRegion, 7));
}

TEST_F(NavMeshYard, DeactivatedSectionIsWalledOff) {
    const KQVector3 inside(42.0f, 42.0f, 0.0f), beside(34.0f, 42.0f, 0.0f);
    const std::uint16_t sectionPoly = mesh.GetMeshIndex(inside);
    const std::uint16_t start = mesh.GetMeshIndex(beside);
    ASSERT_NE(sectionPoly, kInvalidArrayIndex16);
    const auto walk = [&](std::uint16_t from) {
        // The walk spreads from the given polygon over passable edges, and the array holds at most
        // 10 results.
        std::uint16_t polys[10];
        std::uint16_t count = 0;
        mesh.GetPolygonsInBoundingBox(KQVector2(33, 33), KQVector2(47, 47), from, polys, 10, count);
        return std::vector<std::uint16_t>(polys, polys + count);
    };
    const auto contains = [](const std::vector<std::uint16_t>& list, std::uint16_t p) {
        return std::find(list.begin(), list.end(), p) != list.end();
    };
    EXPECT_TRUE(contains(walk(start), sectionPoly));
    const std::uint8_t region = mesh.GetPolygonRegion(sectionPoly);

    tavrin::test::AssertRecorder asserts;
    mesh.DeactivateSection(0);
    mesh.DeactivateSection(11);
    EXPECT_TRUE(contains(walk(start), sectionPoly));
    // Drops whatever the calls with 0 and 11 recorded, so that the check at the end of the test
    // answers for section 1 alone.
    asserts.Clear();
    mesh.DeactivateSection(1);
    EXPECT_FALSE(contains(walk(start), sectionPoly));
    // The closing works from both sides: a walk that starts inside the section finds nothing but
    // its own polygon. The region number stays, so equal regions do not prove that a way is open.
    EXPECT_EQ(walk(sectionPoly), std::vector<std::uint16_t>{sectionPoly});
    EXPECT_EQ(mesh.GetPolygonRegion(sectionPoly), region);
    for (std::uint16_t k = 0; k < mesh.GetNumPolygonEdges(sectionPoly); ++k) {
        EXPECT_FALSE(mesh.IsEdgePassable(mesh.GetPolygonEdge(sectionPoly, k)));
    }
    // Walking into the section now meets its outline as a wall.
    KQVector3 to(35.8f, 42.0f, 0.0f);
    EXPECT_TRUE(mesh.StaticCollision2D(KQVector3(35.0f, 42.0f, 0.0f), to, 0.35f, false, 0, true, false, false, false));
    // The section begins at x = 36. A circle of radius 0.35 at 35.8 would reach 36.15, so the move
    // is pushed back to 35.645, the radius plus a margin of 5 mm from the wall.
    EXPECT_NEAR(to.x, 36.0f - 0.355f, 1e-4f);
    mesh.ActivateSection(1);
    EXPECT_TRUE(asserts.Fired("false"));
}

TEST_F(NavMeshYard, StancesNearAPlace) {
    bool stand, crouch, prone, clear;
    mesh.GetAllowedStancesNear(KQVector3(5.0f, 5.0f, 0.0f), stand, crouch, prone, clear, true);
    EXPECT_TRUE(stand && crouch && prone && clear);
    // x = 14 lies in the column of quads from 12 to 16 that MakeYard tags kNavTag_NoProne.
    mesh.GetAllowedStancesNear(KQVector3(14.0f, 5.0f, 0.0f), stand, crouch, prone, clear, true);
    EXPECT_TRUE(stand && crouch);
    EXPECT_FALSE(prone);
    // Within 3 m of the post: not clear of obstacles.
    mesh.GetAllowedStancesNear(KQVector3(30.5f, 30.3f, 0.0f), stand, crouch, prone, clear, true);
    EXPECT_FALSE(clear);
    EXPECT_TRUE(stand);
    // The last argument decides whether obstacles count: with false, the same place near the post
    // is clear.
    mesh.GetAllowedStancesNear(KQVector3(30.5f, 30.3f, 0.0f), stand, crouch, prone, clear, false);
    EXPECT_TRUE(clear);
    // Off the mesh everything is allowed.
    mesh.GetAllowedStancesNear(KQVector3(-9.0f, 0.0f, 0.0f), stand, crouch, prone, clear, true);
    EXPECT_TRUE(stand && crouch && prone && clear);
}

TEST(NavMeshStances, AllRestrictedAllowsStandingWithALine) {
    tavrin::test::ChannelCapture artists(2);
    NavigationMesh mesh;
    std::vector<KQVector3> vertices;
    std::vector<tavrin::test::NavTriangle> triangles;
    // 0xE puts the restrictions for all three stances on every quad. The query must still leave
    // one stance, so it allows standing and logs the place; the log check tells this fallback from
    // an ordinary permission.
    tavrin::test::AddGrid(vertices, triangles, 0, 0, 0, 2, 2.0f, [](int, int) { return 0xEu; });
    tavrin::test::BuildMesh(mesh, vertices, triangles);
    bool stand, crouch, prone, clear;
    mesh.GetAllowedStancesNear(KQVector3(2.0f, 2.0f, 0.0f), stand, crouch, prone, clear, false);
    EXPECT_TRUE(stand);
    EXPECT_FALSE(crouch || prone);
    EXPECT_NE(artists.Text().find("ARTIST_OUT: Error: All stances restricted within 1 meter box around "),
              std::string::npos);
}

TEST(NavMeshStances, AnOverhangForbidsStanding) {
    NavigationMesh mesh;
    std::vector<KQVector3> vertices;
    std::vector<tavrin::test::NavTriangle> triangles;
    tavrin::test::AddGrid(vertices, triangles, 0, 0, 0, 2, 2.0f);
    tavrin::test::FillMesh(mesh, vertices, triangles);
    KQCollisionCylinder branch[3];
    for (int s = 0; s < 3; ++s) {
        branch[s].mPosition = KQVector3(2.0f, 2.0f, 0.0f);
        branch[s].mRadius = s == 0 ? 0.4f : 0.1f;  // wide up high, a thin trunk below
    }
    mesh.AddCollisionCylinder(branch);
    mesh.Collapse(nullptr);
    bool stand, crouch, prone, clear;
    // The point is 0.5 m from the centre, which leaves a gap of 0.1 m to the standing form and 0.4
    // m to the crouch and prone forms. Each stance is judged against its own radius, so standing
    // alone is refused.
    mesh.GetAllowedStancesNear(KQVector3(2.5f, 2.0f, 0.0f), stand, crouch, prone, clear, true);
    EXPECT_FALSE(stand);
    EXPECT_TRUE(crouch && prone);
    EXPECT_FALSE(clear);
}

TEST_F(NavMeshYard, CylinderOnASegment) {
    KQVector3 position;
    float radius = 0.0f;
    // At x = 30 the segment is at y = 29.85, about 0.14 m from the post's centre and so inside its
    // radius of 0.25.
    EXPECT_TRUE(mesh.FindCylinderOnSegment(KQVector3(29.0f, 29.5f, 0.0f), KQVector3(31.0f, 30.2f, 0.0f), position,
                                           radius));
    EXPECT_FLOAT_EQ(position.x, 30.0f);
    EXPECT_FLOAT_EQ(radius, 0.25f);
    EXPECT_FALSE(mesh.FindCylinderOnSegment(KQVector3(29.0f, 28.0f, 0.0f), KQVector3(31.0f, 28.0f, 0.0f), position,
                                            radius));
    // This segment is vertical: its plan length is zero, which must give false and not a division
    // by zero.
    EXPECT_FALSE(mesh.FindCylinderOnSegment(KQVector3(29.0f, 28.0f, 0.0f), KQVector3(29.0f, 28.0f, 5.0f), position,
                                            radius));
    // The line passes within 0.1 m of the post's centre, but it starts at x = -3, off the mesh,
    // and so finds nothing.
    EXPECT_FALSE(mesh.FindCylinderOnSegment(KQVector3(-3.0f, 28.0f, 0.0f), KQVector3(31.0f, 30.0f, 0.0f), position,
                                            radius));
}

TEST_F(NavMeshYard, MemoryReportAndMeshTest) {
    tavrin::test::ChannelCapture log(0);
    mesh.LogMemoryStats();
    EXPECT_NE(log.Text().find("  NavigationMesh:: Vertex count: "), std::string::npos);
    EXPECT_NE(log.Text().find("  NavigationMesh:: Edges per poly: "), std::string::npos);
    EXPECT_NE(log.Text().find("NavigationMesh:: Total bytes = " + std::to_string(mesh.GetMemoryUsage())),
              std::string::npos);
    // The yard sets up no cover; the answers are then -1 for a mask index and 0 for a mask byte.
    EXPECT_EQ(mesh.GetCoverMaskIndex(0, KQVector3(1, 1, 0)), -1);
    EXPECT_EQ(mesh.GetCoverMaskByte(0, 0), 0);
}

TEST(NavMeshCut, MeshTestCutsTheSharedEdgeFromTheSecondSide) {
    NavigationMesh mesh;
    std::vector<KQVector3> vertices;
    std::vector<tavrin::test::NavTriangle> triangles;
    // Two quads of different tags meeting at x = -225.
    tavrin::test::AddGrid(vertices, triangles, -228.0f, 8.0f, 0.0f, 1, 3.0f);
    const std::uint16_t base = static_cast<std::uint16_t>(vertices.size());
    vertices.emplace_back(-222.0f, 8.0f, 0.0f);
    vertices.emplace_back(-222.0f, 11.0f, 0.0f);
    // Reuses vertices 1 and 3 of the first quad, (-225, 8) and (-225, 11), so that the two quads
    // share an edge. The tag 0x2 keeps them from merging over it.
    triangles.push_back({1, base, static_cast<std::uint16_t>(base + 1), 0x2});
    triangles.push_back({1, static_cast<std::uint16_t>(base + 1), 3, 0x2});
    tavrin::test::BuildMesh(mesh, vertices, triangles);
    const std::uint16_t first = mesh.GetMeshIndex(KQVector3(-226, 10, 0));
    const std::uint16_t second = mesh.GetMeshIndex(KQVector3(-224, 10, 0));
    ASSERT_NE(first, second);
    // The console command works on the mesh set here. The pointer is cleared again straight
    // afterwards, because the mesh is local to this test.
    NavigationMesh::SetCommandMesh(&mesh);
    tavrin::test::ReadyConsole().Execute(false, "%s", "meshtest");
    NavigationMesh::SetCommandMesh(nullptr);
    // Looks for the edge index that both outlines list. The cut can change which polygons the edge
    // itself names, so the match rests on the outlines.
    std::uint16_t shared = kInvalidArrayIndex16;
    for (std::uint16_t k = 0; k < mesh.GetNumPolygonEdges(first); ++k) {
        const std::uint16_t e = mesh.GetPolygonEdge(first, k);
        std::uint16_t p1, p2;
        mesh.GetEdgePolygons(e, p1, p2);
        if (p1 == second || p2 == second || p1 == first) {
            for (std::uint16_t j = 0; j < mesh.GetNumPolygonEdges(second); ++j) {
                if (mesh.GetPolygonEdge(second, j) == e) shared = e;
            }
        }
    }
    ASSERT_NE(shared, kInvalidArrayIndex16);
    EXPECT_FALSE(mesh.IsEdgePassable(shared));
    // Both polygons still list the edge, but seen from the first there is no neighbour behind it
    // any more.
    EXPECT_EQ(mesh.GetOtherPolygon(shared, first), kInvalidArrayIndex16);
}
