/*
 * Runs GenerateTangentSpace and BuildSharedVertexMap on small hand-built triangle lists and
 * compares the results with values worked out by hand. Vertices and 16-bit indices go in as plain
 * arrays; one frame per vertex comes back, and one record per triangle when a face vector is
 * passed instead of null. The last test gives both functions the same vertices, so the map's
 * choice to merge can be held against the frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/geometry/KQUtilTangent.h"

namespace {

void ExpectVector(const KQVector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

KQTangentVertex Vertex(float x, float y, float z, float u, float v) {
    return KQTangentVertex{KQVector3(x, y, z), KQVector3(0.0f, 0.0f, 1.0f), u, v};
}

TEST(UtilTangentTest, OneTriangleGivesTheHandComputedFrame) {
    const KQTangentVertex vertices[3] = {Vertex(0, 0, 0, 0, 0), Vertex(1, 0, 0, 1, 0), Vertex(0, 1, 0, 0, 1)};
    const std::uint16_t indices[3] = {0, 1, 2};
    std::vector<KQTangentFrame> frames;
    std::vector<KQTangentFace> faces;
    EXPECT_EQ(KQUtilTangent::GenerateTangentSpace(indices, 3, vertices, 3, frames, &faces, false), 0u);
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_EQ(faces.size(), 1u);
    // detTex = -1: s = (1, 0, 0), t = -e2, n = s x t agrees with e2 x e1 and is kept.
    for (const KQTangentFrame& frame : frames) {
        // The frame normal points to -z although the vertex normals are +z: it comes from (1, 0,
        // 0) x (0, -1, 0), not from the input.
        ExpectVector(frame.s, 1, 0, 0);
        ExpectVector(frame.t, 0, -1, 0);
        ExpectVector(frame.n, 0, 0, -1);
    }
    ExpectVector(faces[0].texOffset, 0, 0, 0);
}

TEST(UtilTangentTest, ScaledTexturesAndTwoTrianglesAverageTheFrames) {
    // A quad whose u runs 0..2 along x and v 0..4 along y; the face record keeps the lengths.
    const KQTangentVertex vertices[4] = {Vertex(0, 0, 0, 0, 0), Vertex(1, 0, 0, 2, 0), Vertex(1, 1, 0, 2, 4),
                                         Vertex(0, 1, 0, 0, 4)};
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::vector<KQTangentFrame> frames;
    std::vector<KQTangentFace> faces;
    KQUtilTangent::GenerateTangentSpace(indices, 6, vertices, 4, frames, &faces, false);
    // u grows by 2 over one unit of x, so dPds has length 1 / 2; v grows by 4 over one unit of y,
    // so dPdt has length 1 / 4. The vertex frames are normalised and lose these scales.
    ExpectVector(faces[0].dPds, 0.5f, 0, 0);
    ExpectVector(faces[0].dPdt, 0, -0.25f, 0);
    for (const KQTangentFrame& frame : frames) {
        ExpectVector(frame.s, 1, 0, 0);
        ExpectVector(frame.t, 0, -1, 0);
    }
}

TEST(UtilTangentTest, DegenerateAndOutOfRangeTrianglesAddNothing) {
    const KQTangentVertex vertices[4] = {Vertex(0, 0, 0, 0, 0), Vertex(1, 0, 0, 1, 1), Vertex(0, 1, 0, 2, 2),
                                         Vertex(5, 5, 5, 0, 1)};
    // Collinear texture coordinates, then an index past the four vertices.
    const std::uint16_t indices[6] = {0, 1, 2, 0, 3, 900};
    std::vector<KQTangentFrame> frames;
    // The texture edges (1, 1) and (2, 2) have determinant 1 * 2 - 2 * 1 = 0. The returned count
    // is 1 for the two triangles, though neither adds to a frame.
    EXPECT_EQ(KQUtilTangent::GenerateTangentSpace(indices, 6, vertices, 4, frames, nullptr, false), 1u);
    for (const KQTangentFrame& frame : frames) EXPECT_TRUE(frame.s.IsZero() && frame.t.IsZero() && frame.n.IsZero());
}

TEST(UtilTangentTest, ManyTrianglesOnOneVertexStillNormalise) {
    // 300 triangles share vertex 0: an 8-bit use counter would wrap to 44 and, at 256, to 0.
    std::vector<KQTangentVertex> vertices{Vertex(0, 0, 0, 0, 0)};
    std::vector<std::uint16_t> indices;
    // The fan turns by 0.01 a step up to 2.55 radians, less than half a turn, so the 256 tangents
    // summed on vertex 0 cannot cancel out.
    for (std::uint16_t i = 0; i < 256; ++i) {
        const float a = static_cast<float>(i) * 0.01f;
        vertices.push_back(Vertex(std::cos(a), std::sin(a), 0, 1, 0));
        vertices.push_back(Vertex(-std::sin(a), std::cos(a), 0, 0, 1));
        indices.insert(indices.end(), {0, static_cast<std::uint16_t>(2 * i + 1), static_cast<std::uint16_t>(2 * i + 2)});
    }
    std::vector<KQTangentFrame> frames;
    KQUtilTangent::GenerateTangentSpace(indices.data(), static_cast<std::uint32_t>(indices.size()), vertices.data(),
                                        static_cast<std::uint32_t>(vertices.size()), frames, nullptr, false);
    EXPECT_NEAR(frames[0].s.Length(), 1.0f, 1e-3f);
}

TEST(UtilTangentTest, VerticesShareAFrameOnlyWhenPositionAndNormalAgree) {
    struct Case {
        float angle;
        bool shared;
    };
    for (const Case c : {Case{0.0001f, true}, Case{0.01f, false}}) {
        KQTangentVertex vertices[6] = {Vertex(0, 0, 0, 0, 0), Vertex(1, 0, 0, 1, 0), Vertex(0, 1, 0, 0, 1),
                                       Vertex(0, 0, 0, 0, 0), Vertex(0, 1, 0, 1, 0), Vertex(-1, 0, 0, 0, 1)};
        vertices[3].normal = KQVector3(std::sin(c.angle), 0.0f, std::cos(c.angle));
        const std::uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
        std::vector<std::uint32_t> remap;
        std::vector<std::uint32_t> renumbered;
        // remap gives the old index of the first matching vertex, renumbered a number without
        // gaps: if 3 merges into 0 and 4 into 2, vertices 0, 1, 2 and 5 remain and 5 becomes 3.
        KQUtilTangent::BuildSharedVertexMap(vertices, 6, remap, &renumbered);
        EXPECT_EQ(remap[3], c.shared ? 0u : 3u) << c.angle;
        EXPECT_EQ(remap[4], 2u) << "same place and normal as vertex 2";
        EXPECT_EQ(renumbered[5], c.shared ? 3u : 4u);
        std::vector<KQTangentFrame> frames;
        KQUtilTangent::GenerateTangentSpace(indices, 6, vertices, 6, frames, nullptr, true);
        // Alone, the two triangles have s along x and along y, so equal vectors here show that the
        // frames were merged.
        EXPECT_EQ(frames[0].s.IsEqual(frames[3].s), c.shared) << c.angle;
    }
}

}  // namespace
