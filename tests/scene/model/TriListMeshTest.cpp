/*
 * Draws a small quad through the fixture's renderer and reads the device's recorded calls to check
 * which vertex streams a triangle-list mesh sends for each light format. MakeQuad supplies the
 * geometry; a test then sets geometry and light format, creates the light buffers that format
 * uses, and draws. Forget clears the call record and StreamCounts reads what came after it, so
 * Forget has to stand directly before the draw under test. Other cases cover the defaults, the
 * white-colour query, copying, and drawing through a camera's accumulator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/KQRenderer.h"
#include "render/resources/KQGeometryManager.h"
#include "render/shader/ShaderTestSupport.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQTriListMesh.h"

namespace {

class TriListMeshTest : public tavrin::test::ShaderTest {
protected:
    // A lit quad of format 2 with tangents.
    KQComPtr<KQMeshGeometry> MakeQuad() {
        KQComPtr<KQMeshGeometry> geometry(renderer->GetGeometryManager().CreateGeometry<KQMeshGeometry>(0));
        // The input layout handed to Initialize. Every member is four bytes wide, so there is no
        // padding and a vertex takes 36 bytes.
        struct Vertex {
            float x, y, z, nx, ny, nz;
            std::uint32_t colour;
            float u, v;
        };
        const Vertex vertices[4] = {{0, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {1, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                    {1, 1, 0, 0, 0, 1, 0xFFFFFFFFu, 1, 1}, {0, 1, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 1}};
        const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        // The corners lie about 0.71 from the centre, so radius 1 encloses them. EXPECT is used
        // because gtest's ASSERT macros return void and cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(geometry->Initialize(0, 1, 1, 4, 2, vertices, indices, KQBoundingSphere(KQVector3(0.5f, 0.5f, 0), 1)));
        geometry->BuildTangents();
        return geometry;
    }
    // The stream count of each mesh draw since the last Forget.
    std::vector<std::uint32_t> StreamCounts() const {
        std::vector<std::uint32_t> counts;
        for (const plat::GfxCall& call : device->GetCalls()) {
            // Other device calls are passed over, so an empty result means that no mesh draw was
            // issued.
            if (call.op == plat::GfxOp::DrawStreamsUP) counts.push_back(call.d);
        }
        return counts;
    }
};

TEST(TriListMeshDefaultsTest, ANewMeshHasTheFileDefaults) {
    KQTriListMesh mesh;
    EXPECT_EQ(mesh.GetShaderType(), 30);
    EXPECT_EQ(mesh.GetLightFormat(), 4u);
    EXPECT_EQ(mesh.GetType(), kObjectType_TriListMesh);
    EXPECT_EQ(mesh.GetLightMapWidth(), 256);
    EXPECT_EQ(mesh.GetLightMapHeight(), 256);
    EXPECT_TRUE(mesh.GetLightFlagB());
    EXPECT_FALSE(mesh.GetLightFlagA());
    // Only the count is set, not a buffer. The capacity reads 4 for a count of 3, so the two must
    // not be taken for the same number.
    ASSERT_TRUE(mesh.SetLightMapCoordinateCount(3));
    EXPECT_EQ(mesh.GetLightMapCoordinateCapacity(), 4u);
    EXPECT_FLOAT_EQ(mesh.GetLightUV(0).x, 0.0f) << "no buffer: nothing read";
}

TEST_F(TriListMeshTest, EachLightFormatBindsItsStreams) {
    KQComPtr<KQMeshGeometry> quad = MakeQuad();
    ASSERT_TRUE(quad->HasTangents());
    struct Case {
        std::uint32_t lightFormat;
        bool uv, colours, useTangents, useLighting;
        std::uint32_t streams;
    };
    // The vertices always take one stream. In format 1 lighting adds the coordinates and
    // useTangents adds the tangents: 1 + 1 + 1 = 3, and switching either off leaves 2. Format 4
    // leaves the tangents out even when they are asked for.
    const Case cases[] = {
        {1, true, false, true, true, 3},    // vertices, light-map coordinates, tangents
        {1, true, false, false, true, 2},
        {1, true, false, true, false, 2},   // vertices, tangents
        {3, false, true, false, true, 2},   // vertices, colours
        {2, false, false, true, true, 2},   // vertices, tangents
        {4, false, false, true, true, 1},   // only the vertices
        {7, false, false, true, true, 0},   // refused
    };
    for (const Case& c : cases) {
        // A fresh mesh for each row keeps the light buffers of one format from adding a stream to
        // the next; the quad itself is shared.
        KQTriListMesh mesh;
        mesh.SetGeometry(quad);
        mesh.SetLightFormat(c.lightFormat);
        if (c.uv) {
            ASSERT_TRUE(mesh.CreateLightUVData(4));
        }
        if (c.colours) {
            ASSERT_TRUE(mesh.CreateLightVCData(4));
        }
        // Drops whatever the setup recorded, so that only this draw is counted.
        device->Forget();
        mesh.Draw(c.useTangents, c.useLighting);
        const std::vector<std::uint32_t> streams = StreamCounts();
        if (c.streams == 0) {
            EXPECT_TRUE(streams.empty()) << c.lightFormat;
        } else {
            // Fatal on purpose, since the next line indexes the vector.
            ASSERT_EQ(streams.size(), 1u) << c.lightFormat;
            EXPECT_EQ(streams[0], c.streams) << c.lightFormat << " " << c.useTangents << " " << c.useLighting;
        }
    }
}

// The quad starts with white vertices and unit normals, so each row alters at most one vertex or
// the light format, and a changed answer has a single cause.
TEST_F(TriListMeshTest, LightingColoursAreWhiteOnlyWhenEveryVertexAddsWhiteWithANormal) {
    struct Case {
        const char* what;
        std::uint32_t lightFormat;
        std::uint32_t vertex, colour;  // the colour of one vertex, ARGB
        bool zeroNormal;
        bool white;
    } cases[] = {
        {"white vertices", 2, 0, 0xFFFFFFFFu, false, true},
        {"a light map keeps the vertex colours", 1, 0, 0xFFFFFFFFu, false, true},
        {"alpha is not lit", 2, 3, 0x00FFFFFFu, false, true},
        {"one vertex short of white", 2, 3, 0xFFFFFFFEu, false, false},
        {"baked colours in their place", 3, 0, 0xFFFFFFFFu, false, false},
        {"a vertex without a normal", 2, 1, 0xFFFFFFFFu, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each row because the edits below go straight into the geometry's vertices
        // and would carry over.
        KQComPtr<KQMeshGeometry> quad = MakeQuad();
        quad->SetVertexColorRaw(c.vertex, c.colour);
        if (c.zeroNormal) std::memset(quad->GetVertexData(c.vertex) + 12, 0, 4);
        KQTriListMesh mesh;
        mesh.SetGeometry(quad);
        mesh.SetLightFormat(c.lightFormat);
        EXPECT_EQ(mesh.HasWhiteLightingColours(), c.white);
    }
    EXPECT_FALSE(KQTriListMesh().HasWhiteLightingColours()) << "no geometry";
}

TEST_F(TriListMeshTest, ACopyGetsItsOwnColourBufferWithEqualContents) {
    KQComPtr<KQMeshGeometry> quad = MakeQuad();
    KQTriListMesh mesh;
    mesh.SetGeometry(quad);
    mesh.SetLightFormat(3);
    mesh.SetLightMapName(KQString("lm_01"));
    ASSERT_TRUE(mesh.CreateLightVCData(4));
    // Each vertex gets a different value, so entries copied to the wrong place would show.
    for (std::uint32_t i = 0; i < 4; ++i) mesh.SetLightVC(i, 0xFF000000u + i);
    mesh.SetLightVC(4, 0x12345678u);  // past the four vertices: refused
    KQTriListMesh copy;
    // Set before the assignment: if the stage were copied, the source's value would replace 0.5.
    copy.GetLightingStageRecord().SetUVOffset(0.5f, 0.5f);
    copy = mesh;
    EXPECT_EQ(copy.GetLightMapName(), KQString("lm_01"));
    // The geometry is shared by pointer, unlike the colour buffer.
    EXPECT_EQ(copy.GetGeometry(), quad.Get());
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(copy.GetLightVC(i), 0xFF000000u + i);
    copy.SetLightVC(0, 1u);
    EXPECT_EQ(mesh.GetLightVC(0), 0xFF000000u) << "the copy's buffer is its own";
    EXPECT_FLOAT_EQ(copy.GetLightingStageRecord().GetUVOffset().x, 0.5f) << "the lighting stage is not copied";
}

TEST_F(TriListMeshTest, ABlendedMeshDeferredByTheCameraDrawsAtTheEnd) {
    KQComPtr<KQMeshGeometry> quad = MakeQuad();
    KQTriListMesh mesh;
    mesh.SetGeometry(quad);
    mesh.SetShaderType(0);
    KQCamera camera;
    KQAccumulator accumulator;
    camera.SetAccumulator(&accumulator);
    camera.UpdateMatrices();
    camera.BeginAccumulating();
    ASSERT_TRUE(camera.Accumulate(&mesh, KQMatrix(), KQTransform(), KQBoundingSphere(KQVector3(5, 0, 0), 1), 0, nullptr));
    // Forgetting after Accumulate means that a draw found below can only come from
    // EndAccumulating.
    device->Forget();
    camera.EndAccumulating();
    EXPECT_FALSE(StreamCounts().empty());
    EXPECT_EQ(accumulator.Size(), 0u);
}

}  // namespace
