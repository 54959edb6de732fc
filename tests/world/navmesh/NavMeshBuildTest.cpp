/*
 * Checks how a NavigationMesh turns a triangle list into merged convex polygons with regions, a
 * lookup grid and collision cylinders. The tests look at two stages: after FillMesh the polygons
 * are still the triangles as added, and after Collapse, which BuildMesh calls too, they are merged
 * and numbered. WindingArea is the shared check of orientation. Where a message or assertion is
 * expected, its recorder is created before the mesh is filled, because it can come out during the
 * build calls.
 */
#include <gtest/gtest.h>

#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "world/navmesh/NavMeshFixtures.h"

using tavrin::test::BuildMesh;
using tavrin::test::FillMesh;
using tavrin::test::NavTriangle;

namespace {

// The corners run counter-clockwise. {0, 1, 2} and {0, 2, 3} split the square along the diagonal
// 0-2, while {0, 1, 3} and {1, 2, 3} split it along 1-3, the line x + y = 2 where the step scenes
// raise the floor.
const std::vector<KQVector3> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

// The signed doubled plan area of polygon p: positive when it winds counter-clockwise.
float WindingArea(const NavigationMesh& mesh, std::uint16_t p) {
    // A shoelace sum over the outline, ignoring z. For (0, 0), (2, 0), (2, 2) the terms are 0, 4
    // and 0, so the result is 4, twice the area of 2; the reverse order gives -4.
    float area = 0.0f;
    const std::uint16_t n = mesh.GetNumPolygonEdges(p);
    for (std::uint16_t k = 0; k < n; ++k) {
        const KQVector3& a = mesh.GetVertex(mesh.GetPolygonVertex(p, k));
        const KQVector3& b = mesh.GetVertex(mesh.GetPolygonVertex(p, static_cast<std::uint16_t>((k + 1) % n)));
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

}  // namespace

TEST(NavMeshBuild, TrianglesAreStoredCounterClockwiseAndDegenerateOnesDropped) {
    NavigationMesh mesh;
    // The first triangle is given clockwise, with a doubled area of -4, so the positive result
    // below means the mesh turned it round. The other two repeat a vertex and have no area.
    FillMesh(mesh, kSquare, {{0, 2, 1}, {0, 0, 3}, {0, 1, 1}});
    EXPECT_EQ(mesh.GetNumPolygons(), 1);
    // The map keeps an entry for dropped triangles too, so SetBaseTriangleTag can go on using
    // indices into the input list.
    EXPECT_EQ(mesh.GetTriangleMapSize(), 3);
    EXPECT_EQ(mesh.GetTrianglePolygon(0), 0);
    EXPECT_EQ(mesh.GetTrianglePolygon(1), kInvalidArrayIndex16);
    EXPECT_EQ(mesh.GetTrianglePolygon(2), kInvalidArrayIndex16);
    EXPECT_GT(WindingArea(mesh, 0), 0.0f);
    // A dropped triangle's tag goes nowhere.
    mesh.SetBaseTriangleTag(1, 0x8);
    EXPECT_EQ(mesh.GetPolygonTag(0), 0u);
}

TEST(NavMeshBuild, SharedSidesPairAndAThirdTriangleIsLoggedAsABoundary) {
    tavrin::test::ChannelCapture artists(2);
    NavigationMesh mesh;
    const std::vector<KQVector3> vertices = {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}, {1, -2, 0}, {1, -3, 1}};
    // Side 0-1 belongs to all three triangles, but an edge has room for two polygons. The first
    // two take edge 0, which leaves none for the third.
    FillMesh(mesh, vertices, {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}});
    EXPECT_EQ(mesh.GetNumPolygons(), 3);
    std::uint16_t poly1 = 0, poly2 = 0;
    mesh.GetEdgePolygons(0, poly1, poly2);  // the first triangle's side 0-1
    EXPECT_EQ(poly1, 0);
    EXPECT_EQ(poly2, 1);
    EXPECT_NE(artists.Text().find("ARTIST_OUT: FATAL: NavigationMesh::AddBaseTriangle: Three triangles share the "
                                  "edge  running from "),
              std::string::npos);
    // The third triangle's side is its own boundary edge.
    const std::uint16_t thirdSide = mesh.GetPolygonEdge(2, 0);
    EXPECT_NE(thirdSide, 0);
    EXPECT_FALSE(mesh.IsEdgePassable(thirdSide));
}

