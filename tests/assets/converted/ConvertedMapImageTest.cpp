// The sample map drawn from its token form and from the converted form our converter makes
// of it, on the headless GL backend: the two pictures are the same within the image tests'
// tolerance. The level is drawn without its sky and grass, which neither form holds.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ConvWriter.h"
#include "assets/converted/KQMemoryBlockManagerXbox.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderLight.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneCamera.h"
#include "scene/portal/SceneDrawSettings.h"
#include "support/HeadlessImageTest.h"

namespace {

// Both forms go through the same Draw with the same camera and settings, so a difference between
// the pictures comes from the level data.
class ConvertedMapImageTest : public tavrin::test::HeadlessRendererTest {
protected:
    // The files are copied before the base SetUp, so that they are on the drive when it prepares
    // the mod system. Without the environment variable nothing is copied.
    void SetUp() override {
        const char* dir = std::getenv("TAVRIN_SOURCE_DIR");
        for (const char* sub : {"textures", "models", "maps"}) {
            if (!dir) break;
            ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', std::string(dir) + "/data/" + sub, std::string("convimage/") + sub));
        }
        HeadlessRendererTest::SetUp();
    }

    std::vector<std::uint8_t> Draw() {
        Scene* scene = Scene::Get();
        SceneCamera camera;
        camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
        camera.SetPerspectiveFov(1.0471976f, static_cast<float>(width) / static_cast<float>(height), 0.1f, 200.0f);
        camera.LookAt(KQVector3(3.5f, -12.0f, 2.0f), KQVector3(6.0f, 0.0f, 1.2f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.SetScene(scene);
        std::vector<std::uint8_t> frame;
        // Two frames are drawn and the second one is returned. Both forms of the level are thus
        // compared after the same number of frames.
        for (int i = 0; i < 2; ++i) {
            renderer->SetViewport(0, 0, width, height);
            device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
            camera.UpdateMatrices();
            camera.DetermineVisibility();
            scene->Draw(&camera);
            frame = Frame();
        }
        return frame;
    }
};

TEST_F(ConvertedMapImageTest, TheConvertedLevelDrawsAsItsTokenForm) {
    // These settings are global and may have been changed by an earlier test in the same program.
    gCoreShaderSettings = KQCoreShaderSettings();
    gSceneDrawSettings = KQSceneDrawSettings();
    PortalRenderer* portal = PortalRenderer::Create();
    portal->LoadEnvironment(KQString("kessa_valley_night.sen"));
    ASSERT_TRUE(portal->LoadMap(KQString("kessa_valley.map"), 0));
    const std::vector<std::uint8_t> token = Draw();
    // The converter works from the live scene and the map's ids, so it has to run before the token
    // map is unloaded.
    const std::string converted = conv::WriteXMAP(*Scene::Get(), portal->GetMapGuids());
    ASSERT_FALSE(converted.empty());
    portal->UnloadMap();
    // The light lists are global as well. They are emptied so that lights of the token map cannot
    // reach the second picture.
    KQShaderLightSet::Get().ClearLists();

    std::istringstream in(converted);
    ASSERT_TRUE(portal->LoadMapFromStream(KQString("kessa_valley.xmap"), in, 0));
    Scene* scene = Scene::Get();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetRoomCount(), 1u);
    EXPECT_TRUE(scene->GetRoom(0)->HasPackedNodes());
    EXPECT_GT(scene->GetActorCount(), 0u);
    const std::vector<std::uint8_t> fromConverted = Draw();
    portal->UnloadMap();
    PortalRenderer::Destroy();
    KQShaderLightSet::Get().ClearLists();
    // With the map unloaded and the renderer destroyed, nothing may still hold the level's block.
    EXPECT_EQ(KQMemoryBlockManagerXbox::Get()->GetMAPBlock().Get(), nullptr);

    ASSERT_EQ(token.size(), fromConverted.size());
    int worst = 0;
    std::size_t lit = 0;
    // The largest difference is taken over all four bytes of a pixel. The lit count skips the
    // fourth and takes color bytes above 16; it keeps two black pictures from passing as equal. An
    // eighth of all bytes is a sixth of the color bytes.
    for (std::size_t i = 0; i < token.size(); ++i) {
        worst = std::max(worst, std::abs(token[i] - fromConverted[i]));
        if (i % 4 != 3 && token[i] > 16) ++lit;
    }
    EXPECT_GT(lit, token.size() / 8) << "the yard fills the view";
    EXPECT_LE(worst, 3);
}

}  // namespace
