// The shadow-map spot light on the recording backend: its camera, one render per frame,
// the depth pass's target and states, the off-screen budget, and the per-frame targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/console/ConsoleTestSupport.h"
#include "render/post/PostTestSupport.h"
#include "scene/light/ShadowMapTestSupport.h"
#include "support/TestDrives.h"

namespace {

using plat::GfxOp;
using tavrin::test::MakeShadowMapLight;

// The only addition is the suite name; the recording device, the noting model and the room all
// come from the support fixture.
class ShadowMapLight : public tavrin::test::ShadowMapLightTest {};

// Four directions probe where the camera swaps its up hint from z to x. "Nearly down" has a
// normalized z of about -0.994 and takes x, while "steep but not down" has about -0.976 and keeps
// z, so the switch lies between those two.
TEST_F(ShadowMapLight, TheCameraFollowsTheLight) {
    struct Case {
        const char* what;
        KQVector3 direction;
        // Not handed to the light: it is the axis the light is expected to have picked itself,
        // checked through the right vector.
        KQVector3 upHint;
    };
    // The camera's right axis is square to the up hint it was built with.
    for (const Case& c : {Case{"level", KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f)},
                          Case{"straight down", KQVector3(0.0f, 0.0f, -1.0f), KQVector3(1.0f, 0.0f, 0.0f)},
                          Case{"nearly down", KQVector3(0.1f, 0.05f, -1.0f), KQVector3(1.0f, 0.0f, 0.0f)},
                          Case{"steep but not down", KQVector3(0.2f, 0.1f, -1.0f), KQVector3(0.0f, 0.0f, 1.0f)}}) {
        auto light = MakeShadowMapLight(KQVector3(1.0f, 2.0f, 3.0f), c.direction, 128, 64, 30.0f, 12.0f, 0.5f);
        const KQCamera& camera = light->GetCamera();
        EXPECT_EQ(camera.GetPosition(), KQVector3(1.0f, 2.0f, 3.0f)) << c.what;
        EXPECT_NEAR(camera.GetForward().Dot(c.direction.Normalized()), 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(camera.GetRight().Length(), 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(camera.GetRight().Dot(c.upHint), 0.0f, 1e-5f) << c.what;
        // The cone angle of 30 degrees is measured from the axis to the edge, so the field of view
        // is twice that, 60 degrees or about 1.047 radians.
        EXPECT_NEAR(camera.GetFieldOfView(), 60.0f * 3.14159265f / 180.0f, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f) << c.what;
        EXPECT_FLOAT_EQ(camera.GetNearPlane(), 0.5f) << c.what;
        EXPECT_FLOAT_EQ(camera.GetFarPlane(), 12.0f) << c.what;
        const KQViewportRect& v = camera.GetViewport();
        // The viewport leaves a border of one texel on each side of the map: 128 - 2 = 126 wide
        // and 64 - 2 = 62 high.
        EXPECT_EQ((std::array<std::int32_t, 4>{v.x, v.y, v.width, v.height}), (std::array<std::int32_t, 4>{1, 1, 126, 62}));
        EXPECT_EQ(light->GetLastFrame(), -1);
        // The largest finite float.
        EXPECT_EQ(light->GetSortKey(), 3.4028235e38f);
        EXPECT_FALSE(light->IsRenderedThisFrame());
    }

    // Moving the light rebuilds the camera; the texture matrix follows.
    auto light = MakeShadowMapLight(KQVector3(0.0f, 0.0f, 5.0f), KQVector3(0.0f, 1.0f, 0.0f));
    light->SetPosition(KQVector3(4.0f, 0.0f, 5.0f));
    light->UpdateCamera();
    EXPECT_EQ(light->GetCamera().GetPosition(), KQVector3(4.0f, 0.0f, 5.0f));
    // The point on the axis maps to the middle of the spot texture.
    const KQVector4 middle = KQVector4(4.0f, 5.0f, 5.0f, 1.0f) * light->GetTextureMatrix();
    // The light is now at (4, 0, 5) looking along +y, so the point (4, 5, 5) lies five units down
    // its axis. The texture matrix is projective, so x and y mean nothing before the division by
    // w.
    EXPECT_NEAR(middle.x / middle.w, 0.5f, 1e-5f);
    EXPECT_NEAR(middle.y / middle.w, 0.5f, 1e-5f);
}

// RenderShadowMap takes an offset into the locked block and returns the next free one, which is
// how several maps share a block within a frame.
TEST_F(ShadowMapLight, TheMapRendersOncePerFrameIntoAPooledDepthTarget) {
    auto light = MakeShadowMapLight(KQVector3(0.0f, 0.0f, 5.0f), KQVector3(0.0f, 0.0f, -1.0f), 128, 128);
    KQCamera sceneCamera;
    // Noted before the render, so the later check asks for the value found on entry and not for a
    // fixed default.
    const std::uint32_t colorWrite = device->GetRenderState(plat::kRS_ColorWriteEnable);
    {
        KQOffscreenMemoryLock lock;
        ASSERT_GT(lock.GetSize(), 0u);
        // Two bytes per texel: 100 + 128 * 128 * 2 = 32868.
        EXPECT_EQ(light->RenderShadowMap(&sceneCamera, &room, lock, 100), 100u + 128u * 128u * 2u);
        // A second call in the same frame hands the offset back unchanged and uses up no memory;
        // the single draw noted below confirms that nothing was drawn for it.
        EXPECT_EQ(light->RenderShadowMap(&sceneCamera, &room, lock, 40000), 40000u) << "already rendered this frame";
    }
    EXPECT_TRUE(light->IsRenderedThisFrame());
    ASSERT_EQ(model.draws.size(), 1u);
    const auto& draw = model.draws[0];
    EXPECT_EQ(draw.camera, &light->GetCamera());
    EXPECT_EQ(draw.mode, KQCoreShader::kShadowCaster);
    EXPECT_EQ(draw.target, light->GetShadowMap());
    EXPECT_TRUE(plat::RecordingGfxDevice::IsDepthTarget(draw.target));
    EXPECT_EQ(draw.colorWrite, 0u);
    EXPECT_EQ(draw.solidOffset, 1u);
    // Render states are 32-bit integers, so the float offsets are compared through Bits.
    EXPECT_EQ(draw.zOffset, tavrin::test::Bits(2.0f));
    EXPECT_EQ(draw.slopeScale, tavrin::test::Bits(2.5f));
    EXPECT_EQ(draw.cull, plat::kCullCCW);
    // Afterwards: the back buffer again, the states as they were, normal shading.
    EXPECT_EQ(device->GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(device->GetRenderState(plat::kRS_ColorWriteEnable), colorWrite);
    EXPECT_EQ(device->GetRenderState(plat::kRS_SolidOffsetEnable), 0u);
    EXPECT_EQ(KQCoreShader::GetShaderRenderMode(), KQCoreShader::kNormal);
    const std::array<float, 16> bias = {64.0f, 0.0f, 0.0f, 0.0f, 0.0f, -64.0f, 0.0f, 0.0f,
                                        0.0f,  0.0f, 65535.0f, 0.0f, 64.5f, 64.5f, 0.0f, 1.0f};
    // Entry i is row i / 4, column i % 4, with the translation in the last row. Clip x from -1 to
    // 1 maps to 64x + 64.5, or 0.5 to 128.5 texels, half a texel being added; y is flipped. Depth
    // is scaled by 65535, the largest 16-bit value.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(light->GetBiasMatrix()(i / 4, i % 4), bias[static_cast<std::size_t>(i)]) << i;

    // The next frame renders again into the same pooled target.
    plat::GfxTexture* first = light->GetShadowMap();
    NextFrame();
    EXPECT_FALSE(light->IsRenderedThisFrame());
    {
        KQOffscreenMemoryLock lock;
        EXPECT_EQ(light->RenderShadowMap(&sceneCamera, &room, lock, 0), 128u * 128u * 2u);
    }
    EXPECT_EQ(light->GetShadowMap(), first);
    // Counted over both frames, so the second one found the target of the first in the pool.
    EXPECT_EQ(device->CountCalls(GfxOp::CreateDepthTarget), 1u);
    EXPECT_EQ(model.draws.size(), 2u);
}

TEST_F(ShadowMapLight, TheConsoleOverridesSizeNearAndCulling) {
    KQConsole& console = tavrin::test::ReadyConsole();
    auto light = MakeShadowMapLight(KQVector3(0.0f, 0.0f, 5.0f), KQVector3(0.0f, 0.0f, -1.0f), 64, 32);
    // The settings are changed after the light was made, so they have to be read when the maps are
    // rendered. One size replaces both sides: the 64 x 32 light becomes 256 x 256.
    console.Execute(false, "shadowMapSize = 256");
    console.Execute(false, "shadowMapNear = 2");
    console.Execute(false, "shadowMapCullFront on");
    KQCamera sceneCamera;
    KQLightShadowMapXbox* lights[] = {light.get()};
    KQLightShadowMapXbox::RenderShadowMaps(lights, 1, &sceneCamera, &room);
    EXPECT_EQ(light->GetMapWidth(), 256);
    EXPECT_EQ(light->GetMapHeight(), 256);
    EXPECT_FLOAT_EQ(light->GetCamera().GetNearPlane(), 2.0f);
    ASSERT_EQ(model.draws.size(), 1u);
    const KQViewportRect& v = model.draws[0].viewport;
    EXPECT_EQ((std::array<std::int32_t, 4>{v.x, v.y, v.width, v.height}), (std::array<std::int32_t, 4>{1, 1, 254, 254}));
    // The opposite of the kCullCCW that a render without the override uses.
    EXPECT_EQ(model.draws[0].cull, plat::kCullCW);
    ASSERT_EQ(device->CountCalls(GfxOp::CreateDepthTarget), 1u);
    // The device viewport ends as the scene camera's.
    std::vector<plat::GfxCall> viewports;
    // Only the last SetViewport tells what the device is left with.
    for (const plat::GfxCall& call : device->GetCalls())
        if (call.op == GfxOp::SetViewport) viewports.push_back(call);
    ASSERT_FALSE(viewports.empty());
    EXPECT_EQ(viewports.back().c, 639u);
    EXPECT_EQ(viewports.back().d, 479u);
}

// A size that is no power of two the renderer draws keeps the last good one, with one line
// while it stays; the variable keeps what was typed.
TEST_F(ShadowMapLight, ASizeThatIsNoPowerOfTwoKeepsTheLastGoodOne) {
    KQConsole& console = tavrin::test::ReadyConsole();
    auto light = MakeShadowMapLight(KQVector3(0.0f, 0.0f, 5.0f), KQVector3(0.0f, 0.0f, -1.0f), 64, 32);
    KQCamera sceneCamera;
    KQLightShadowMapXbox* lights[] = {light.get()};
    // Gives the light a good size to fall back on that differs from its own 64 x 32, so the two
    // cannot be confused below.
    console.Execute(false, "shadowMapSize = 128");
    KQLightShadowMapXbox::RenderShadowMaps(lights, 1, &sceneCamera, &room);
    EXPECT_EQ(light->GetMapWidth(), 128);
    // 300 is no power of two at all. 8 and 8192 are, but lie outside the range that is drawn, and
    // the largest 32-bit integer must be turned down as well.
    for (const char* size : {"300", "8", "8192", "2147483647"}) {
        SCOPED_TRACE(size);
        NextFrame();
        tavrin::test::ChannelCapture capture(0);
        console.Execute(false, "shadowMapSize = %s", size);
        KQLightShadowMapXbox::RenderShadowMaps(lights, 1, &sceneCamera, &room);
        // The second call meets the same bad value and must not print the line again.
        KQLightShadowMapXbox::RenderShadowMaps(lights, 1, &sceneCamera, &room);
        EXPECT_EQ(light->GetMapWidth(), 128);
        EXPECT_EQ(light->GetMapHeight(), 128);
        EXPECT_EQ(gShadowMapSettings.shadowMapSize, std::atoi(size)) << "the variable keeps the value typed";
        const std::string line = "shadowMapSize " + std::string(size) + " is no power of two";
        const std::string& text = capture.Text();
        const std::size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << text;
        // If the line was missing, first is npos and first + 1 wraps to 0, so this searches the
        // whole text again and still finds nothing.
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "one line while it stays: " << text;
    }
    NextFrame();
    console.Execute(false, "shadowMapSize = 512");
    KQLightShadowMapXbox::RenderShadowMaps(lights, 1, &sceneCamera, &room);
    EXPECT_EQ(light->GetMapWidth(), 512);
}

TEST_F(ShadowMapLight, MapsBeyondTheBudgetAreSkippedWithALine) {
    // Two maps that together exceed the off-screen block, each fitting alone.
    const std::size_t budget = LockSize();
    // Each map takes side * side * 2 bytes, about 0.6 of the budget, so two need 1.2 of it. With
    // 1,000,000 bytes the side is 547 and a map takes 598,418. The cast rounds down, which keeps
    // one map within its share. The small map needs just 512 bytes.
    const auto side = static_cast<std::int32_t>(std::sqrt(static_cast<double>(budget) / 2.0 * 0.6));
    auto first = MakeShadowMapLight(KQVector3(0.0f, 0.0f, 5.0f), KQVector3(0.0f, 0.0f, -1.0f), side, side);
    auto second = MakeShadowMapLight(KQVector3(3.0f, 0.0f, 5.0f), KQVector3(0.0f, 0.0f, -1.0f), side, side);
    auto small = MakeShadowMapLight(KQVector3(6.0f, 0.0f, 5.0f), KQVector3(0.0f, 0.0f, -1.0f), 16, 16);
    KQCamera sceneCamera;
    tavrin::test::ChannelCapture capture(0);
    KQLightShadowMapXbox* lights[] = {first.get(), second.get(), small.get()};
    KQLightShadowMapXbox::RenderShadowMaps(lights, 3, &sceneCamera, &room);
    EXPECT_TRUE(first->IsRenderedThisFrame());
    EXPECT_FALSE(second->IsRenderedThisFrame());
    EXPECT_TRUE(small->IsRenderedThisFrame()) << "a later map that still fits is rendered";
    EXPECT_NE(capture.Text().find("Ran out of offscreen memory for shadow map spot light of size " +
                                  std::to_string(side) + " x " + std::to_string(side) + ". Aborting the render"),
              std::string::npos)
        << capture.Text();
    // The first and the small one; the skipped map must not leave a draw behind.
    EXPECT_EQ(model.draws.size(), 2u);
}

TEST_F(ShadowMapLight, NothingRendersWithoutTheOffscreenBlock) {
    auto light = MakeShadowMapLight(KQVector3(0.0f, 0.0f, 5.0f), KQVector3(0.0f, 0.0f, -1.0f));
    KQCamera sceneCamera;
    tavrin::test::ChannelCapture capture(0);
    // Holds the block until the end of the test, so the lock RenderShadowMaps tries to take for
    // itself cannot succeed.
    KQOffscreenMemoryLock held;
    KQLightShadowMapXbox* lights[] = {light.get()};
    KQLightShadowMapXbox::RenderShadowMaps(lights, 1, &sceneCamera, &room);
    EXPECT_FALSE(light->IsRenderedThisFrame());
    EXPECT_TRUE(model.draws.empty());
    EXPECT_NE(capture.Text().find("Failed to acquire offscreen memory lock for shadow map spot lights.\n"),
              std::string::npos);
}

}  // namespace
