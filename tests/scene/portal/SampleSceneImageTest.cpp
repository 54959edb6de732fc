// The sample scene (a hall and a yard through a doorway) drawn through Scene::Draw on the
// headless GL backend with the GLSL programs of data/shaders/, compared with the reference
// picture at a quarter of the size. TAVRIN_UPDATE_REFERENCES=1 writes the reference anew
// (look at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/KQModSystem.h"
#include "platform/gfx/PngFile.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderer.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderLight.h"
#include "scene/portal/KQSampleScene.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneCamera.h"
#include "scene/portal/SceneDrawSettings.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

// Binary mode keeps the bytes unchanged. ASSERT_TRUE needs a function that returns void, and it
// leaves only this helper: a failed write fails the test, but the caller goes on copying.
void CopyToDrive(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', to, bytes));
}

TEST(SampleSceneImageTest, TheHallAndTheYardDrawAsTheReference) {
    const std::string dir = tavrin::test::SourceDir();
    if (dir.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string source = dir;
    for (const auto& entry : std::filesystem::directory_iterator(source + "/data/shaders")) {
        CopyToDrive(entry.path().string(), "shaders/" + entry.path().filename().string());
    }
    CopyToDrive(source + "/data/textures/white.kqb", "textures/white.kqb");
    KQModSystem mods;
    mods.AddDiscMod();
    plat::SetGfxBackend(plat::GfxBackend::Headless);
    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    if (!renderer->Initialize(0, 8, "white.kqb")) {
        // The renderer is a raw pointer, so it has to be deleted by hand before the skip.
        delete renderer;
        TAVRIN_SKIP_WITHOUT_GL("no headless GL");
    }
    // Both settings are globals that other tests may change; the defaults keep the picture
    // independent of what ran before.
    gCoreShaderSettings = KQCoreShaderSettings();
    gSceneDrawSettings = KQSceneDrawSettings();
    ASSERT_TRUE(KQSampleScene::Build());
    Scene* scene = Scene::Get();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetRoomCount(), 2u);

    const std::uint32_t width = renderer->GetScreenWidth(), height = renderer->GetScreenHeight();
    SceneCamera camera;
    KQSampleScene::AimCamera(camera, static_cast<float>(width), static_cast<float>(height));
    renderer->BeginFrame(true, true, 0xFF000000u);
    camera.DetermineVisibility();
    scene->Draw(&camera);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 4);
    // Four bytes per pixel. The frame is copied out here, so all that follows the teardown works
    // on plain memory.
    ASSERT_EQ(renderer->GetDevice()->ReadBackBuffer(frame.data(), frame.size()), plat::kGfxOk);

    // The scene goes while the renderer still exists. The light lists belong to a singleton, not
    // to the scene, so they are emptied separately, also before the renderer is deleted.
    KQSampleScene::Destroy();
    EXPECT_EQ(Scene::Get(), nullptr);
    KQShaderLightSet::Get().ClearLists();
    delete renderer;

    // Every fourth pixel of every fourth row.
    const std::uint32_t w = width / 4, h = height / 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Pixel (2, 1) of the small picture is pixel (8, 4) of the frame. The divisions round
            // down, so samples stay inside: a width of 10 gives w = 2 and the columns 0 and 4.
            std::copy_n(&frame[(static_cast<std::size_t>(y) * 4 * width + x * 4) * 4], 4,
                        &pixels[(static_cast<std::size_t>(y) * w + x) * 4]);
        }
    }
    std::size_t black = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i] < 8 && pixels[i + 1] < 8 && pixels[i + 2] < 8) ++black;
    }
    // Half of the pixel count. A mostly black frame fails the test here but still reaches the
    // reference step below.
    EXPECT_LT(black, pixels.size() / 4 / 2) << "the rooms fill most of the view";

    const std::string reference = source + "/tests/scene/reference/sample_scene.png";
    if (std::getenv("TAVRIN_UPDATE_REFERENCES")) {
        // The new file is read back and compared below, so an updating run also checks the round
        // trip through PNG.
        ASSERT_TRUE(plat::WritePng(reference.c_str(), w, h, pixels.data()));
    }
    std::uint32_t refWidth = 0, refHeight = 0;
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(plat::ReadPng(reference.c_str(), refWidth, refHeight, expected)) << reference;
    ASSERT_EQ(refWidth * refHeight * 4, pixels.size());
    int worst = 0;
    // The bytes become int before the subtraction, so 10 against 13 gives -3 and counts as 3,
    // which still passes. Alpha is compared like the colours.
    for (std::size_t i = 0; i < pixels.size(); ++i) worst = std::max(worst, std::abs(pixels[i] - expected[i]));
    EXPECT_LE(worst, 3);
}

}  // namespace
