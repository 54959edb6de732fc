// The sky of the sample map drawn on the headless GL backend through the GLSL programs of
// data/shaders/ with our own textures from data/textures/: the sky-box model of data/models/
// loaded through the sky's node loader, clouds on the dome, the moon sprite, and the
// measured sun. Compared with the reference picture;
// TAVRIN_UPDATE_REFERENCES=1 writes the reference anew (look at it).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "render/shader/KQShaderManager.h"
#include "scene/camera/KQCamera.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/node/KQNode.h"
#include "scene/sky/KQSky.h"
#include "support/HeadlessImageTest.h"

namespace {

constexpr std::uint32_t kStep = 4;  // the reference keeps every fourth pixel of each fourth row

class SkyImageTest : public tavrin::test::HeadlessRendererTest {
protected:
    // The sky's files go on the drive before the fixture's disc mod lists it.
    void SetUp() override {
        const std::string data = tavrin::test::SourceDir() + "/data/";
        if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        for (const char* name : {"kessa_clouds.kqb", "kessa_cloud_mask.kqb", "kessa_moon.kqb", "kessa_flare.kqb",
                                 "kessa_night_sky.kqb"}) {
            ASSERT_TRUE(tavrin::test::CopyHostFile('d', data + "textures/" + name, std::string("skyimage/textures/") + name))
                << name;
        }
        for (const char* name : {"kessa_sky.pob", "kessa_sky_box.qob"}) {
            ASSERT_TRUE(tavrin::test::CopyHostFile('d', data + "models/" + name, std::string("skyimage/models/") + name))
                << name;
        }
        HeadlessRendererTest::SetUp();
    }
};

TEST_F(SkyImageTest, TheSampleSkyDrawsAsTheReference) {
    SceneEnvFile env;
    {
        std::ifstream in(source + "/data/maps/kessa_valley_night.sen");
        ASSERT_TRUE(env.LoadFromStream(in));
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
        camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
        camera.SetPerspectiveFov(1.2f, static_cast<float>(width) / static_cast<float>(height), 0.15f, 420.0f);
        camera.SetView(KQVector3(0.0f, 0.0f, 1.7f), KQVector3(1.0f, 0.1f, 0.3f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
        renderer->SetViewport(0, 0, width, height);
        // A few frames: the measurements come back a frame or more after they were made.
        for (int i = 0; i < 4; ++i) {
            device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF101830u, 1.0f, 0);
            sky.Draw(&camera);
            sky.DrawAfterScene(&camera);
            frame = Frame();
        }
        EXPECT_EQ(sky.GetSunFanFrustumState(), kCull_Inside);
        fullSun = sky.GetFullSunPixels();
        EXPECT_GT(sky.GetSceneVisibility(), 0.0f) << "no scene in front of the moon";
    }
    EXPECT_GT(fullSun, 0u);
    EXPECT_LT(fullSun, width * height) << "the occlusion query counted the moon's fan";
    const std::uint32_t w = width / kStep, h = height / kStep;
    const std::vector<std::uint8_t> pixels = Sample(frame, 0, 0, w, h, kStep);
    // Whatever the reference: clouds brighten the upper picture above the clear colour.
    int bright = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) bright += pixels[i] > 0x40;
    EXPECT_GT(bright, static_cast<int>(w * h / 20)) << "clouds and moon show";

    ExpectReference(pixels, w, h, "kessa_sky.png", "assets");
}

}  // namespace
