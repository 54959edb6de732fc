// The sky of the sample map drawn on the headless GL backend through the GLSL programs of
// data/shaders/ with our own textures from data/textures/: the sky-box model of data/models/
// loaded through the sky's node loader, clouds on the dome, the moon sprite, and the
// measured sun. Compared with the reference picture;
// TAVRIN_UPDATE_REFERENCES=1 writes the reference anew (look at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "render/KQRenderStateRecords.h"
#include "render/shader/KQShaderManager.h"
#include "render/shader/ShaderTestSupport.h"
#include "scene/camera/KQCamera.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/model/KQShaderJoin.h"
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

// Split around the scene's opaque geometry (measures, geometry, then the sky behind it),
// the sky gives the picture and the measurements of the sky drawn before the geometry. The
// ground reaches past the sky box, so the sky must lie on the far plane, not at its own depth.
TEST_F(SkyImageTest, TheSkyBehindTheGeometryDrawsAsTheSkyBeforeIt) {
    SceneEnvFile env;
    {
        std::ifstream in(source + "/data/maps/kessa_valley_night.sen");
        ASSERT_TRUE(env.LoadFromStream(in));
    }
    ASSERT_NE(KQShaderManager::Get(), nullptr);
    tavrin::test::SquareMesh ground(300.0f, 0.0f, false, device, 0, 8);
    ground.material.baseStage =
        KQTextureStage(tavrin::test::Solid("ground", 90, 120, 60), 3, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    tavrin::test::TestShader shader;
    struct Drawn {
        std::vector<std::uint8_t> frame;
        std::uint32_t fullSun = 0;
        float sceneVisibility = 0.0f;
        float cloudVisibility = 0.0f;
    };
    const auto draw = [&](bool split, bool withGround) {
        Drawn drawn;
        KQSky sky(&env);
        EXPECT_TRUE(sky.Load("kessa_sky.pob", KQVector3(1.0f, 0.2f, 0.5f).Normalized()));
        KQCamera camera;
        camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
        camera.SetPerspectiveFov(1.2f, static_cast<float>(width) / static_cast<float>(height), 0.15f, 420.0f);
        camera.SetView(KQVector3(0.0f, 0.0f, 1.7f), KQVector3(1.0f, 0.1f, 0.05f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
        renderer->SetViewport(0, 0, width, height);
        for (int i = 0; i < 4; ++i) {
            device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF101830u, 1.0f, 0);
            if (split) {
                sky.DrawMeasures(&camera);
            } else {
                sky.Draw(&camera);
            }
            if (withGround) {
                ApplyBlendState(kBlend_Off, kBlendFactor_One, kBlendFactor_Zero);
                ApplyAlphaTestState(kAlphaTest_Off, kCompare_Always, 0);
                ApplyDepthState(kDepth_On, kCompare_LessEqual, kDepthWrite_On);
                KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), KQMakeShaderCamera(camera));
                shader.DrawPrimaryPass(ground);
            }
            if (split) sky.DrawBehindScene(&camera);
            sky.DrawAfterScene(&camera);
            drawn.frame = Frame();
        }
        drawn.fullSun = sky.GetFullSunPixels();
        drawn.sceneVisibility = sky.GetSceneVisibility();
        drawn.cloudVisibility = sky.GetCloudVisibility();
        return drawn;
    };
    const Drawn first = draw(false, true);
    const Drawn behind = draw(true, true);
    const Drawn skyOnly = draw(false, false);
    ASSERT_EQ(first.frame.size(), behind.frame.size());
    EXPECT_TRUE(first.frame == behind.frame) << "the same picture, byte for byte";
    EXPECT_EQ(first.fullSun, behind.fullSun);
    EXPECT_EQ(first.sceneVisibility, behind.sceneVisibility);
    EXPECT_EQ(first.cloudVisibility, behind.cloudVisibility);
    EXPECT_GT(first.sceneVisibility, 0.0f) << "the moon stands above the ground";
    // The ground covers much of the picture, and the sky the rest.
    std::size_t groundPixels = 0, skyPixels = 0;
    for (std::size_t i = 0; i < first.frame.size(); i += 4) {
        const bool same = std::equal(first.frame.begin() + static_cast<std::ptrdiff_t>(i),
                                     first.frame.begin() + static_cast<std::ptrdiff_t>(i + 4),
                                     skyOnly.frame.begin() + static_cast<std::ptrdiff_t>(i));
        (same ? skyPixels : groundPixels) += 1;
    }
    EXPECT_GT(groundPixels, first.frame.size() / 4 / 5);
    EXPECT_GT(skyPixels, first.frame.size() / 4 / 5);
}

}  // namespace