TEST(NavMeshBuild, MergeTable) {
    struct Case {
        const char* name;
        std::vector<NavTriangle> triangles;
        float clamberHeight;  // the floor steps up this much right of x = 1 (0: flat)
        std::uint16_t polygons;
        // Tells a merge from a refusal: two triangles joined over a shared side have 3 + 3 - 2 = 4
        // corners, an unmerged one keeps 3.
        std::uint16_t vertsOfFirst;
    };
    const std::vector<Case> cases = {
        {"equal tags merge", {{0, 1, 2}, {0, 2, 3}}, 0.0f, 1, 4},
        {"different tags stay apart", {{0, 1, 2, 0x2}, {0, 2, 3, 0x4}}, 0.0f, 2, 3},
        {"a climb edge stays apart", {{0, 1, 3}, {1, 2, 3}}, 0.6f, 2, 3},
        {"a low step merges", {{0, 1, 3}, {1, 2, 3}}, 0.3f, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavigationMesh mesh;
        const float step = c.clamberHeight;
        // The vertices stay at z 0; the step exists only in the scene's floor height beyond x + y
        // = 2, which is the shared side in the last two cases. A step of 0.3 still merges, 0.6
        // does not.
        tavrin::test::HeightScene scene([step](float x, float y) { return x + y > 2.0f ? step : 0.0f; });
        BuildMesh(mesh, kSquare, c.triangles, &scene);
        EXPECT_EQ(mesh.GetNumPolygons(), c.polygons);
        EXPECT_EQ(mesh.GetNumPolygonEdges(0), c.vertsOfFirst);
        EXPECT_GT(WindingArea(mesh, 0), 0.0f);
    }
}

TEST(NavMeshBuild, ConvexityStopsMergesIntoAnL) {
    // Three quads in an L: two of them merge, the third would bend the outline inwards.
    std::vector<KQVector3> vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                       {2, 1, 0}, {0, 2, 0}, {1, 2, 0}};
    std::vector<NavTriangle> triangles = {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}, {3, 4, 7}, {3, 7, 6}};
    NavigationMesh mesh;
    BuildMesh(mesh, vertices, triangles);
    // Either the bottom pair or the left pair of quads can merge, depending on the order of joins,
    // so the test sets a range and not an exact count. One polygon for the whole L would need an
    // inward corner at vertex 4, (1, 1).
    EXPECT_GE(mesh.GetNumPolygons(), 2);
    EXPECT_LE(mesh.GetNumPolygons(), 3);
    for (std::uint16_t p = 0; p < mesh.GetNumPolygons(); ++p) {
        EXPECT_GT(WindingArea(mesh, p), 0.0f);
        // No corner turns clockwise.
        const std::uint16_t n = mesh.GetNumPolygonEdges(p);
        for (std::uint16_t k = 0; k < n; ++k) {
            const KQVector3& a = mesh.GetVertex(mesh.GetPolygonVertex(p, k));
            const KQVector3& b = mesh.GetVertex(mesh.GetPolygonVertex(p, static_cast<std::uint16_t>((k + 1) % n)));
            const KQVector3& c = mesh.GetVertex(mesh.GetPolygonVertex(p, static_cast<std::uint16_t>((k + 2) % n)));
            // Zero has to pass, because corners in a straight line can remain in an outline: (0,
            // 0), (1, 0), (2, 0) give a cross product of 0. The small negative bound absorbs float
            // rounding.
            EXPECT_GE((b - a).Cross(c - b).z, -1e-5f);
        }
    }
}

TEST(NavMeshBuild, RegionsNumberIslandsAndClimbEdgesDoNotSplitThem) {
    std::vector<KQVector3> vertices;
    std::vector<NavTriangle> triangles;
    // Each grid is a single quad whose two triangles merge, hence three polygons. The second meets
    // the first in plan along x = 2, yet without common vertices there is no shared edge to link
    // them, so it is an island.
    tavrin::test::AddGrid(vertices, triangles, 0, 0, 0, 1, 2.0f);
    tavrin::test::AddGrid(vertices, triangles, 2, 0, 1.0f, 1, 2.0f);  // a step up, sharing no vertex
    tavrin::test::AddGrid(vertices, triangles, 10, 10, 0, 1, 2.0f);
    NavigationMesh mesh;
    BuildMesh(mesh, vertices, triangles);
    ASSERT_EQ(mesh.GetNumPolygons(), 3);
    EXPECT_EQ(mesh.GetPolygonRegion(0), 0);
    EXPECT_EQ(mesh.GetPolygonRegion(1), 1);
    EXPECT_EQ(mesh.GetPolygonRegion(2), 2);

    // Two floors joined by a climb edge share one region.
    NavigationMesh climb;
    tavrin::test::HeightScene scene([](float x, float y) { return x + y > 2.0f ? 0.8f : 0.0f; });
    BuildMesh(climb, kSquare, {{0, 1, 3}, {1, 2, 3}}, &scene);
    // The 0.8 step keeps the triangles from merging, but their common edge still links them when
    // regions are numbered.
    ASSERT_EQ(climb.GetNumPolygons(), 2);
    EXPECT_EQ(climb.GetPolygonRegion(0), climb.GetPolygonRegion(1));
}

