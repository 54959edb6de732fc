// The path functions over small meshes: a walk on one polygon, one that leaves the mesh, one
// over a clamber edge; pushing clear of walls; and the geometric tests of one cover point
// (exposed side, lean offsets, the threat within and behind a wall).
#include <gtest/gtest.h>

#include "world/cover/CoverFixtures.h"
#include "world/cover/KQPathFunctions.h"
#include "world/navmesh/NavMeshFixtures.h"

namespace {

using tavrin::test::HeightScene;

// Two 8 m islands of 2 m quads, x 0..8 and 12..20, both y 0..8, at z 0.
void TwoIslands(NavigationMesh& mesh) {
    std::vector<KQVector3> vertices;
    std::vector<tavrin::test::NavTriangle> triangles;
    tavrin::test::AddGrid(vertices, triangles, 0.0f, 0.0f, 0.0f, 4, 2.0f);
    tavrin::test::AddGrid(vertices, triangles, 12.0f, 0.0f, 0.0f, 4, 2.0f);
    tavrin::test::BuildMesh(mesh, vertices, triangles);
}

}  // namespace

TEST(KQPathFunctions, StraightWalksStayOnTheMeshAndReportClambers) {
    KQFastMath::BuildTables();
    NavigationMesh islands;
    TwoIslands(islands);
    bool clamber = true;
    EXPECT_TRUE(KQPathFunctions::IsStraightLineWalkable(islands, {1, 1, 0}, {7, 7, 0}, &clamber));
    EXPECT_FALSE(clamber);
    EXPECT_FALSE(KQPathFunctions::IsStraightLineWalkable(islands, {2, 4, 0}, {14, 4, 0}, &clamber))
        << "out through a boundary edge, though the end is on the mesh again";
    EXPECT_FALSE(KQPathFunctions::IsStraightLineWalkable(islands, {2, 4, 0}, {10, 4, 0}, nullptr)) << "off the mesh";
    EXPECT_TRUE(KQPathFunctions::IsOnSamePolygon(islands, {1, 1, 0}, {1.5f, 1.2f, 0}));
    EXPECT_FALSE(KQPathFunctions::IsOnSamePolygon(islands, {1, 1, 0}, {14, 1, 0}));
    EXPECT_FALSE(KQPathFunctions::IsOnSamePolygon(islands, {1, 1, 0}, {10, 1, 0}));

    // One 16 m floor whose ground steps up 0.6 m at x 8: the edges there need a clamber.
    std::vector<KQVector3> vertices;
    std::vector<tavrin::test::NavTriangle> triangles;
    tavrin::test::AddGrid(vertices, triangles, 0.0f, 0.0f, 0.0f, 8, 2.0f);
    const HeightScene step([](float x, float) { return x < 8.0f ? 0.0f : 0.6f; });
    NavigationMesh stepped;
    tavrin::test::BuildMesh(stepped, vertices, triangles, &step);
    EXPECT_TRUE(KQPathFunctions::IsStraightLineWalkable(stepped, {3, 5, 0}, {13, 5, 0}, &clamber));
    EXPECT_TRUE(clamber);
    EXPECT_TRUE(KQPathFunctions::IsStraightLineWalkable(stepped, {3, 5, 0}, {6, 9, 0}, &clamber));
    EXPECT_FALSE(clamber);
    // Through a vertex several polygons share.
    EXPECT_TRUE(KQPathFunctions::IsStraightLineWalkable(stepped, {1, 1, 0}, {15, 15, 0}, nullptr));

    // A checkerboard of differently tagged quads (each its own polygon): a diagonal through
    // their shared corners touches four polygons at each. Three diagonals get through; the
    // fourth passes between the same polygons round a corner, and the walk still ends.
    vertices.clear();
    triangles.clear();
    tavrin::test::AddGrid(vertices, triangles, 0.0f, 0.0f, 0.0f, 4, 2.0f,
                          [](int i, int j) -> std::uint32_t { return (i + j) % 2 ? std::uint32_t{kNavTag_NoProne} : 0u; });
    NavigationMesh board;
    tavrin::test::BuildMesh(board, vertices, triangles);
    ASSERT_EQ(board.GetNumPolygons(), 16);
    EXPECT_TRUE(KQPathFunctions::IsStraightLineWalkable(board, {1, 1, 0}, {7, 7, 0}, nullptr));
    EXPECT_TRUE(KQPathFunctions::IsStraightLineWalkable(board, {7, 7, 0}, {1, 1, 0}, nullptr));
    EXPECT_TRUE(KQPathFunctions::IsStraightLineWalkable(board, {1, 7, 0}, {7, 1, 0}, nullptr));
    EXPECT_FALSE(KQPathFunctions::IsStraightLineWalkable(board, {7, 1, 0}, {1, 7, 0}, nullptr));
}

