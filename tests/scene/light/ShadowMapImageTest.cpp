// A shadow-map spot light on the headless GL backend: a room whose one static node is a
// square floating over the ground renders the light's depth map through Room::Draw; the
// ground, drawn again with that map compare-sampled, darkens where the square hides it
// from the light. Compared with a reference picture (TAVRIN_UPDATE_REFERENCES=1 writes it
// anew: look at it). Then the same light lights a floor and a crate through the shaders'
// own passes, which sample its map when it was rendered in the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "render/KQLightSet.h"
#include "render/KQSavedRenderState.h"
#include "render/shader/ShaderTestSupport.h"
#include "render/shadow/KQProjectedShadowManager.h"
#include "scene/light/ShadowMapTestSupport.h"
#include "scene/model/KQShaderJoin.h"
#include "support/HeadlessImageTest.h"

namespace {

using tavrin::test::Solid;
using tavrin::test::SquareMesh;
using tavrin::test::TestShader;

void DrawWith(KQCoreShader& shader, KQShaderMesh& mesh, const KQCamera& camera) {
    KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), KQMakeShaderCamera(camera));
    const float bounds[4] = {0.0f, 0.0f, 0.0f, 10.0f};
    shader.Draw(mesh, bounds, 100.0f);
}

class ShadowMapImageTest : public tavrin::test::HeadlessRendererTest {};

TEST_F(ShadowMapImageTest, ASquareShadowsTheGroundThroughTheLightsDepthMap) {
    SquareMesh ground(4.0f, 0.0f, false, device);
    SquareMesh square(1.0f, 2.0f, true, device);
    ground.material.baseStage = KQTextureStage(Solid("ground", 200, 200, 190), 3, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    square.material.baseStage = KQTextureStage(Solid("square", 220, 60, 40), 3, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    TestShader shader;

    // The scene camera looks straight down over 10 units; x right, y up on the picture.
    KQCamera camera;
    tavrin::test::SetTopDownCamera(camera, 10.0f, 10.0f, width, height);

    // The room: the square as its only static node.
    tavrin::test::NotingModel model;
    model.onDraw = [&](KQCamera* drawCamera) { DrawWith(shader, square, *drawCamera); };
    Room room;
    auto* node = new KQStaticNode();
    node->SetModel(&model);
    room.AddStaticNode(node);
    auto light = tavrin::test::MakeShadowMapLight(KQVector3(1.5f, 1.0f, 6.0f), KQVector3(-0.25f, -0.17f, -1.0f), 256,
                                                  256, 40.0f, 12.0f, 1.0f);

    renderer->BeginFrame(true, true, 0xFF000000u);
    device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
    renderer->SetViewport(0, 0, width, height);
    for (SquareMesh* mesh : {&ground, &square}) {
        KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), KQMakeShaderCamera(camera));
        shader.DrawPrimaryPass(*mesh);
    }
    const std::vector<std::uint8_t> unshadowed = Frame();

    KQLightShadowMapXbox* lights[] = {light.get()};
    KQLightShadowMapXbox::RenderShadowMaps(lights, 1, &camera, &room);
    ASSERT_TRUE(light->IsRenderedThisFrame());
    ASSERT_EQ(model.draws.size(), 1u);

    // The ground again, darkened where its depth from the light lies behind the map's.
    {
        KQSavedTextureStageState border(0, plat::kTSS_BorderColor, 0xFFFFFFFFu);
        KQSavedRenderState shadowFunc(plat::kRS_ShadowFunc, plat::kCmpNever + 4);
        ApplyTextureStage(0, KQTextureStage(KQComPtr<IKQSurface>(), 4, 1.0f, 1.0f, 0.0f, 0.0f, 5));
        ASSERT_EQ(device->SetTexture(0, light->GetShadowMap()), plat::kGfxOk);
        const float maxZ[4] = {65535.0f, 65535.0f, 65535.0f, 65535.0f};
        device->SetVertexShaderConstant(-1, maxZ, 1);
        KQCoreShader::BeginShadowReceiverRender(0.5f, KQShadowTextureMatrix(light->GetCamera().GetViewProjectionMatrix()));
        DrawWith(shader, ground, camera);
        KQCoreShader::EndShadowReceiverRender();
        device->SetTexture(0, nullptr);
    }
    const std::vector<std::uint8_t> frame = Frame();
    ground.material = KQShaderMaterial();
    square.material = KQShaderMaterial();

    const auto pixel = [&](float x, float y) {
        return std::pair{static_cast<std::uint32_t>((0.5f + x / 10.0f) * static_cast<float>(width)),
                         static_cast<std::uint32_t>((0.5f - y / 10.0f * static_cast<float>(width) /
                                                                static_cast<float>(height)) *
                                                    static_cast<float>(height))};
    };
    // The light stands over (1.5, 1) at 6; the square's shadow falls 1.5 times as wide
    // around (-0.75, -0.5).
    const auto [sx, sy] = pixel(0.0f, 0.0f);
    EXPECT_EQ(At(frame, sx, sy, 0), At(unshadowed, sx, sy, 0)) << "the square itself";
    const auto [hx, hy] = pixel(-1.7f, -1.4f);
    EXPECT_NEAR(At(frame, hx, hy, 0), At(unshadowed, hx, hy, 0) / 2, 3) << "the ground behind the square";
    const auto [lx, ly] = pixel(2.5f, 2.5f);
    EXPECT_EQ(At(frame, lx, ly, 0), At(unshadowed, lx, ly, 0)) << "the ground in the light";

    // Four by four pixels averaged, the middle 64 x 64 of that compared (opaque: the
    // darkening pass also scales the frame's alpha).
    constexpr std::uint32_t kSide = 64;
    const std::uint32_t left = width / 8 - kSide / 2, top = height / 8 - kSide / 2;
    std::vector<std::uint8_t> small(static_cast<std::size_t>(kSide) * kSide * 4);
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (std::uint32_t dy = 0; dy < 4; ++dy)
                    for (std::uint32_t dx = 0; dx < 4; ++dx) sum += At(frame, (left + x) * 4 + dx, (top + y) * 4 + dy, c);
                small[(static_cast<std::size_t>(y) * kSide + x) * 4 + static_cast<std::size_t>(c)] =
                    c == 3 ? 255 : static_cast<std::uint8_t>(sum / 16);
            }
        }
    }
    ExpectReference(small, kSide, "shadow_map_spot.png", "scene");
}

