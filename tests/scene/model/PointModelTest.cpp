/*
 * Checks how a point model sets up its points, works out their colours, corners and texture cells,
 * and turns them into draw calls. The basics tests question the model directly; the fixture tests
 * draw through a camera and read the calls the test device recorded. Those tests call Forget just
 * before Draw, so that what they read back comes from that draw alone. The vertex count sizes the
 * point array, while the point count asks how many to draw.
 */
#include <gtest/gtest.h>

#include "render/KQSceneShaderSettings.h"
#include "render/shader/ShaderTestSupport.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQPointModel.h"

namespace {

class PointModelTest : public tavrin::test::ShaderTest {
protected:
    // The sprite draws since the last Forget.
    std::vector<plat::GfxCall> Draws() const {
        std::vector<plat::GfxCall> draws;
        for (const plat::GfxCall& call : device->GetCalls()) {
            if (call.op == plat::GfxOp::DrawPrimitiveUP) draws.push_back(call);
        }
        return draws;
    }
};

TEST(PointModelBasicsTest, VerticesAreMadeAnewWhenTheCountDoesNotShrink) {
    KQPointModel model;
    EXPECT_EQ(model.GetType(), kObjectType_PointModel);
    model.SetNumberOfVertices(4);
    model.GetPoints()[2].position = KQVector3(1.0f, 2.0f, 3.0f);
    model.SetNumberOfVertices(2);
    EXPECT_TRUE(model.GetPoints()[1].position.IsZero()) << "a smaller count keeps the array";
    model.SetNumberOfVertices(2);
    // Fresh points carry their own place in the array as index and start opaque white.
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(model.GetPoints()[i].index, i);
        EXPECT_EQ(model.GetPackedColor(i), 0xFFFFFFFFu);
    }
    // 2.0 is cut to FF, -1.0 to 00, and each 0.5 becomes 80. Red is the second byte from the top,
    // green the third.
    model.SetColor(0, KQColor(2.0f, -1.0f, 0.5f, 0.5f));
    EXPECT_EQ(model.GetPackedColor(0), 0x80FF0080u) << "each channel is held to a byte";
    // A quarter turn in radians takes (x, y) to (-y, x), so (-1, -1) becomes (1, -1). A turn the
    // other way would give (-1, 1).
    model.SetRotation(1, 3.14159265f / 2.0f);
    const KQVector2 corner = KQPointModel::RotateCorner(model.GetPoints()[1], -1.0f, -1.0f);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, -1.0f, 1e-6f);
}

TEST(PointModelBasicsTest, AGridTextureShowsEachPointsFrameCell) {
    KQPointModel model;
    model.SetNumberOfVertices(1);
    // This reference points into the model's array, so the vertex count must not be set again
    // while it is in use.
    KQPointVertex& point = model.GetPoints()[0];
    struct Case {
        bool grid;
        std::int32_t frames;
        float frame, u, v;  // the far corner (1, 1)
    };
    // The grid is the smallest square that holds the frames, and the far corner is ((column + 1) /
    // side, (row + 1) / side). Frame 6 of 16 has side 4, row 1, column 2, which gives (0.75, 0.5).
    const Case cases[] = {
        {false, 16, 5.0f, 1.0f, 1.0f},    // no grid: the whole texture
        {true, 0, 5.0f, 1.0f, 1.0f},      // no frames: no grid
        {true, 16, 0.0f, 0.25f, 0.25f},   // 4 x 4, the top left cell
        {true, 16, 6.0f, 0.75f, 0.5f},    // row 1, column 2
        {true, 16, 40.0f, 1.0f, 1.0f},    // past the grid: the last cell
        {true, 16, -3.0f, 0.25f, 0.25f},  // below it: the first
        {true, 5, 4.0f, 2.0f / 3.0f, 2.0f / 3.0f},  // five frames in 3 x 3: row 1, column 1
    };
    for (const Case& c : cases) {
        model.SetGridTexture(c.grid, c.frames);
        point.frame = c.frame;
        const KQVector2 far = model.GridTexCoord(point, 1.0f, 1.0f);
        EXPECT_NEAR(far.x, c.u, 1e-6f) << c.frames << " " << c.frame;
        EXPECT_NEAR(far.y, c.v, 1e-6f) << c.frames << " " << c.frame;
    }
}

TEST_F(PointModelTest, DrawsNoMorePointsThanItHolds) {
    KQCamera camera;
    camera.LookAt(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(10.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
    camera.UpdateMatrices();
    KQPointModel model;
    model.SetNumberOfVertices(2);
    model.SetAllSizes(0.5f);
    model.GetPoints()[0].position = KQVector3(10.0f, 0.0f, 0.0f);
    model.GetPoints()[1].position = KQVector3(10.0f, 4.0f, 0.0f);
    // Asks for more points than the array has; the draw must stop at the two that exist.
    model.SetNumberOfPoints(7);
    device->Forget();
    model.Draw(&camera);
    const std::vector<plat::GfxCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, plat::kPrimTriangleList);
    EXPECT_EQ(draws[0].b, 4u) << "two triangles for each of the two points";
    EXPECT_EQ(device->GetRenderState(plat::kRS_FogEnable), gFogEnable ? 1u : 0u) << "fog comes back after the draw";

    // With no points there must be no draw call at all, not one with zero triangles.
    model.SetNumberOfPoints(0);
    device->Forget();
    model.Draw(&camera);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(PointModelTest, AdditiveSpritesFogTowardsBlackOnlyForTheDraw) {
    KQCamera camera;
    camera.UpdateMatrices();
    KQPointModel model;
    model.SetNumberOfVertices(1);
    model.SetNumberOfPoints(1);
    // One plus one adds the sprite to what is behind it. Coloured fog would then brighten the
    // picture with every sprite, while black fog adds nothing.
    model.SetBlendState(KQBlendState{kBlend_On, kBlendFactor_One, kBlendFactor_One});
    const KQColor fog = gFogColor;
    // A fog colour that is not black, so a black value among the recorded calls can only come from
    // the draw. The global colour is saved first and put back at the end for later tests.
    SetFogColor(KQColor(0.5f, 0.6f, 0.7f, 1.0f));
    bool sawBlack = false;
    device->Forget();
    model.Draw(&camera);
    for (const plat::GfxCall& call : device->GetCalls()) {
        // The mask drops the top byte, so only the colour channels have to be zero.
        if (call.op == plat::GfxOp::SetRenderState && call.a == plat::kRS_FogColor && (call.b & 0xFFFFFFu) == 0) {
            sawBlack = true;
        }
    }
    EXPECT_TRUE(sawBlack);
    EXPECT_FLOAT_EQ(gFogColor.g, 0.6f);
    SetFogColor(fog);
}

}  // namespace