TEST(NavMeshBuild, GridMarksCellsCoveredByOnePolygon) {
    // A 9 x 9 square (3 x 3 cells) and a sliver beside it along x = 9..10.
    NavigationMesh mesh;
    const std::vector<KQVector3> vertices = {{0, 0, 0}, {9, 0, 0}, {9, 9, 0}, {0, 9, 0}, {10, 0, 0}, {10, 9, 0}};
    // The tag 0x2 keeps the sliver from merging with the square, so that a cell can hold two
    // polygons.
    BuildMesh(mesh, vertices, {{0, 1, 2}, {0, 2, 3}, {1, 4, 5, 0x2}, {1, 5, 2, 0x2}});
    ASSERT_EQ(mesh.GetNumPolygons(), 2);
    // With 3 m cells, 10 m across reaches into a fourth column. The 9 m down also counts four
    // rows, as the outline lies right on the cell line y = 9.
    EXPECT_EQ(mesh.GetGridNumAcross(), 4);
    EXPECT_EQ(mesh.GetGridNumDown(), 4);
    EXPECT_EQ(mesh.GetCellStart(0), 0);
    // The centre cell (1, 1) is wholly inside the square.
    const std::uint16_t centre = 1 + 1 * 4;
    EXPECT_EQ(mesh.GetCellEntry(mesh.GetCellStart(centre)), kCoveredCellMark + 0);
    // Cell (2, 1) touches the sliver's edge at x = 9: both polygons, no mark.
    const std::uint16_t edgeCell = 2 + 1 * 4;
    const std::uint16_t first = mesh.GetCellStart(edgeCell);
    // A cell's entries run from its own start to the start of the next cell, so the difference is
    // their number.
    EXPECT_EQ(mesh.GetCellStart(edgeCell + 1) - first, 2);
    EXPECT_EQ(mesh.GetCellEntry(first) & kCoveredCellMark, 0);
}

TEST(NavMeshBuild, CylindersAreRegisteredPerStanceOnTheirPolygons) {
    NavigationMesh mesh;
    std::vector<KQVector3> vertices;
    std::vector<NavTriangle> triangles;
    tavrin::test::AddGrid(vertices, triangles, 0, 0, 0, 2, 2.0f, [](int i, int) { return i == 0 ? 0u : 0x2u; });
    FillMesh(mesh, vertices, triangles);
    KQCollisionCylinder post[3];
    for (int s = 0; s < 3; ++s) {
        post[s].mPosition = KQVector3(2.0f, 1.0f, 0.0f);
        post[s].mRadius = s == 0 ? 0.0f : 0.3f;  // only crouch and prone forms
        post[s].mOuterRadius = post[s].mRadius;
    }
    // One call takes the three stance forms of one obstacle, and they share an index: stance 0 has
    // radius 0 here but is still counted and can be read back. The cylinders go in before
    // Collapse, so this test uses FillMesh and not BuildMesh.
    mesh.AddCollisionCylinder(post);
    KQCollisionCylinder away[3];
    for (auto& c : away) {
        c.mPosition = KQVector3(50, 50, 0);
        c.mRadius = 0.3f;
    }
    mesh.AddCollisionCylinder(away);
    mesh.Collapse(nullptr);
    EXPECT_EQ(mesh.GetNumCollisionCylinders(0), 1);  // the far one is not stored
    KQCollisionCylinder stored;
    ASSERT_TRUE(mesh.GetCollisionCylinder(1, 0, stored));
    EXPECT_FLOAT_EQ(stored.mRadius, 0.3f);
    ASSERT_TRUE(mesh.GetCollisionCylinder(0, 0, stored));
    EXPECT_FLOAT_EQ(stored.mRadius, 0.0f);
    // The post stands on the line between the two halves: both list it.
    for (std::uint16_t p = 0; p < mesh.GetNumPolygons(); ++p) EXPECT_EQ(mesh.GetNumPolygonCylinders(p, 1), 1);
}

