// The sky of the sample map drawn on the headless GL backend through the GLSL programs of
// data/shaders/ with our own textures from data/textures/: the sky-box model of data/models/
// loaded through the sky's node loader, clouds on the dome, the moon sprite, and the
// measured sun. Compared with the reference picture;
// TAVRIN_UPDATE_REFERENCES=1 writes the reference anew (look at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "render/shader/KQShaderManager.h"
#include "scene/camera/KQCamera.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/node/KQNode.h"
#include "scene/sky/KQSky.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

constexpr std::uint32_t kStep = 4;  // the reference keeps every fourth pixel of each fourth row

bool CopyToDrive(const std::string& from, const std::string& to) {
    return tavrin::test::CopyHostFile('d', from, to);
}

TEST(SkyImageTest, TheSampleSkyDrawsAsTheReference) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string data = std::string(source) + "/data/";
    ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', data + "shaders", "skyimage/shaders"));
    for (const char* name : {"white.kqb", "kessa_clouds.kqb", "kessa_cloud_mask.kqb", "kessa_moon.kqb", "kessa_flare.kqb", "kessa_night_sky.kqb"}) {
        ASSERT_TRUE(CopyToDrive(data + "textures/" + name, std::string("skyimage/textures/") + name)) << name;
    }
    for (const char* name : {"kessa_sky.pob", "kessa_sky_box.qob"}) {
        ASSERT_TRUE(CopyToDrive(data + "models/" + name, std::string("skyimage/models/") + name)) << name;
    }
    KQModSystem mods;
    mods.AddDiscMod();
    SceneEnvFile env;
    {
        std::ifstream in(data + "maps/kessa_valley_night.sen");
        ASSERT_TRUE(env.LoadFromStream(in));
    }

    plat::SetGfxBackend(plat::GfxBackend::Headless);
    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    if (!renderer->Initialize(0, 8, "white.kqb")) {
        delete renderer;
        TAVRIN_SKIP_WITHOUT_GL("no headless GL");
    }
    ASSERT_NE(KQShaderManager::Get(), nullptr);

    const KQVector3 moon = KQVector3(1.0f, 0.2f, 0.5f).Normalized();
    std::vector<std::uint8_t> frame;
    std::uint32_t fullSun = 0;
    {
        KQSky sky(&env);
        ASSERT_NE(KQSky::GetNodeLoader(), nullptr) << "the asset layer installs the sky's loader";
        ASSERT_TRUE(sky.Load("kessa_sky.pob", moon));
        EXPECT_NE(sky.GetSkyBoxNode()->GetModel(), nullptr);
        KQCamera camera;
        const std::uint32_t width = renderer->GetScreenWidth(), height = renderer->GetScreenHeight();
        camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
        camera.SetPerspectiveFov(1.2f, static_cast<float>(width) / static_cast<float>(height), 0.15f, 420.0f);
        camera.SetView(KQVector3(0.0f, 0.0f, 1.7f), KQVector3(1.0f, 0.1f, 0.3f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
        plat::GfxDevice* device = renderer->GetDevice();
        renderer->SetViewport(0, 0, width, height);
        frame.resize(static_cast<std::size_t>(width) * height * 4);
        // A few frames: the measurements come back a frame or more after they were made.
        for (int i = 0; i < 4; ++i) {
            device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF101830u, 1.0f, 0);
            sky.Draw(&camera);
            sky.DrawAfterScene(&camera);
            ASSERT_EQ(device->ReadBackBuffer(frame.data(), frame.size()), plat::kGfxOk);
        }
        EXPECT_EQ(sky.GetSunFanFrustumState(), kCull_Inside);
        fullSun = sky.GetFullSunPixels();
        EXPECT_GT(sky.GetSceneVisibility(), 0.0f) << "no scene in front of the moon";
    }
    const std::uint32_t width = renderer->GetScreenWidth(), height = renderer->GetScreenHeight();
    delete renderer;

    EXPECT_GT(fullSun, 0u);
    EXPECT_LT(fullSun, width * height) << "the occlusion query counted the moon's fan";
    const std::uint32_t w = width / kStep, h = height / kStep;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::copy_n(&frame[(static_cast<std::size_t>(y * kStep) * width + x * kStep) * 4], 4,
                        &pixels[(static_cast<std::size_t>(y) * w + x) * 4]);
        }
    }
    // Whatever the reference: clouds brighten the upper picture above the clear colour.
    int bright = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) bright += pixels[i] > 0x40;
    EXPECT_GT(bright, static_cast<int>(w * h / 20)) << "clouds and moon show";

    const std::string reference = std::string(source) + "/tests/assets/reference/kessa_sky.png";
    if (std::getenv("TAVRIN_UPDATE_REFERENCES")) {
        std::filesystem::create_directories(std::string(source) + "/tests/assets/reference");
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