TEST_F(ShadowMapImageTest, TheShadersDarkenTheFloorBehindTheCrateWithTheLightsMap) {
    const std::uint32_t up = tavrin::test::PackNormal(0.0f, 0.0f, 1.0f);
    SquareMesh floor(4.0f, 0.0f, false, device, up, 32);
    SquareMesh crate(1.0f, 2.0f, true, device, up, 8);
    floor.material.baseStage = KQTextureStage(Solid("floor", 200, 200, 190), 3, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    crate.material.baseStage = KQTextureStage(Solid("crate", 220, 160, 90), 3, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    TestShader shader;
    KQCamera camera;
    tavrin::test::SetTopDownCamera(camera, 10.0f, 10.0f, width, height);

    tavrin::test::NotingModel model;
    model.onDraw = [&](KQCamera* drawCamera) { DrawWith(shader, crate, *drawCamera); };
    Room room;
    auto* node = new KQStaticNode();
    node->SetModel(&model);
    room.AddStaticNode(node);
    auto light = tavrin::test::MakeShadowMapLight(KQVector3(1.5f, 1.0f, 6.0f), KQVector3(-0.25f, -0.17f, -1.0f), 256,
                                                  256, 40.0f, 12.0f, 1.0f);
    // Only the spot light lights the scene, over a dim ambient light.
    tavrin::test::AmbientRoom dim(0.1f);
    gCoreShaderSettings.useMultipassPipeline = true;
    // The squares' white vertex colours are no baked light.
    gCoreShaderSettings.darkMapEnable = false;
    KQShaderLight& sun = KQShaderLightSet::Get().GetSun();
    const KQShaderLight savedSun = sun;
    sun = KQShaderLight();
    sun.type = KQShaderLight::kDirectional;
    sun.color = KQColor(0.0f, 0.0f, 0.0f, 1.0f);
    KQLightSet& lights = renderer->GetLightSet();
    lights.AddRoomLight(light.get());

    const auto drawScene = [&](bool withMap) {
        renderer->BeginFrame(true, true, 0xFF000000u);
        if (withMap) {
            KQLightShadowMapXbox* chosen[] = {light.get()};
            KQLightShadowMapXbox::RenderShadowMaps(chosen, 1, &camera, &room);
        }
        device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
        renderer->SetViewport(0, 0, width, height);
        for (SquareMesh* mesh : {&floor, &crate}) {
            KQSetSceneObjectTransform(KQMatrix(), KQTransform(), camera);
            const float bounds[4] = {0.0f, 0.0f, 0.0f, 10.0f};
            shader.Draw(*mesh, bounds, 100.0f);
        }
        return Frame();
    };
    const std::vector<std::uint8_t> without = drawScene(false);
    EXPECT_FALSE(light->IsRenderedThisFrame());
    const std::vector<std::uint8_t> with = drawScene(true);
    EXPECT_TRUE(light->IsRenderedThisFrame());
    // The map on screen ("shadowMapDrawTex"), 128 x 128 at the top left, over the frame.
    {
        KQLightShadowMapXbox* chosen[] = {light.get()};
        KQLightShadowMapXbox::DrawMaps(chosen, 1, camera);
    }
    const std::vector<std::uint8_t> shown = Frame();
    EXPECT_NE(At(shown, 100, 50, 0), At(with, 100, 50, 0));
    EXPECT_EQ(At(shown, 400, 300, 0), At(with, 400, 300, 0));
    lights.RemoveRoomLight(light.get());
    sun = savedSun;
    gCoreShaderSettings = KQCoreShaderSettings();
    floor.material = KQShaderMaterial();
    crate.material = KQShaderMaterial();

    const auto pixel = [&](float x, float y) {
        return std::pair{static_cast<std::uint32_t>((0.5f + x / 10.0f) * static_cast<float>(width)),
                         static_cast<std::uint32_t>((0.5f - y / 10.0f * static_cast<float>(width) /
                                                                static_cast<float>(height)) *
                                                    static_cast<float>(height))};
    };
    const auto brightness = [&](const std::vector<std::uint8_t>& frame, float x, float y) {
        const auto [px, py] = pixel(x, y);
        return At(frame, px, py, 0) + At(frame, px, py, 1) + At(frame, px, py, 2);
    };
    // The floor behind the crate, seen from the light: the crate's shadow falls 1.5 times
    // as wide around (-0.75, -0.5).
    const int shadowedWithout = brightness(without, -1.7f, -1.4f);
    const int shadowedWith = brightness(with, -1.7f, -1.4f);
    EXPECT_GT(shadowedWithout, 100) << "the light reaches the floor there";
    EXPECT_LT(shadowedWith, shadowedWithout / 2) << "the crate's shadow";
    // The floor in the light and the crate itself keep their light.
    EXPECT_GT(brightness(with, 1.8f, 1.4f), 150);
    EXPECT_GT(brightness(with, 0.0f, 0.0f), 150);
}

}  // namespace