TEST(KQPathFunctions, PushingClearOfWalls) {
    KQFastMath::BuildTables();
    NavigationMesh islands;
    TwoIslands(islands);
    KQVector3 clear(4, 4, 0);
    EXPECT_TRUE(KQPathFunctions::PushClearOfWalls(islands, clear));
    EXPECT_TRUE(clear.IsEqual(KQVector3(4, 4, 0)));
    KQVector3 nearWall(0.1f, 4, 0);
    EXPECT_TRUE(KQPathFunctions::PushClearOfWalls(islands, nearWall));
    EXPECT_NEAR(nearWall.x, 0.35f, 0.01f);
    // Along an edge 10 m long (whose normal's fast normalisation is not exact).
    std::vector<KQVector3> vertices = {{0, 0, 0}, {10, 0, 0}, {10, 3, 0}, {0, 3, 0}};
    NavigationMesh strip;
    tavrin::test::BuildMesh(strip, vertices, {{0, 1, 2}, {0, 2, 3}});
    KQVector3 nearEdge(5, 0.25f, 0);
    EXPECT_TRUE(KQPathFunctions::PushClearOfWalls(strip, nearEdge));
    EXPECT_NEAR(nearEdge.y, 0.355f, 0.01f);
    // A point off the mesh is a contact that leaves it where it was: it cannot be moved.
    KQVector3 off(50, 50, 0);
    EXPECT_FALSE(KQPathFunctions::PushClearOfWalls(islands, off));
    EXPECT_TRUE(off.IsEqual(KQVector3(50, 50, 0)));
}

TEST(CoverPointGeometry, ExposedSideAndLeanOffsets) {
    KQFastMath::BuildTables();
    struct Case {
        float left, right;
        int side;
    };
    for (const Case& c : {Case{2.0f, 2.1f, 3}, Case{2.0f, 2.2f, 1}, Case{2.2f, 2.0f, 2}, Case{2.0f, 2.0f, 3}}) {
        const CoverPoint point({0, 0, 0}, 0.0f, {-c.left, 0}, {c.right, 0}, false);
        EXPECT_EQ(point.GetExposedSide(), c.side) << c.left << " / " << c.right;
    }
    const CoverPoint point({0, 0, 0}, 0.0f, {0, -2}, {2, 0}, false);
    EXPECT_NEAR(point.GetLeftLeanX(), 0.0f, 1e-3f);
    EXPECT_NEAR(point.GetLeftLeanY(), -0.3f, 1e-3f);
    EXPECT_NEAR(point.GetRightLeanX(), 0.3f, 1e-3f);
    const CoverPoint cylinder({0, 0, 0}, 1.0f, {0, 0}, {0, 0}, false);
    EXPECT_EQ(cylinder.GetExposedSide(), 3);
    EXPECT_EQ(cylinder.GetLeftLeanX(), 0.0f);
    EXPECT_EQ(cylinder.GetRightLeanY(), 0.0f);
}

TEST(CoverPointGeometry, AThreatMustLieBetweenTheWallsEndsAndBehindIt) {
    const tavrin::test::CodeWorld map = tavrin::test::WallWorld(2.0f, 2.5f);
    tavrin::test::BuiltScene built(map, false);
    // A point 0.6 south of the wall's middle: the wall's ends north-west and north-east.
    const CoverPoint point({5, 19.4f, 0}, 0.0f, {-1, 0.6f}, {1, 0.6f}, false);
    const KQVector3 standing = point.GetLocation();
    EXPECT_TRUE(point.IsThreatWithinWall({5, 30, 0}, standing));
    EXPECT_TRUE(point.ProvidesCoverFrom({5, 30, 0}, standing));
    EXPECT_FALSE(point.ProvidesCoverFrom({5, 5, 0}, standing)) << "a threat on the soldier's own side";
    EXPECT_FALSE(point.IsThreatWithinWall({-1, 19.4f + 3 * 0.6f, 0}, standing)) << "on the line of a boundary";
    EXPECT_FALSE(point.IsThreatWithinWall({40, 22, 0}, standing)) << "off to the side";
    EXPECT_TRUE(point.IsThreatBehindWall({5, 30, 0}));
    EXPECT_FALSE(point.IsThreatBehindWall({15, 20.5f, 0})) << "more than 45 degrees off the wall's normal";
}
