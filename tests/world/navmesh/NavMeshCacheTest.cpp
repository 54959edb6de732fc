/*
 * Checks the cache body of a navigation mesh: that it reads back to the same mesh, that damaged
 * bodies are refused, and that an older layout still loads. Yard builds a mesh and returns its
 * written bytes, which the tests read back whole or damage with Poke and a cut. The older body is
 * put together field by field with Put, and so also shows the order of the fields.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "world/navmesh/NavMeshFixtures.h"

namespace {

// The body carries no version of its own, so the caller tells Read which layout to expect.
constexpr float kCurrentVersion = 3.7f;

// Fills the caller's mesh with the yard and one post, collapses it and returns the written body.
// The caller keeps the mesh to compare against or to take counts from.
std::string Yard(NavigationMesh& mesh) {
    std::vector<KQVector3> vertices;
    std::vector<tavrin::test::NavTriangle> triangles;
    tavrin::test::MakeYard(vertices, triangles);
    tavrin::test::FillMesh(mesh, vertices, triangles);
    KQCollisionCylinder post[3];
    for (auto& c : post) {
        c.mPosition = KQVector3(30, 30, 0);
        c.mRadius = 0.25f;
    }
    mesh.AddCollisionCylinder(post);
    mesh.Collapse(nullptr);
    std::ostringstream out;
    mesh.Write(out);
    return out.str();
}

// Appends the value's raw bytes in native order, so the type sets the field width: an integer
// literal needs an explicit T, or it would go in as a four-byte int.
template <typename T>
void Put(std::string& s, T value) {
    s.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Overwrites bytes in place; offset + sizeof(T) must lie within the string, which does not grow.
template <typename T>
void Poke(std::string& s, std::size_t offset, T value) {
    std::memcpy(&s[offset], &value, sizeof(T));
}

}  // namespace

TEST(NavMeshCache, WrittenBodyReadsBackToTheSameMesh) {
    NavigationMesh built;
    const std::string body = Yard(built);
    NavigationMesh read;
    std::istringstream in(body);
    ASSERT_TRUE(read.Read(in, kCurrentVersion));
    std::ostringstream again;
    read.Write(again);
    // Comparing the second writing byte for byte covers each stored field at once, without a
    // getter for it.
    EXPECT_EQ(again.str(), body);
    const KQVector3 probe(24.0f, 4.0f, 3.2f);
    EXPECT_EQ(read.GetMeshIndex(probe), built.GetMeshIndex(probe));
    EXPECT_EQ(read.GetNumCollisionCylinders(0), 1);
    EXPECT_EQ(read.GetPolygonTag(read.GetMeshIndex(KQVector3(42, 42, 0))), kNavTag_FirstSection);
}

TEST(NavMeshCache, BadIndicesAndShortBodiesMakeItStale) {
    NavigationMesh built;
    const std::string body = Yard(built);
    const std::size_t vertices = built.GetNumVertices(), edges = built.GetNumEdges();
    // The vertex count takes 2 bytes, a vertex 12 and the edge count 2; with 3 vertices the edges
    // would start at byte 40. An edge is 10 bytes: four u16 and two u8. Three stance lists follow,
    // each a u16 count and 24 bytes for the one post, then the polygon count.
    const std::size_t firstEdge = 2 + 12 * vertices + 2;
    const std::size_t firstPolygon = firstEdge + 10 * edges + 3 * (2 + 24 * 1) + 2;
    // Counted from the end: a u32 point count, the one-byte cover flag, and before them the last
    // u16 cell entry.
    const std::size_t lastCellEntry = body.size() - 4 - 1 - 2;
    struct Case {
        const char* name;
        std::size_t offset;  // where a u16 is overwritten, or the length kept
        std::uint16_t value;
        bool cut;
    };
    const Case cases[] = {
        {"edge vertex", firstEdge, 0xFFFF, false},
        {"edge polygon", firstEdge + 4, 0x7000, false},
        {"polygon edge", firstPolygon + 2, 0xFFFE, false},
        {"polygon vertex", firstPolygon + 4, 0xFFFE, false},
        {"cell entry", lastCellEntry, 0x7FFF, false},
        {"cut short", body.size() / 2, 0, true},
        {"cut before the points", body.size() - 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = body;
        if (c.cut) {
            bad.resize(c.offset);
        } else {
            Poke(bad, c.offset, c.value);
        }
        NavigationMesh read;
        std::istringstream in(bad);
        EXPECT_FALSE(read.Read(in, kCurrentVersion));
        // A refused body must leave an empty mesh, not the part that was read before the bad
        // field.
        EXPECT_EQ(read.GetNumPolygons(), 0);
        EXPECT_EQ(read.GetMeshIndex(KQVector3(10, 10, 0)), kInvalidArrayIndex16);
    }
}

TEST(NavMeshCache, OldBodiesWithoutTagsAndWithLegacyCoverAreRead) {
    std::string body;
    Put<std::uint16_t>(body, 3);
    for (float f : {0.f, 0.f, 0.f, 2.f, 0.f, 0.f, 0.f, 2.f, 0.f}) Put(body, f);
    Put<std::uint16_t>(body, 3);
    // Each row holds two vertices and the two polygons beside the edge; 0xFFFF means there is no
    // polygon on that side.
    const std::uint16_t edges[3][4] = {{0, 1, 0, 0xFFFF}, {1, 2, 0, 0xFFFF}, {2, 0, 0, 0xFFFF}};
    for (const auto& e : edges) {
        for (std::uint16_t v : e) Put(body, v);
        Put<std::uint8_t>(body, 0);
        Put<std::uint8_t>(body, 0);
    }
    for (int s = 0; s < 3; ++s) Put<std::uint16_t>(body, 0);
    Put<std::uint16_t>(body, 1);
    Put<std::uint16_t>(body, 3);
    for (std::uint16_t k = 0; k < 3; ++k) {
        Put(body, k);
        Put(body, k);
    }
    for (float f : {0.f, 0.f, 0.f, 2.f, 2.f, 0.f}) Put(body, f);
    for (int s = 0; s < 3; ++s) Put<std::uint16_t>(body, 0);
    Put<std::uint8_t>(body, 0);  // region; no tag in this version
    Put(body, 0.0f);
    Put(body, 0.0f);
    Put<std::uint16_t>(body, 1);
    Put<std::uint16_t>(body, 1);
    Put<std::uint16_t>(body, 1);
    Put<std::uint16_t>(body, 0);
    Put<std::uint16_t>(body, 1);
    Put<std::uint16_t>(body, 0);
    Put<std::uint8_t>(body, 1);  // legacy cover follows
    // Read has to step over these cover bytes to reach the point list after them.
    Put<std::uint32_t>(body, 2);
    Put<std::uint8_t>(body, 7);
    Put<std::uint8_t>(body, 7);
    for (int k = 0; k < 2; ++k) {
        Put<std::uint32_t>(body, 1);
        for (float f : {1.f, 1.f, 1.f}) Put(body, f);
    }
    Put<std::uint32_t>(body, 1);
    for (float f : {5.f, 6.f, 7.f}) Put(body, f);

    NavigationMesh mesh;
    std::istringstream in(body);
    ASSERT_TRUE(mesh.Read(in, 3.1f));
    EXPECT_EQ(mesh.GetNumPolygons(), 1);
    EXPECT_EQ(mesh.GetPolygonTag(0), 0u);
    EXPECT_EQ(mesh.GetMeshIndex(KQVector3(0.5f, 0.5f, 0.0f)), 0);
    // Nothing may be left over: a wrong field width or a cover block skipped by the wrong length
    // would show here.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}
