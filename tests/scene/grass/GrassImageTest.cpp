// The sample grass of the Kessa Valley yard drawn on the headless GL backend through the
// GLSL programs of data/shaders/ with the textures and grid files of data/ (made by
// tools/grassmake). Compared with the reference picture; TAVRIN_UPDATE_REFERENCES=1 writes
// the reference anew (look at it).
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
#include "render/KQColor.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderer.h"
#include "scene/camera/KQCamera.h"
#include "scene/grass/KQGrassBatch.h"
#include "scene/grass/KQNearFieldDefinitions.h"
#include "scene/grass/KQNearFieldNode.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

constexpr std::uint32_t kStep = 2;  // the reference keeps every second pixel of each second row

bool CopyToDrive(const std::string& from, const std::string& to) {
    return tavrin::test::CopyHostFile('d', from, to);
}

TEST(GrassImageTest, TheSampleYardGrassDrawsAsTheReference) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string data = std::string(source) + "/data/";
    ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', data + "shaders", "grassimage/shaders"));
    for (const char* name : {"white.kqb", "kessa_grass_blades.tga", "kessa_grass_tufts.tga", "kessa_yard_dm.tga"}) {
        ASSERT_TRUE(CopyToDrive(data + "textures/" + name, std::string("grassimage/textures/") + name)) << name;
    }
    for (const char* name : {"kessa_valley_grass.xml", "kessa_yard_density.tga", "kessa_yard_ht.dat"}) {
        ASSERT_TRUE(CopyToDrive(data + "maps/" + name, std::string("grassimage/maps/") + name)) << name;
    }
    KQModSystem mods;
    mods.AddDiscMod();

    plat::SetGfxBackend(plat::GfxBackend::Headless);
    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    if (!renderer->Initialize(0, 8, "white.kqb")) {
        delete renderer;
        TAVRIN_SKIP_WITHOUT_GL("no headless GL");
    }
    // Still air: the picture does not depend on the wind phases other tests left behind.
    const float windSpeed = gGrassWindVelocity;
    gGrassWindVelocity = 0.0f;

    const std::uint32_t width = renderer->GetScreenWidth(), height = renderer->GetScreenHeight();
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 4);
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
        plat::GfxDevice* device = renderer->GetDevice();
        renderer->SetViewport(0, 0, width, height);
        device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF5A4632u, 1.0f, 0);
        node->Draw(&camera);
        quads = node->GetLastQuadCount();
        ASSERT_EQ(device->ReadBackBuffer(frame.data(), frame.size()), plat::kGfxOk);
        for (KQNearFieldNode* made : nodes) delete made;
    }
    gGrassWindVelocity = windSpeed;
    delete renderer;

    EXPECT_GT(quads, KQGrassBatcher::kQuadsPerBatch) << "more than one batch";
    const std::uint32_t w = width / kStep, h = height / kStep;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::copy_n(&frame[(static_cast<std::size_t>(y * kStep) * width + x * kStep) * 4], 4,
                        &pixels[(static_cast<std::size_t>(y) * w + x) * 4]);
        }
    }
    // Whatever the reference: grass (green above red and blue) covers much of the lower half.
    std::uint32_t green = 0;
    for (std::uint32_t y = h / 2; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            green += p[1] > p[0] + 10 && p[1] > p[2] + 10;
        }
    }
    EXPECT_GT(green, w * h / 8) << "grass shows";

    const std::string reference = std::string(source) + "/tests/scene/reference/kessa_yard_grass.png";
    if (std::getenv("TAVRIN_UPDATE_REFERENCES")) {
        ASSERT_TRUE(plat::WritePng(reference.c_str(), w, h, pixels.data()));
    }
    std::uint32_t refWidth = 0, refHeight = 0;
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(plat::ReadPng(reference.c_str(), refWidth, refHeight, expected)) << reference;
    ASSERT_EQ(refWidth * refHeight * 4, pixels.size());
    std::size_t off = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) off += std::abs(pixels[i] - expected[i]) > 3;
    EXPECT_LE(off, pixels.size() / 1000) << "channels more than 3 away from the reference";
}

}  // namespace
