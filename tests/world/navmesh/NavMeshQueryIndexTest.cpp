#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "world/navmesh/NavMeshFixtures.h"

namespace {

// A 40 x 40 m floor of 1 m quads with a scatter of holes: the merge leaves long polygons
// of many edges, whose queries (on the mesh read back from its cache body) go through the
// cell index. The same mesh with the index dropped walks every polygon whole; both must
// answer alike.
class NavMeshQueryIndex : public testing::Test {
protected:
    void SetUp() override {
        std::vector<KQVector3> vertices;
        std::vector<tavrin::test::NavTriangle> triangles;
        tavrin::test::AddGrid(vertices, triangles, -3.0f, 2.0f, 1.0f, 40, 1.0f);
        std::vector<tavrin::test::NavTriangle> kept;
        for (std::size_t k = 0; k < triangles.size(); ++k) {
            const std::size_t quad = k / 2, i = quad % 40, j = quad / 40;
            if ((i * 7 + j * 3) % 23 == 0 && j % 5 != 2) continue;  // a hole, and whole rows kept open
            kept.push_back(triangles[k]);
        }
        tavrin::test::BuildMesh(built, vertices, kept);
        tavrin::test::BuildMesh(whole, vertices, kept);
        whole.DropQueryIndex();
        // The mesh the queries ask is read back from the cache body, as a map's is.
        std::stringstream bytes;
        built.Write(bytes);
        ASSERT_TRUE(indexed.Read(bytes, 3.7f));
    }

    // The polygons in the box as the walk over every edge of each polygon collects them.
    void EdgeWalk(const KQVector2& min, const KQVector2& max, std::uint16_t poly, std::vector<std::uint16_t>& out) {
        if (poly == kInvalidArrayIndex16 || out.size() >= 10) return;
        for (std::uint16_t p : out) {
            if (p == poly) return;
        }
        if (!whole.PolygonOverlapsBox(min, max, poly)) return;
        out.push_back(poly);
        for (std::uint16_t k = 0; k < whole.GetNumPolygonEdges(poly) && out.size() < 10; ++k) {
            const std::uint16_t edge = whole.GetPolygonEdge(poly, k);
            if (!whole.IsEdgePassable(edge)) continue;
            EdgeWalk(min, max, whole.GetOtherPolygon(edge, poly), out);
        }
    }

    NavigationMesh built;
    NavigationMesh indexed;
    NavigationMesh whole;
};

TEST_F(NavMeshQueryIndex, AnswersAsTheWholeWalk) {
    std::uint16_t largest = 0;
    for (std::uint16_t p = 0; p < indexed.GetNumPolygons(); ++p) {
        largest = std::max(largest, indexed.GetNumPolygonEdges(p));
    }
    ASSERT_GE(largest, 48) << "the floor must merge into polygons the index serves";

    std::uint32_t seed = 7;
    const auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int contacts = 0, pushes = 0;
    for (int q = 0; q < 20000; ++q) {
        // Points beyond the floor too, and some on the unit lines where sides and diagonals lie.
        KQVector3 point(next(-5.0f, 39.0f), next(0.0f, 44.0f), 1.5f);
        if (q % 4 == 0) point.x = static_cast<float>(static_cast<int>(point.x));
        if (q % 6 == 0) point.y = static_cast<float>(static_cast<int>(point.y));
        float heightIndexed = 0.0f, heightWhole = 0.0f;
        ASSERT_EQ(indexed.GetMeshIndex(point, &heightIndexed), whole.GetMeshIndex(point, &heightWhole)) << q;
        ASSERT_EQ(heightIndexed, heightWhole) << q;

        const float half = next(0.0f, 2.0f);
        const KQVector2 min(point.x - half, point.y - half), max(point.x + half * 1.5f, point.y + half);
        for (std::uint16_t p = 0; p < indexed.GetNumPolygons(); p = static_cast<std::uint16_t>(p + 5)) {
            ASSERT_EQ(indexed.PolygonOverlapsBox(min, max, p), whole.PolygonOverlapsBox(min, max, p)) << q;
        }
        const std::uint16_t start = whole.GetMeshIndex(point);
        std::uint16_t polys[10], count = 0;
        indexed.GetPolygonsInBoundingBox(min, max, start, polys, 10, count);
        std::vector<std::uint16_t> walked;
        EdgeWalk(min, max, start, walked);
        ASSERT_EQ(std::vector<std::uint16_t>(polys, polys + count), walked) << q;

        const KQVector3 to = point + KQVector3(next(-1.5f, 1.5f), next(-1.5f, 1.5f), 0.0f);
        const float radius = next(0.1f, 1.5f);
        const bool slide = q % 3 != 0;
        KQVector3 toIndexed = to, toWhole = to;
        const bool contact = indexed.StaticCollision2D(point, toIndexed, radius, false, 0, slide, false, false, false);
        ASSERT_EQ(contact, whole.StaticCollision2D(point, toWhole, radius, false, 0, slide, false, false, false)) << q;
        ASSERT_EQ(toIndexed.x, toWhole.x) << q;
        ASSERT_EQ(toIndexed.y, toWhole.y) << q;
        contacts += contact;
        pushes += contact && slide && (toIndexed.x != to.x || toIndexed.y != to.y);
    }
    // The queries met walls, and slid along them, often enough to mean something.
    EXPECT_GT(contacts, 2000);
    EXPECT_GT(pushes, 1000);
}

}  // namespace
