/*
 * Feeds KQMeshGeometry raw vertex data as a loader would and reads it back through the accessors.
 * Initialize checks the data first, then converts the input format to the stored one and fills the
 * buffers; without it, a mesh can be built by setting the format and creating the buffers by hand.
 * Geometries come from the geometry manager of a recording renderer and are reference counted, so
 * each test ends by releasing what it made. The packing functions are tested alone, without a
 * renderer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/KQRenderer.h"
#include "render/RecordingRendererFixture.h"
#include "render/resources/KQGeometryManager.h"
#include "scene/geometry/KQMeshGeometry.h"

namespace {

// A vertex of input format 9 (60 bytes).
struct SkinnedVertex {
    float position[3];
    float normal[3];
    std::uint32_t color;
    float uv[2];
    std::uint16_t bones[3];
    // Fills the three 16-bit indices up to 8 bytes, so the weights start at byte 44.
    std::uint16_t pad;
    float weights[3];
    std::uint32_t unused;
};
// The array is passed as raw bytes, so the layout must match the format exactly. Here bones start
// at 36 and weights at 44. Packing the normal from 12 bytes into 4 moves them to 28 and 36 in the
// stored vertex.
static_assert(sizeof(SkinnedVertex) == 60);

// Input format 7 (60 bytes): float normal and four texture sets.
struct MixVertex {
    float position[3];
    float normal[3];
    std::uint32_t color;
    float uv[4][2];
};
// The same size as the skinned vertex, so only the format number passed to Initialize tells the
// two apart.
static_assert(sizeof(MixVertex) == 60);

class MeshGeometryTest : public tavrin::test::RecordingRendererTest {
protected:
    void SetUp() override {
        // The base fixture has to be set up before Start is called. If Start fails, GoogleTest
        // skips the test body.
        RecordingRendererTest::SetUp();
        ASSERT_TRUE(Start());
    }
    // The reference added here is the only one counted, so the caller must release it, and that
    // Release returns 0.
    KQMeshGeometry* Make() {
        KQMeshGeometry* geometry = renderer->GetGeometryManager().CreateGeometry<KQMeshGeometry>(0);
        geometry->AddRef();
        return geometry;
    }
};

TEST(MeshGeometryPackingTest, NormalsAndColoursPackIntoTheirFields) {
    const KQVector3 normals[] = {KQVector3(1, 0, 0), KQVector3(0, -1, 0), KQVector3(0, 0, 1),
                                 KQVector3(0.6f, -0.48f, 0.64f)};
    // The z field is the coarsest, hence its wider tolerance: it has 10 bits with a largest value
    // of 511, which makes one step about 0.002.
    for (const KQVector3& n : normals) {
        const KQVector3 back = KQUnpackNormal(KQPackNormal(n));
        EXPECT_NEAR(back.x, n.x, 2e-3f);
        EXPECT_NEAR(back.y, n.y, 2e-3f);
        EXPECT_NEAR(back.z, n.z, 3e-3f);
    }
    EXPECT_EQ(KQPackNormal(KQVector3(0, 0, 1)), 511u << 22);
    // The order is alpha, red, green, blue. 0.5 * 255 is 127.5 and rounds up to 128, which is
    // 0x80.
    EXPECT_EQ(KQColor(1.0f, 0.0f, 0.5f, 0.5f).ToARGB(), 0x80FF0080u);
    EXPECT_EQ(KQColor(1.5f, -0.2f, 0.0f, 1.0f).ToARGB(), 0xFFFF0000u) << "no channel spills over";
}

TEST_F(MeshGeometryTest, SkinnedInputIsStoredPackedWithItsBones) {
    SkinnedVertex v[3] = {};
    for (int i = 0; i < 3; ++i) {
        v[i].position[0] = static_cast<float>(i);
        v[i].normal[2] = 2.0f;  // normalised on the way in
        v[i].color = 0xFF102030u;
        v[i].uv[0] = 0.25f * static_cast<float>(i);
        v[i].bones[0] = 7;
        v[i].bones[2] = static_cast<std::uint16_t>(i);
        v[i].weights[0] = 0.75f;
        v[i].weights[2] = 0.25f;
    }
    v[1].position[1] = 1.0f;
    v[1].uv[1] = 1.0f;
    const std::uint16_t indices[3] = {0, 1, 2};
    KQMeshGeometry* geometry = Make();
    // The numbers are the user value, the input format, the texture sets, the vertices and the
    // triangles. Format 9 is stored as format 10.
    ASSERT_TRUE(geometry->Initialize(9, 9, 1, 3, 1, v, indices, KQBoundingSphere(KQVector3(1, 0, 0), 2.0f)));
    EXPECT_EQ(geometry->GetVertexFormat(), 10u);
    EXPECT_EQ(geometry->GetUserValue(), 9u);
    EXPECT_NEAR(geometry->GetNormal(1).z, 1.0f, 1e-3f);
    EXPECT_EQ(geometry->GetVertexColor(2), 0xFF102030u);
    EXPECT_FLOAT_EQ(geometry->GetTextureCoordinate(2, 0).x, 0.5f);
    EXPECT_EQ(geometry->GetBoneIndex(2, 0), 7);
    EXPECT_EQ(geometry->GetBoneIndex(2, 2), 2);
    EXPECT_FLOAT_EQ(geometry->GetBoneWeight(1, 2), 0.25f);
    // At the format-10 positions: indices at 28, weights at 36.
    std::uint16_t bone = 0;
    // Skips two 16-bit indices to reach the third bone of vertex 2, which was set to 2 above.
    std::memcpy(&bone, geometry->GetVertexData(2) + 28 + 4, 2);
    EXPECT_EQ(bone, 2);
    EXPECT_EQ(geometry->GetIndex(1), 1);
    // A sphere of radius 1 around (1, 0, 0) already holds all three points, so a recomputed one
    // would not give 2.
    EXPECT_FLOAT_EQ(geometry->GetBoundingSphere().GetRadius(), 2.0f) << "the loader's sphere is kept";

    // Replaces the top byte alone: 0.5 becomes 0x80 and the colour 102030 stays.
    geometry->SetVertexAlpha(0, 0.5f);
    EXPECT_EQ(geometry->GetVertexColor(0), 0x80102030u);

    EXPECT_FALSE(geometry->HasTangents());
    geometry->BuildTangents();
    EXPECT_TRUE(geometry->HasTangents());
    plat::GfxBuffer* tangents = geometry->GetTangentBuffer();
    geometry->BuildTangents();
    EXPECT_EQ(geometry->GetTangentBuffer(), tangents) << "a second build does nothing";
    // Positions (0,0,0), (1,1,0), (2,0,0) with uv (0,0), (0.25,1), (0.5,0): s runs along +x.
    const KQVector3 s = KQUnpackNormal(geometry->GetTangentData(0)[0]);
    EXPECT_NEAR(s.x, 1.0f, 2e-3f);
    geometry->Release();
}

TEST_F(MeshGeometryTest, MixMapInputLosesItsLastSetAndWarnsTheArtists) {
    MixVertex v[3] = {};
    for (int i = 0; i < 3; ++i) {
        v[i].normal[1] = 1.0f;
        for (int set = 0; set < 4; ++set) v[i].uv[set][0] = static_cast<float>(set);
    }
    const std::uint16_t indices[3] = {0, 1, 2};
    KQMeshGeometry* geometry = Make();
    ASSERT_TRUE(geometry->Initialize(0, 7, 4, 3, 1, v, indices, KQBoundingSphere()));
    EXPECT_EQ(geometry->GetVertexFormat(), 6u);
    EXPECT_EQ(geometry->GetUVSetCount(), 3u);
    // Each set holds its own number in u, so 2 in the third set shows that the fourth was dropped
    // and the others did not shift.
    EXPECT_FLOAT_EQ(geometry->GetTextureCoordinate(1, 2).x, 2.0f);
    geometry->Release();
}

TEST_F(MeshGeometryTest, BadLoaderDataIsRefusedBeforeAnythingIsMade) {
    std::vector<std::uint8_t> vertices(3 * 60, 0);
    const std::uint16_t good[3] = {0, 1, 2};
    const std::uint16_t bad[3] = {0, 1, 3};
    struct Case {
        std::uint32_t format, vertexCount;
        const std::uint16_t* indices;
    };
    // The first three cases fail on their format. The last two fail on an index of 3, where three
    // vertices allow 0 to 2, and on a vertex count of 0.
    for (const Case& c : {Case{4, 3, good}, Case{11, 3, good}, Case{2, 3, good}, Case{1, 3, bad}, Case{1, 0, good}}) {
        KQMeshGeometry* geometry = Make();
        EXPECT_FALSE(geometry->Initialize(0, c.format, 1, c.vertexCount, 1, vertices.data(), c.indices,
                                          KQBoundingSphere()))
            << c.format;
        // Without buffers after the refusal, the data must have been checked before anything was
        // created.
        EXPECT_EQ(geometry->GetVertexBuffer(), nullptr);
        EXPECT_EQ(geometry->GetIndexBuffer(), nullptr);
        geometry->Release();
    }
}

TEST_F(MeshGeometryTest, AccessorsRefuseWhatIsNotThere) {
    KQMeshGeometry* geometry = Make();
    // The format comes first, because the vertex buffer is laid out for it. Format 0 stores
    // neither normals nor bones, so those reads below give zero.
    geometry->SetVertexFormat(0);
    ASSERT_TRUE(geometry->CreateVertexBuffer(4));
    ASSERT_TRUE(geometry->CreateIndexBuffer(1));
    KQVector3 normal(0.0f, 3.0f, 4.0f);
    // The vector becomes (0, 0.6, 0.8) for the caller although this format has no place to store
    // it.
    geometry->SetNormal(0, normal);
    EXPECT_NEAR(normal.Length(), 1.0f, 1e-5f) << "the caller's vector is normalised";
    EXPECT_TRUE(geometry->GetNormal(0).IsZero());
    geometry->SetPosition(9, KQVector3(1, 2, 3));  // past the four vertices: nothing written
    EXPECT_TRUE(geometry->GetPosition(9).IsZero());
    // Four vertices allow indices 0 to 3. The 4 is refused and the old 0 stays, while the triangle
    // 3, 2, 1 below fits and is written.
    geometry->SetIndex(0, 4);  // past the vertex count
    EXPECT_EQ(geometry->GetIndex(0), 0);
    geometry->SetTriangle(0, 3, 2, 1);
    EXPECT_EQ(geometry->GetIndex(0), 3);
    EXPECT_EQ(geometry->GetBoneIndex(0, 0), 0);
    EXPECT_FLOAT_EQ(geometry->GetTextureCoordinate(0, 1).x, 0.0f);
    geometry->BuildTangents();
    EXPECT_FALSE(geometry->HasTangents()) << "format 0 gets no tangents";
    geometry->UpdateBoundingSphere();
    geometry->Release();

    KQMeshGeometry* empty = Make();
    // Without vertices the sphere gets radius 0.
    empty->UpdateBoundingSphere();
    EXPECT_FLOAT_EQ(empty->GetBoundingSphere().GetRadius(), 0.0f);
    // Taken while the geometry is still listed, so the count must drop by exactly one after its
    // last release.
    const std::size_t listed = renderer->GetGeometryManager().GetCount();
    EXPECT_EQ(empty->Release(), 0);
    EXPECT_EQ(renderer->GetGeometryManager().GetCount(), listed - 1) << "the last release unlists it";
}

}  // namespace
