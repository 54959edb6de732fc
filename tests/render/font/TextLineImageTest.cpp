// A line of text in the font of data/ (its resource and page) queued and flushed through
// the renderer on the headless image-test fixture, compared with the reference picture of
// the text's corner of the screen. TAVRIN_UPDATE_REFERENCES=1 writes the reference anew
// (look at it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/font/KQFontMgr.h"
#include "render/texture/KQTextureSurface.h"
#include "support/HeadlessImageTest.h"

namespace {

class TextLineImageTest : public tavrin::test::HeadlessRendererTest {
protected:
    void TearDown() override {
        KQFontMgr::Destroy();
        HeadlessRendererTest::TearDown();
    }
};

TEST_F(TextLineImageTest, ALineOfTextDrawsAsTheReferenceShows) {
    const std::string resource = Read(source + "/data/fonts/font_x.res");
    const std::string page = Read(source + "/data/textures/font_x.kqb");
    ASSERT_FALSE(resource.empty());
    ASSERT_EQ(width, 640u);

    KQFontMgr* fonts = KQFontMgr::Create();
    ASSERT_TRUE(fonts->LoadFromBytes(reinterpret_cast<const std::uint8_t*>(resource.data()), resource.size(),
                                     "font_x.res"));
    // The page's texture comes from the file itself.
    KQComPtr<KQTextureSurface> surface = KQTextureSurface::CreateFromBytes(
        reinterpret_cast<const std::uint8_t*>(page.data()), page.size(), "font_x.kqb", 7);
    ASSERT_NE(surface, nullptr);
    KQTextureStage stage = fonts->GetPage(0)->GetTextureStage();
    stage.SetSurface(KQComPtr<IKQSurface>(surface.Get()));
    fonts->GetPage(0)->SetTextureStage(stage);

    renderer->BeginFrame(true, true, 0xFF000000u);
    fonts->DrawText(u"Tavrin 0123 fonts: \"Jq!\" ~\u00e9", 8, 8, KQColor(1.0f, 1.0f, 0.0f, 1.0f), 0u);
    fonts->Flush();
    const std::vector<std::uint8_t> frame = Frame();
    renderer->Present();

    // The corner of the screen that holds the line: 256 x 32 pixels, opaque.
    constexpr std::uint32_t kWidth = 256, kHeight = 32;
    std::vector<std::uint8_t> pixels = Sample(frame, 0, 0, kWidth, kHeight, 1);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;

    // Whatever the reference: yellow glyph pixels on the line, black above and below it,
    // no blue anywhere.
    int lit = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            EXPECT_LE(p[2], 2) << x << "," << y;
            if (p[0] > 128) {
                ++lit;
                EXPECT_TRUE(y >= 7 && y < 8 + 16) << x << "," << y;
            }
        }
    }
    EXPECT_GT(lit, 100);
    ExpectReference(pixels, kWidth, kHeight, "text_line.png");
}

}  // namespace
