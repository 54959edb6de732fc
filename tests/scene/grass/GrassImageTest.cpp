// The sample grass of the Kessa Valley yard drawn on the headless GL backend through the
// GLSL programs of data/shaders/ with the textures and grid files of data/ (made by
// tools/grassmake). Compared with the reference picture; TAVRIN_UPDATE_REFERENCES=1 writes
// the reference anew (look at it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/KQColor.h"
#include "scene/camera/KQCamera.h"
#include "scene/grass/KQGrassBatch.h"
#include "scene/grass/KQNearFieldDefinitions.h"
#include "scene/grass/KQNearFieldNode.h"
#include "support/HeadlessImageTest.h"

namespace {

constexpr std::uint32_t kStep = 2;  // the reference keeps every second pixel of each second row

class GrassImageTest : public tavrin::test::HeadlessRendererTest {
protected:
    // The grass's files go on the drive before the fixture's disc mod lists it.
    void SetUp() override {
        if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const std::string data = tavrin::test::SourceDir() + "/data/";
        for (const char* name : {"kessa_grass_blades.tga", "kessa_grass_tufts.tga", "kessa_yard_dm.tga"}) {
            ASSERT_TRUE(tavrin::test::CopyHostFile('d', data + "textures/" + name, std::string("grassimage/textures/") + name))
                << name;
        }
        for (const char* name : {"kessa_valley_grass.xml", "kessa_yard_density.tga", "kessa_yard_ht.dat"}) {
            ASSERT_TRUE(tavrin::test::CopyHostFile('d', data + "maps/" + name, std::string("grassimage/maps/") + name))
                << name;
        }
        HeadlessRendererTest::SetUp();
    }
};

TEST_F(GrassImageTest, TheSampleYardGrassDrawsAsTheReference) {
    // Still air: the picture does not depend on the wind phases other tests left behind.
    const float windSpeed = gGrassWindVelocity;
    gGrassWindVelocity = 0.0f;

    std::vector<std::uint8_t> frame;
    std::uint32_t quads = 0;
    {
        KQArray<KQNearFieldNode*> nodes;
        ASSERT_EQ(KQLoadNearFieldDefinitions(KQString("Kessa_Valley_Grass.xml"), nodes), 1u);
        KQNearFieldNode* node = nodes[0];
        EXPECT_EQ(node->GetDensityWord(0, 0).GetDensity(0) > 0, true);
        node->SetAmbientColor(KQColor(0.9f, 0.95f, 0.85f, 1.0f));
        KQCamera camera;
        camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
        camera.SetPerspectiveFov(1.0471976f, static_cast<float>(width) / static_cast<float>(height), 0.1f, 100.0f);
        camera.LookAt(KQVector3(7.0f, 2.0f, 1.4f), KQVector3(13.0f, 3.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
        renderer->SetViewport(0, 0, width, height);
        device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF5A4632u, 1.0f, 0);
        node->Draw(&camera);
        quads = node->GetLastQuadCount();
        frame = Frame();
        for (KQNearFieldNode* made : nodes) delete made;
    }
    gGrassWindVelocity = windSpeed;

    EXPECT_GT(quads, KQGrassBatcher::kQuadsPerBatch) << "more than one batch";
    const std::uint32_t w = width / kStep, h = height / kStep;
    const std::vector<std::uint8_t> pixels = Sample(frame, 0, 0, w, h, kStep);
    // Whatever the reference: grass (green above red and blue) covers much of the lower half.
    std::uint32_t green = 0;
    for (std::uint32_t y = h / 2; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            green += p[1] > p[0] + 10 && p[1] > p[2] + 10;
        }
    }
    EXPECT_GT(green, w * h / 8) << "grass shows";

    // A few channels of the blades' edges may round differently.
    ExpectReference(pixels, w, h, "kessa_yard_grass.png", "scene", pixels.size() / 1000);
}

}  // namespace
