// The screen-space model: sizing and its memory rules, quad building blocks, the whole-model
// transforms, and its draw on the recording backend.
#include <gtest/gtest.h>

#include "frame/perf/TavPerfCounters.h"
#include "render/RecordingRendererFixture.h"
#include "render/model/KQScreenSpaceModel.h"
#include "support/AssertRecorder.h"

namespace {

// Builds one quad at depth 0.5. The counts come first because setting them makes fresh arrays,
// which the faces and positions then fill. Vertex 0 is the left top corner, 1 the right top, 2 the
// left bottom and 3 the right bottom; the tests below pick their vertices by this order.
KQScreenSpaceModel Quad(const KQScreenRectF& rect) {
    KQScreenSpaceModel model;
    model.SetVertexCount(4);
    model.SetFaceCount(2);
    model.BuildQuadFaces();
    model.SetQuadPositions(0, rect, 0.5f);
    return model;
}

TEST(ScreenSpaceModelTest, QuadFacesNameTheirCorners) {
    KQScreenSpaceModel model;
    model.SetVertexCount(8);
    model.SetFaceCount(4);
    model.BuildQuadFaces();
    // Each quad takes four vertices and two faces, so the second pair of faces is the first with 4
    // added. The two triangles of a quad share the edge between corners 0 and 3.
    const std::uint32_t expected[4][3] = {{2, 3, 0}, {3, 1, 0}, {6, 7, 4}, {7, 5, 4}};
    for (std::uint32_t f = 0; f < 4; ++f) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(model.GetFace(f).vertex[k], expected[f][k]) << f;
    }
    // Sizing also sets the active counts to the full arrays; a test that wants fewer has to lower
    // them afterwards.
    EXPECT_EQ(model.GetActiveVertexCount(), 8u);
    EXPECT_EQ(model.GetActiveFaceCount(), 4u);
    EXPECT_EQ(model.GetVertexIndex(5), 5);
}

TEST(ScreenSpaceModelTest, SizingKeepsOrRemakesTheArrays) {
    KQScreenSpaceModel model = Quad({0.1f, 0.1f, 0.2f, 0.2f});
    // Growing from 4 to 8 throws away the positions Quad just set, which is why vertex 1 is
    // expected at x = 0 further down.
    model.SetVertexCount(8);
    model.SetQuadPositions(4, {0.3f, 0.3f, 0.4f, 0.4f}, 0.0f);
    model.SetVertexColor(1, KQColor(1.0f, 0.0f, 0.0f, 1.0f));
    model.SetVertexTexCoord(1, 0.5f, 0.25f, 0);

    // Smaller: the vertices stay (colours go white), only the count changes.
    model.SetVertexCount(4);
    EXPECT_EQ(model.GetNumberOfVertices(), 4u);
    EXPECT_FLOAT_EQ(model.GetVertexPosition(1).x, 0.0f) << "made fresh when it grew to 8";
    model.SetVertexPosition(1, KQVector3(0.7f, 0.7f, 0.0f));
    model.SetVertexColor(1, KQColor(0.0f, 1.0f, 0.0f, 1.0f));
    model.SetVertexCount(2);
    EXPECT_FLOAT_EQ(model.GetVertexPosition(1).x, 0.7f);
    // Shrinking from 4 to 2 kept the position 0.7 but not the green set just before: the packed
    // colour is opaque white again.
    EXPECT_EQ(model.GetVertexPackedColor(1), 0xFFFFFFFFu);

    // The same count or more: fresh default vertices.
    model.SetVertexCount(2);
    // Asking for the count the model already has is not a no-op: it resets the vertices, so 0.7 is
    // gone.
    EXPECT_FLOAT_EQ(model.GetVertexPosition(1).x, 0.0f);
    EXPECT_EQ(model.GetVertexColor(1), KQColor(1.0f, 1.0f, 1.0f, 1.0f));

    // Faces: fewer keeps them, as many or more remakes them all.
    KQScreenSpaceModel faces;
    faces.SetVertexCount(8);
    faces.SetFaceCount(4);
    faces.BuildQuadFaces();
    faces.SetFaceCount(2);
    // Face 1 of a quad is 3, 1, 0, so a first reference of 3 means the face survived the cut from
    // four faces to two, and 0 means it was made anew.
    EXPECT_EQ(faces.GetFace(1).vertex[0], 3u);
    faces.SetFaceCount(2);
    EXPECT_EQ(faces.GetFace(1).vertex[0], 0u) << "rebuilt: set the references again";
}

