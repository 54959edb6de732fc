// The sample map drawn as the program's start view draws it: the level file loaded through
// the portal renderer's installed loader, with its sky and grass, on the headless GL backend
// through the GLSL programs of data/shaders/. Compared with the reference picture at a
// quarter of the size; TAVRIN_UPDATE_REFERENCES=1 writes the reference anew (look at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/KQModSystem.h"
#include "platform/gfx/PngFile.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRendererGlobal.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderLight.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneCamera.h"
#include "scene/portal/SceneDrawSettings.h"
#include "support/TestDrives.h"

namespace {

constexpr std::uint32_t kStep = 4;

TEST(DataMapImageTest, TheKessaValleyYardDrawsAsTheReference) {
    const char* dir = std::getenv("TAVRIN_SOURCE_DIR");
    if (!dir) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string source = dir;
    for (const char* sub : {"shaders", "textures", "models", "maps"}) {
        ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', source + "/data/" + sub, std::string("mapimage/") + sub));
    }
    KQModSystem mods;
    mods.AddDiscMod();
    plat::SetGfxBackend(plat::GfxBackend::Headless);
    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    gRenderer = renderer;
    if (!renderer->Initialize(0, 8, "white.kqb")) {
        delete renderer;
        gRenderer = nullptr;
        GTEST_SKIP() << "no headless GL";
    }
    gCoreShaderSettings = KQCoreShaderSettings();
    gSceneDrawSettings = KQSceneDrawSettings();
    PortalRenderer* portal = PortalRenderer::Create();
    portal->LoadEnvironment(KQString("kessa_valley_night.sen"));
    ASSERT_TRUE(portal->LoadMap(KQString("kessa_valley.map"), 0));
    portal->CreateSky();
    portal->LoadNearFieldDefinitions();
    Scene* scene = Scene::Get();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene->GetSky(), nullptr);
    EXPECT_GT(scene->GetRoom(0)->GetNearFieldNodeCount(), 0u) << "the yard's grass";

    const std::uint32_t width = renderer->GetScreenWidth(), height = renderer->GetScreenHeight();
    SceneCamera camera;
    camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
    camera.SetPerspectiveFov(1.0471976f, static_cast<float>(width) / static_cast<float>(height), 0.1f, 200.0f);
    camera.LookAt(KQVector3(3.5f, -12.0f, 2.0f), KQVector3(6.0f, 0.0f, 1.2f), KQVector3(0.0f, 0.0f, 1.0f));
    camera.SetScene(scene);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 4);
    for (int i = 0; i < 2; ++i) {
        renderer->BeginFrame(true, true, 0xFF000000u);
        camera.DetermineVisibility();
        scene->Draw(&camera);
        ASSERT_EQ(renderer->GetDevice()->ReadBackBuffer(frame.data(), frame.size()), plat::kGfxOk);
    }
    portal->UnloadMap();
    PortalRenderer::Destroy();
    EXPECT_EQ(Scene::Get(), nullptr);
    KQShaderLightSet::Get().ClearLists();
    delete renderer;
    gRenderer = nullptr;

    const std::uint32_t w = width / kStep, h = height / kStep;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::copy_n(&frame[(static_cast<std::size_t>(y * kStep) * width + x * kStep) * 4], 4,
                        &pixels[(static_cast<std::size_t>(y) * w + x) * 4]);
        }
    }
    std::size_t black = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i] < 8 && pixels[i + 1] < 8 && pixels[i + 2] < 8) ++black;
    }
    EXPECT_LT(black, pixels.size() / 4 / 2) << "ground, hut and sky fill most of the view";

    const std::string reference = source + "/tests/assets/reference/kessa_valley_map.png";
    if (std::getenv("TAVRIN_UPDATE_REFERENCES")) {
        std::filesystem::create_directories(source + "/tests/assets/reference");
        ASSERT_TRUE(plat::WritePng(reference.c_str(), w, h, pixels.data()));
    }
    std::uint32_t refWidth = 0, refHeight = 0;
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(plat::ReadPng(reference.c_str(), refWidth, refHeight, expected)) << reference;
    ASSERT_EQ(refWidth * refHeight * 4, pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) worst = std::max(worst, std::abs(pixels[i] - expected[i]));
    EXPECT_LE(worst, 3);
}

}  // namespace
