// Debug shapes: the mesh generators, and the debug-draw state object on the recording
// backend (states restored, the depth comparison left less-or-equal, skipped shapes).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/RecordingRendererFixture.h"
#include "render/debug/KQDebugDraw.h"
#include "support/TestDrives.h"

namespace {

// Checks counts, extents, index range and closure for each generator. The order matters: the index
// check has to pass before the indices are used to address the edge table.
TEST(DebugMeshTest, GeneratorsMakeClosedMeshesOfTheirSize) {
    struct Case {
        const char* what;
        KQDebugMesh mesh;
        std::size_t vertices;
        std::uint32_t triangles;
        float extentX, extentZ;
    };
    // The counts follow from the arguments. The box has 6 faces with 4 corners each; the sphere
    // has 2 poles and 9 rings of 10; the cylinder has 3 rings of 10 and 2 cap centres, with 40
    // side and 20 cap triangles. The cone keeps a full ring of 10 at its zero radius, so its
    // counts equal the cylinder's. Extents are half sizes, and the cylinder's length runs along z.
    const Case cases[] = {
        {"box", KQMakeBoxMesh(2.0f, 4.0f, 6.0f), 24, 12, 1.0f, 3.0f},
        {"sphere", KQMakeSphereMesh(1.0f, 10, 10), 2 + 9 * 10, 10 + 10 + 8 * 20, 1.0f, 1.0f},
        {"cylinder", KQMakeCylinderMesh(1.0f, 1.0f, 1.0f, 10, 2), 3 * 10 + 2, 2 * 2 * 10 + 2 * 10, 1.0f, 0.5f},
        {"cone", KQMakeCylinderMesh(0.5f, 0.0f, 2.0f, 10, 2), 3 * 10 + 2, 2 * 2 * 10 + 2 * 10, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mesh.vertices.size(), c.vertices) << c.what;
        EXPECT_EQ(c.mesh.GetTriangleCount(), c.triangles) << c.what;
        float maxX = 0.0f, maxZ = 0.0f;
        for (const KQVector3& v : c.mesh.vertices) {
            maxX = std::fmax(maxX, std::fabs(v.x));
            maxZ = std::fmax(maxZ, std::fabs(v.z));
        }
        EXPECT_NEAR(maxX, c.extentX, 1e-5f) << c.what;
        EXPECT_NEAR(maxZ, c.extentZ, 1e-5f) << c.what;
        // Fatal, because an index past the vertices would address the edge table below outside its
        // bounds.
        for (std::uint16_t index : c.mesh.indices) ASSERT_LT(index, c.mesh.vertices.size()) << c.what;
        // Closed: every edge is shared by exactly two triangles, in opposite directions.
        std::vector<int> edges(c.mesh.vertices.size() * c.mesh.vertices.size(), 0);
        // Counts directed edges in an n x n table, with the start vertex as row and the end vertex
        // as column. Triangle 0, 1, 2 adds 0-1, 1-2 and 2-0, and a neighbour with the same winding
        // has to walk the shared edge as 1-0.
        for (std::size_t t = 0; t < c.mesh.indices.size(); t += 3) {
            for (int k = 0; k < 3; ++k) {
                const std::size_t a = c.mesh.indices[t + k], b = c.mesh.indices[t + (k + 1) % 3];
                ++edges[a * c.mesh.vertices.size() + b];
            }
        }
        // With 24 separate corners, two box faces that meet use different vertex numbers along the
        // seam, so their edges would never pair up.
        if (std::string(c.what) != "box") {  // the box's faces keep their own corners
            for (std::size_t a = 0; a < c.mesh.vertices.size(); ++a) {
                for (std::size_t b = 0; b < c.mesh.vertices.size(); ++b) {
                    ASSERT_EQ(edges[a * c.mesh.vertices.size() + b], edges[b * c.mesh.vertices.size() + a]) << c.what << " " << a << " " << b;
                }
            }
        }
    }
}

struct DebugDrawTest : tavrin::test::RecordingRendererTest {
    // Copies the recorded DrawPrimitiveUP calls in the order they were made, so an entry's
    // position matches the shape drawn at that point. State changes and other calls are left out.
    std::vector<plat::GfxCall> Draws() const {
        std::vector<plat::GfxCall> draws;
        for (const plat::GfxCall& call : device->GetCalls()) {
            if (call.op == plat::GfxOp::DrawPrimitiveUP) draws.push_back(call);
        }
        return draws;
    }
    // Looking down -z from (0, 0, 10) in a right-handed row-vector projection.
    static KQDebugCamera Camera() {
        KQDebugCamera camera;
        camera.view.SetTranslation(0.0f, 0.0f, -10.0f);
        // With the entry below, this makes the view depth of a point 10 - z: the origin lies 10
        // units ahead, and a point at z = 20 ends up at -10, behind the camera.
        camera.view(2, 2) = -1.0f;
        camera.view(3, 2) = 10.0f;
        // The fourth column copies the view depth into w, and z becomes depth - 0.1. After the
        // division, depth 0.1 maps to 0 and depth 10 to 0.99, approaching 1 with distance.
        camera.projection = KQMatrix(1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, -0.1f, 0);
        return camera;
    }
};

TEST_F(DebugDrawTest, ShapesDrawAndEveryStateGoesBackButTheDepthComparison) {
    ASSERT_TRUE(Start());
    const plat::GfxRenderStates* none = nullptr;
    (void)none;
    // The snapshot has to be taken after Start() and before the draw object exists, otherwise it
    // would already contain the states that object sets.
    std::vector<std::uint32_t> before(plat::kGfxRenderStateCount);
    for (std::uint32_t s = 0; s < plat::kGfxRenderStateCount; ++s) before[s] = device->GetRenderState(s);
    std::uint32_t stage0 = device->GetTextureStageState(0, plat::kTSS_ColorOp);
    const KQTransform identity;
    {
        // The block ends this object's life before the comparisons below; the states go back when
        // it is destroyed, not after each shape.
        KQDebugDraw draw(Camera());
        draw.DrawBox(KQVector3(1.0f, 1.0f, 1.0f), KQVector3(1.0f, 1.0f, 1.0f), 0xFFFF0000u, identity);  // flat, still drawn
        draw.DrawSphere(KQVector3(0.0f, 0.0f, 0.0f), 1.0f, 0xFF00FF00u, identity);
        draw.DrawLine(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), 0xFFFFFFFFu, identity);
        const KQVector3 points[3] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
        // Seven indices make 7 / 3 = 2 whole triangles with one index left over.
        const std::uint32_t indices[7] = {0, 1, 2, 2, 1, 0, 1};
        draw.DrawTriangles(3, points, 7, indices, 0xFFFFFFFFu, identity);
        // Only the second triangle names vertex 9, which three points do not have; the first must
        // still be drawn.
        const std::uint16_t shortIndices[6] = {0, 1, 2, 0, 1, 9};
        draw.DrawIndexed(3, points, 6, shortIndices, 0xFFFFFFFFu, identity);
        // Read while the object is alive, so these are the states the shapes are drawn with.
        EXPECT_EQ(device->GetRenderState(plat::kRS_ZEnable), 1u);
        EXPECT_EQ(device->GetRenderState(plat::kRS_Lighting), 0u);
    }
    const std::vector<plat::GfxCall> draws = Draws();
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].b, 12u) << "the box's triangles";
    EXPECT_EQ(draws[1].b, 180u) << "the sphere's triangles";
    EXPECT_EQ(draws[2].a, plat::kPrimLineList);
    EXPECT_EQ(draws[3].b, 2u) << "7 indices: two triangles, the last index ignored";
    EXPECT_EQ(draws[4].b, 1u) << "the triangle with an index past the vertices is left out";
    for (std::uint32_t s = 0; s < plat::kGfxRenderStateCount; ++s) {
        // The depth comparison is the one render state that is not put back, so it gets its own
        // expectation after the loop.
        if (s == plat::kRS_ZFunc) continue;
        EXPECT_EQ(device->GetRenderState(s), before[s]) << "render state " << s;
    }
    EXPECT_EQ(device->GetRenderState(plat::kRS_ZFunc), 0x203u);
    EXPECT_EQ(device->GetTextureStageState(0, plat::kTSS_ColorOp), stage0);
}