TEST(NavMeshBuild, TooManyTrianglesAreRefused) {
    tavrin::test::AssertRecorder asserts;
    NavigationMesh mesh;
    mesh.SetNumVertices(3);
    mesh.SetVertex(1, KQVector3(1, 0, 0));
    mesh.SetVertex(2, KQVector3(0, 1, 0));
    mesh.SetNumBaseTriangles(kMaxBaseTriangles);
    // The repeated vertex makes these triangles degenerate, so each takes a map entry without
    // adding a polygon. The polygon count of 0 at the end then shows that the proper triangle
    // added last was refused.
    for (std::uint32_t i = 0; i < kMaxBaseTriangles; ++i) mesh.AddBaseTriangle(0, 0, 1);
    EXPECT_TRUE(asserts.None());
    mesh.AddBaseTriangle(0, 1, 2);
    EXPECT_EQ(mesh.GetTriangleMapSize(), kMaxBaseTriangles);
    EXPECT_EQ(mesh.GetNumPolygons(), 0);
    EXPECT_FALSE(asserts.None());
}

TEST(NavMeshBuild, NoMergedOutlinePasses256Vertices) {
    tavrin::test::AssertRecorder asserts;
    std::vector<KQVector3> vertices;
    std::vector<NavTriangle> triangles;
    // A strip of 200 one-metre quads: one polygon would need 402 outline vertices.
    for (int i = 0; i <= 200; ++i) {
        vertices.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
        vertices.emplace_back(static_cast<float>(i), 1.0f, 0.0f);
    }
    for (std::uint16_t i = 0; i < 200; ++i) {
        const std::uint16_t a = static_cast<std::uint16_t>(2 * i);
        triangles.push_back({a, static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 3)});
        triangles.push_back({a, static_cast<std::uint16_t>(a + 3), static_cast<std::uint16_t>(a + 1)});
    }
    NavigationMesh mesh;
    BuildMesh(mesh, vertices, triangles);
    EXPECT_GT(mesh.GetNumPolygons(), 1);
    // A run of m quads has 2 * (m + 1) outline vertices, since the corners along its straight
    // sides count too. The limit of 256 is reached at m = 127, so the strip has to stay in several
    // polygons.
    for (std::uint16_t p = 0; p < mesh.GetNumPolygons(); ++p) EXPECT_LE(mesh.GetNumPolygonEdges(p), kMaxVCount);
    EXPECT_TRUE(asserts.Fired("vCount<=kMaxVCount"));
    // Still one walkable strip.
    EXPECT_EQ(mesh.GetPolygonRegion(mesh.GetMeshIndex(KQVector3(199.5f, 0.5f, 0.0f))), 0);
}

TEST(NavMeshBuild, RegionNumbersStopAt254) {
    tavrin::test::ChannelCapture log(0);
    std::vector<KQVector3> vertices;
    std::vector<NavTriangle> triangles;
    // 256 separate triangles: 256 islands.
    for (int k = 0; k < 256; ++k) {
        // A 16 by 16 layout with a pitch of 2 m: k = 17 lies at (2, 2). With legs of 1 m the
        // triangles never touch.
        const float x = 2.0f * (k % 16), y = 2.0f * (k / 16);
        const std::uint16_t base = static_cast<std::uint16_t>(vertices.size());
        vertices.emplace_back(x, y, 0.0f);
        vertices.emplace_back(x + 1.0f, y, 0.0f);
        vertices.emplace_back(x, y + 1.0f, 0.0f);
        triangles.push_back({base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
    }
    NavigationMesh mesh;
    BuildMesh(mesh, vertices, triangles);
    ASSERT_EQ(mesh.GetNumPolygons(), 256);
    EXPECT_EQ(mesh.GetPolygonRegion(0), 0);
    EXPECT_EQ(mesh.GetPolygonRegion(254), 254);
    // Numbers 0 to 254 serve 255 islands. The 256th gets kInvalidRegion and a log line, and does
    // not wrap round to a number already in use.
    EXPECT_EQ(mesh.GetPolygonRegion(255), kInvalidRegion);
    EXPECT_NE(log.Text().find("more than 255 regions"), std::string::npos);
}
