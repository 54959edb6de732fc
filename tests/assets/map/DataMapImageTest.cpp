// The sample map drawn as the program's start view draws it: the level file loaded through
// the portal renderer's installed loader, with its sky and grass, on the headless GL backend
// through the GLSL programs of data/shaders/. Compared with the reference picture at a
// quarter of the size; TAVRIN_UPDATE_REFERENCES=1 writes the reference anew (look at it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/KQModSystem.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderLight.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneCamera.h"
#include "scene/portal/SceneDrawSettings.h"
#include "support/HeadlessImageTest.h"

namespace {

constexpr std::uint32_t kStep = 4;

class DataMapImageTest : public tavrin::test::HeadlessRendererTest {
protected:
    // The map's files go on the drive before the fixture's disc mod lists it.
    void SetUp() override {
        const char* dir = std::getenv("TAVRIN_SOURCE_DIR");
        for (const char* sub : {"textures", "models", "maps"}) {
            if (!dir) break;
            ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', std::string(dir) + "/data/" + sub, std::string("mapimage/") + sub));
        }
        HeadlessRendererTest::SetUp();
    }
};

TEST_F(DataMapImageTest, TheKessaValleyYardDrawsAsTheReference) {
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

    SceneCamera camera;
    camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
    camera.SetPerspectiveFov(1.0471976f, static_cast<float>(width) / static_cast<float>(height), 0.1f, 200.0f);
    camera.LookAt(KQVector3(3.5f, -12.0f, 2.0f), KQVector3(6.0f, 0.0f, 1.2f), KQVector3(0.0f, 0.0f, 1.0f));
    camera.SetScene(scene);
    std::vector<std::uint8_t> frame;
    for (int i = 0; i < 2; ++i) {
        renderer->SetViewport(0, 0, width, height);
        device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        camera.UpdateMatrices();
        camera.DetermineVisibility();
        scene->Draw(&camera);
        frame = Frame();
    }
    portal->UnloadMap();
    PortalRenderer::Destroy();
    EXPECT_EQ(Scene::Get(), nullptr);
    KQShaderLightSet::Get().ClearLists();

    // Every fourth pixel of every fourth row, the square of the picture's height.
    const std::uint32_t side = height / kStep, left = (width - height) / 2;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
    std::size_t black = 0;
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            for (int c = 0; c < 4; ++c) {
                pixels[(static_cast<std::size_t>(y) * side + x) * 4 + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(At(frame, left + x * kStep, y * kStep, c));
            }
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * side + x) * 4];
            if (p[0] < 8 && p[1] < 8 && p[2] < 8) ++black;
        }
    }
    EXPECT_LT(black, pixels.size() / 4 / 2) << "ground, hut and sky fill most of the view";
    // The ground (the bottom rows) and the hut's front (the middle) are textured and lit below
    // white: a checkerboard has two colours, a blown-out or untextured surface one.
    const auto region = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, const char* what) {
        SCOPED_TRACE(what);
        std::vector<bool> seen(1u << 18);
        std::size_t colours = 0, white = 0, count = 0;
        for (std::uint32_t y = y0; y < y1; ++y) {
            for (std::uint32_t x = x0; x < x1; ++x) {
                const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * side + x) * 4];
                const std::size_t key = (p[0] >> 2) << 12 | (p[1] >> 2) << 6 | (p[2] >> 2);
                if (!seen[key]) ++colours;
                seen[key] = true;
                if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
                ++count;
            }
        }
        EXPECT_GE(colours, 10u);
        EXPECT_LT(white, count / 20);
    };
    region(0, side * 7 / 8, side, side, "ground");
    region(side * 2 / 5, side * 2 / 5, side * 3 / 5, side * 3 / 5, "hut");
    ExpectReference(pixels, side, "kessa_valley_map.png", "assets");
}

}  // namespace