TEST_F(DebugDrawTest, ASecondInstanceWarnsAndStillDraws) {
    ASSERT_TRUE(Start());
    // The capture has to exist before the second object is made, because the warning is logged
    // during construction.
    tavrin::test::ChannelCapture log(0);
    KQDebugDraw first(Camera());
    {
        KQDebugDraw second(Camera());
        EXPECT_NE(log.Text().find("!!! Created more than one instance of the debug draw class !!!"), std::string::npos);
        second.DrawLine(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), 0xFFFFFFFFu, KQTransform());
        EXPECT_EQ(Draws().size(), 1u);
    }
    // The first object is still alive here, yet the end of the second already makes Exists()
    // false. It does not count instances, so false does not mean that none is left.
    EXPECT_FALSE(KQDebugDraw::Exists());
}

TEST_F(DebugDrawTest, ShapesWithoutTheirMeshOrBehindTheCameraAreSkipped) {
    ASSERT_TRUE(Start());
    // The sphere and cylinder meshes are shared by all draw objects. Releasing them leaves those
    // two shapes nothing to draw, and the calls must then do nothing instead of failing.
    KQDebugDraw::ReleaseMeshes();
    {
        KQDebugDraw draw(Camera());
        draw.DrawSphere(KQVector3(0.0f, 0.0f, 0.0f), 1.0f, 0xFFFFFFFFu, KQTransform());
        draw.DrawCylinder(KQVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f, 0xFFFFFFFFu, KQTransform());
        // A line needs no mesh, so only its place can rule it out: z = 20 gives a view depth of 10
        // - 20 = -10 at both ends.
        draw.DrawLine(KQVector3(0.0f, 0.0f, 20.0f), KQVector3(1.0f, 0.0f, 20.0f), 0xFFFFFFFFu, KQTransform());
    }
    EXPECT_TRUE(Draws().empty());
    // Puts the shared meshes back after the release above. The draw list was still empty at this
    // point, so the single call counted below is the cone's.
    KQDebugDraw::CreateMeshes();
    renderer->DebugDrawCone(Camera(), KQVector3(0.0f, 0.0f, 0.0f), 0.0f, 1.0f, 2.0f, 0xFFFFFFFFu, KQTransform());
    EXPECT_EQ(Draws().size(), 1u) << "the cone's own mesh";
}

TEST_F(DebugDrawTest, ScreenQuadsBlendTheirTextureAndRestore) {
    ASSERT_TRUE(Start());
    const std::uint32_t blend = device->GetRenderState(plat::kRS_AlphaBlendEnable);
    // This one renderer call does its own state setup and clean-up, so the blend state can be
    // compared straight afterwards without ending a scope. The colour's top byte, 0x80, is about
    // half alpha.
    renderer->DrawScreenQuadAlpha(Camera(), renderer->GetDefaultSurface().Get(), 10.0f, 20.0f, 64.0f, 32.0f,
                                  0x80FFFFFFu);
    const std::vector<plat::GfxCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, plat::kPrimQuadList);
    EXPECT_EQ(device->GetRenderState(plat::kRS_AlphaBlendEnable), blend);
}

}  // namespace