TEST(ScreenSpaceModelTest, QuadColourAlphaAndTextureCoordinates) {
    KQScreenSpaceModel model = Quad({0.0f, 0.0f, 1.0f, 1.0f});
    model.SetQuadColor(0, KQColor(1.0f, 0.5f, 0.0f, 1.0f));
    model.SetQuadAlpha(0, 0.5f);
    // Packed as alpha, red, green, blue. Half alpha is 0.5 x 255 = 127.5, rounded to 0x80, and
    // half green likewise; red stays 0xFF, so setting the alpha left the colour alone.
    EXPECT_EQ(model.GetVertexPackedColor(3), 0x80FF8000u);
    EXPECT_FLOAT_EQ(model.GetVertexColor(3).a, 0.5f);
    model.SetQuadTexCoords(0, {0.25f, 0.5f, 0.75f, 1.0f});
    // Out-of-range quads and sets are refused, not written past the array.
    model.SetQuadColor(2, KQColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(model.GetVertexPackedColor(2), 0x80FF8000u);
    // The recorder has to exist before the call whose assertion it is to catch. Texture coordinate
    // sets are 0 and 1, so set 2 is the first one refused.
    tavrin::test::AssertRecorder asserts;
    model.SetVertexTexCoord(0, 1.0f, 1.0f, 2);
    EXPECT_TRUE(asserts.Fired("set <= 1"));
}

TEST(ScreenSpaceModelTest, WholeModelTransforms) {
    // One transform applied to a quad made from rect; x and y are where the named vertex must end
    // up.
    struct Case {
        const char* what;
        void (*apply)(KQScreenSpaceModel&);
        KQScreenRectF rect;
        std::uint32_t vertex;
        float x, y;
    };
    // Flips mirror about the middle of the extent: for 0.2..0.4 the centre is 0.3, so 0.2 goes to
    // 0.4. Scales take a factor and a fixed point: 0.5 + (0.1 - 0.5) x 0.5 = 0.3. The rotations
    // turn about the quad's centre, here (0.5, 0.5): vertex 1 lies 0.2 right of it and 0.1 above,
    // and clockwise that becomes 0.1 right and 0.2 below, each corrected for the 4:3 screen.
    const Case cases[] = {
        {"flip 0.2..0.4", [](KQScreenSpaceModel& m) { m.FlipHorizontal(); }, {0.2f, 0.1f, 0.4f, 0.3f}, 0, 0.4f, 0.1f},
        {"flip 0.2..0.4 right", [](KQScreenSpaceModel& m) { m.FlipHorizontal(); }, {0.2f, 0.1f, 0.4f, 0.3f}, 1, 0.2f, 0.1f},
        // Past x = 1 the starting minimum 1.0 takes part: centre (1.0 + 1.4) / 2.
        {"flip beyond 1", [](KQScreenSpaceModel& m) { m.FlipHorizontal(); }, {1.2f, 0.1f, 1.4f, 0.3f}, 0, 1.2f, 0.1f},
        {"flip vertical", [](KQScreenSpaceModel& m) { m.FlipVertical(); }, {0.2f, 0.1f, 0.4f, 0.3f}, 0, 0.2f, 0.3f},
        {"scale 0.1", [](KQScreenSpaceModel& m) { m.ScaleX(0.5f, 0.5f); }, {0.1f, 0.0f, 0.9f, 0.1f}, 0, 0.3f, 0.0f},
        {"scale 0.9", [](KQScreenSpaceModel& m) { m.ScaleX(0.5f, 0.5f); }, {0.1f, 0.0f, 0.9f, 0.1f}, 1, 0.7f, 0.0f},
        {"scale y", [](KQScreenSpaceModel& m) { m.ScaleY(2.0f, 0.0f); }, {0.1f, 0.1f, 0.2f, 0.2f}, 3, 0.2f, 0.4f},
        // A point 0.1 right of the centre goes 0.1 x 4/3 below it on a 640 x 480 screen.
        {"clockwise", [](KQScreenSpaceModel& m) { m.RotateClockwise(); }, {0.3f, 0.4f, 0.7f, 0.6f}, 1,
         0.5f + 0.1f * 0.75f, 0.5f + 0.2f * (4.0f / 3.0f)},
        {"counter-clockwise", [](KQScreenSpaceModel& m) { m.RotateCounterClockwise(); }, {0.3f, 0.4f, 0.7f, 0.6f}, 1,
         0.5f - 0.1f * 0.75f, 0.5f - 0.2f * (4.0f / 3.0f)},
    };
    for (const Case& c : cases) {
        // A new quad for each case, since the transforms change the vertices in place and would
        // add up.
        KQScreenSpaceModel model = Quad(c.rect);
        c.apply(model);
        EXPECT_NEAR(model.GetVertexPosition(c.vertex).x, c.x, 1e-5f) << c.what;
        EXPECT_NEAR(model.GetVertexPosition(c.vertex).y, c.y, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(model.GetVertexPosition(c.vertex).z, 0.5f) << c.what;
    }
}

TEST(ScreenSpaceModelTest, TransformsMoveOnlyActiveVertices) {
    KQScreenSpaceModel model = Quad({0.2f, 0.2f, 0.4f, 0.4f});
    // Vertices 2 and 3 drop out of the active range but stay in the array. Scaling by 0 about 0
    // pulls x to 0, so vertex 1 moves from 0.4 to 0 while vertex 3 keeps its 0.4.
    model.SetActiveVertexCount(2);
    model.ScaleX(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(model.GetVertexPosition(1).x, 0.0f);
    EXPECT_FLOAT_EQ(model.GetVertexPosition(3).x, 0.4f);
}

using ScreenSpaceModelDrawTest = tavrin::test::RecordingRendererTest;

// Picks the draws out of the recorded calls, in order. The device keeps recording until Forget, so
// a test that wants only its latest draws calls that first.
std::vector<plat::GfxCall> Draws(const plat::RecordingGfxDevice& device) {
    std::vector<plat::GfxCall> draws;
    for (const plat::GfxCall& call : device.GetCalls()) {
        if (call.op == plat::GfxOp::DrawPrimitiveUP) draws.push_back(call);
    }
    return draws;
}

TEST_F(ScreenSpaceModelDrawTest, ActiveFacesDrawAsOneTriangleList) {
    ASSERT_TRUE(Start());
    KQScreenSpaceModel model;
    model.SetVertexCount(8);
    model.SetFaceCount(4);
    model.BuildQuadFaces();
    model.SetActiveFaceCount(2);
    model.SetBlendState(KQBlendState{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha});
    model.Draw();
    std::vector<plat::GfxCall> draws = Draws(*device);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, plat::kPrimTriangleList);
    EXPECT_EQ(draws[0].b, 2u);
    // The stride in bytes: four floats for position and rhw are 16, the packed colour 4, and two
    // floats of texture coordinates 8.
    EXPECT_EQ(draws[0].d, 28u) << "position and rhw, packed colour, one coordinate pair";
    EXPECT_EQ(device->GetRenderState(plat::kRS_AlphaBlendEnable), 1u);
    EXPECT_EQ(device->GetRenderState(plat::kRS_ZEnable), 1u);

    // No active faces: nothing drawn, still counted. A face naming a vertex the array
    // no longer has is left out.
    device->Forget();
    // Read before the draw and compared by difference, because the counter already holds the model
    // drawn above.
    const std::int32_t models = TavPerfCounters::Get()->GetFrameDrawCount(kDraw_Models);
    model.SetActiveFaceCount(0);
    model.Draw();
    EXPECT_TRUE(Draws(*device).empty());
    EXPECT_EQ(TavPerfCounters::Get()->GetFrameDrawCount(kDraw_Models), models + 1);
    model.SetVertexCount(4);
    // The faces were not touched when the vertices shrank to 4, so faces 2 and 3 still name
    // vertices 4..7. Making all four active again tests that the draw itself filters them, leaving
    // two triangles.
    model.SetActiveFaceCount(4);
    model.Draw();
    draws = Draws(*device);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].b, 2u) << "the faces of vertices 4..7 are gone";
}

}  // namespace
