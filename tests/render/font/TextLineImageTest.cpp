// A line of text in the font of data/ (its resource and page) queued and flushed through
// the renderer on the headless GL backend, compared with the reference picture of the
// text's corner of the screen. TAVRIN_UPDATE_REFERENCES=1 writes the reference anew (look
// at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderer.h"
#include "render/font/KQFontMgr.h"
#include "render/texture/KQTextureSurface.h"
#include "support/TestEnvironment.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TextLineImageTest, ALineOfTextDrawsAsTheReferenceShows) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string resource = ReadFile(std::string(source) + "/data/fonts/font_x.res");
    const std::string page = ReadFile(std::string(source) + "/data/textures/font_x.kqb");
    ASSERT_FALSE(resource.empty());

    plat::SetGfxBackend(plat::GfxBackend::Headless);
    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    struct Cleanup {
        ~Cleanup() {
            KQFontMgr::Destroy();
            if (KQRenderer::Get()) {
                KQRenderer::Get()->Shutdown();
                delete KQRenderer::Get();
            }
        }
    } cleanup;
    if (!renderer->Initialize(0, 8, "white.kqb")) TAVRIN_SKIP_WITHOUT_GL("no headless GL device");
    ASSERT_EQ(renderer->GetScreenWidth(), 640u);

    KQFontMgr* fonts = KQFontMgr::Create();
    ASSERT_TRUE(fonts->LoadFromBytes(reinterpret_cast<const std::uint8_t*>(resource.data()), resource.size(),
                                     "font_x.res"));
    // The page's texture comes from the file itself: the test drives hold no game data.
    KQComPtr<KQTextureSurface> surface = KQTextureSurface::CreateFromBytes(
        reinterpret_cast<const std::uint8_t*>(page.data()), page.size(), "font_x.kqb", 7);
    ASSERT_NE(surface, nullptr);
    KQTextureStage stage = fonts->GetPage(0)->GetTextureStage();
    stage.SetSurface(KQComPtr<IKQSurface>(surface.Get()));
    fonts->GetPage(0)->SetTextureStage(stage);

    renderer->BeginFrame(true, true, 0xFF000000u);
    fonts->DrawText(u"Tavrin 0123 fonts: \"Jq!\" ~\u00e9", 8, 8, KQColor(1.0f, 1.0f, 0.0f, 1.0f), 0u);
    fonts->Flush();
    plat::GfxDevice* device = renderer->GetDevice();
    std::vector<std::uint8_t> frame(640 * 480 * 4);
    ASSERT_EQ(device->ReadBackBuffer(frame.data(), frame.size()), plat::kGfxOk);
    renderer->Present();

    // The corner of the screen that holds the line: 256 x 32 pixels, opaque.
    constexpr int kWidth = 256, kHeight = 32;
    std::vector<std::uint8_t> pixels(kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        std::copy_n(&frame[static_cast<std::size_t>(y) * 640 * 4], kWidth * 4, &pixels[static_cast<std::size_t>(y) * kWidth * 4]);
    }
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;

    // Whatever the reference: yellow glyph pixels on the line, black above and below it,
    // no blue anywhere.
    int lit = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            EXPECT_LE(p[2], 2) << x << "," << y;
            if (p[0] > 128) {
                ++lit;
                EXPECT_TRUE(y >= 7 && y < 8 + 16) << x << "," << y;
            }
        }
    }
    EXPECT_GT(lit, 100);

    const std::string reference = std::string(source) + "/tests/render/reference/text_line.png";
    if (std::getenv("TAVRIN_UPDATE_REFERENCES")) {
        ASSERT_TRUE(plat::WritePng(reference.c_str(), kWidth, kHeight, pixels.data()));
    }
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(plat::ReadPng(reference.c_str(), width, height, expected)) << reference;
    ASSERT_EQ(width * height * 4, pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) worst = std::max(worst, std::abs(pixels[i] - expected[i]));
    EXPECT_LE(worst, 3);
}

}  // namespace
