// The checker texture of data/ loaded as a texture surface, uploaded through the graphics
// layer and drawn on a 64 x 64 quad in the corner of the headless image-test fixture's
// screen, compared with the reference picture. TAVRIN_UPDATE_REFERENCES=1 writes the
// reference anew (look at it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "render/texture/KQDeviceTexture.h"
#include "render/texture/KQTextureSurface.h"
#include "support/HeadlessImageTest.h"

namespace {

struct Vertex {
    float x, y, z, rhw, u, v;
};

class TexturedQuadImageTest : public tavrin::test::HeadlessRendererTest {
protected:
    // Point-sampled, untransformed quads of texture stage 0 on the device's fixed stage (no
    // program of the renderer's left bound), no depth test.
    void DrawTexturedQuads(plat::GfxTexture* texture) {
        device->SetVertexProgram(nullptr);
        device->SetPixelProgram(nullptr);
        device->SetRenderState(plat::kRS_ZEnable, 0);
        device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, plat::kTSS_MinFilter, plat::kTexFilterPoint);
        device->SetTextureStageState(0, plat::kTSS_MagFilter, plat::kTexFilterPoint);
        device->SetTextureStageState(0, plat::kTSS_MipFilter, plat::kTexFilterPoint);
        device->SetTextureStageState(0, plat::kTSS_ColorOp, plat::kTopSelectArg1);
        device->SetTextureStageState(0, plat::kTSS_ColorArg1, plat::kTaTexture);
        device->SetTextureStageState(0, plat::kTSS_AlphaOp, plat::kTopSelectArg1);
        device->SetTextureStageState(0, plat::kTSS_AlphaArg1, plat::kTaTexture);
        device->SetVertexShader(plat::kFvfXyzRhw | plat::kFvfTex1);
    }
    plat::GfxResult Quad(float x0, float y0, float side) {
        const Vertex corners[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, 0.0f, 0.0f},
                                   {x0 + side - 0.5f, y0 - 0.5f, 0.5f, 1.0f, 1.0f, 0.0f},
                                   {x0 + side - 0.5f, y0 + side - 0.5f, 0.5f, 1.0f, 1.0f, 1.0f},
                                   {x0 - 0.5f, y0 + side - 0.5f, 0.5f, 1.0f, 0.0f, 1.0f}};
        return device->DrawPrimitiveUP(plat::kPrimQuadList, 1, corners, sizeof(Vertex));
    }
};

TEST_F(TexturedQuadImageTest, TheCheckerTextureDrawsAsItsFileSays) {
    const std::string file = Read(source + "/data/textures/checker.kqb");
    KQComPtr<KQTextureSurface> surface = KQTextureSurface::CreateFromBytes(
        reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "checker.kqb", 0);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->GetWidth(), 64u);

    plat::GfxTexture* texture = device->CreateTexture(surface->GetWidth(), surface->GetHeight(), surface->GetPixelData());
    ASSERT_NE(texture, nullptr);
    renderer->SetViewport(0, 0, width, height);
    device->Clear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), plat::kGfxOk);
    DrawTexturedQuads(texture);
    // The quad covers the corner, one texel a pixel.
    ASSERT_EQ(Quad(0, 0, 64), plat::kGfxOk);
    ASSERT_EQ(device->EndScene(), plat::kGfxOk);
    const std::vector<std::uint8_t> pixels = Crop(Frame(), 0, 0, 64);
    device->SetTexture(0, nullptr);
    device->DestroyTexture(texture);

    // Whatever the reference: grey and white squares of 8 pixels, grey first.
    auto at = [&](int x, int y) { return static_cast<int>(pixels[(static_cast<std::size_t>(y) * 64 + x) * 4]); };
    EXPECT_NEAR(at(3, 3), 0x80, 2);
    EXPECT_NEAR(at(11, 3), 0xFF, 2);
    EXPECT_NEAR(at(11, 11), 0x80, 2);
    EXPECT_NEAR(at(60, 52), 0xFF, 2);
    ExpectReference(pixels, 64, "checker_quad.png");
}

// A DDS of DXT1 blocks, 8 x 8 with its four levels, each level one solid colour: red,
// green, blue, white.
std::string FourColourDds() {
    auto u32 = [](std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    std::string out = "DDS ";
    for (std::uint32_t v : {124u, 0x21007u, 8u, 8u, 0u, 0u, 4u}) u32(out, v);
    for (int i = 0; i < 11; ++i) u32(out, 0);
    for (std::uint32_t v : {32u, 0x4u}) u32(out, v);
    out += "DXT1";
    for (int i = 0; i < 10; ++i) u32(out, 0);
    const std::uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const int blocks[4] = {4, 1, 1, 1};
    for (int level = 0; level < 4; ++level) {
        for (int b = 0; b < blocks[level]; ++b) {
            u32(out, colours[level] | (static_cast<std::uint32_t>(colours[level]) << 16));  // both end points
            u32(out, 0);                                                                   // every texel the first
        }
    }
    return out;
}

// The DXT texture reaches GL compressed when the driver has S3TC, decoded otherwise; either
// way a magnified quad shows level 0 and a quad a quarter of the texture's size level 2.
TEST_F(TexturedQuadImageTest, DxtLevelsDrawOnTheHeadlessDevice) {
    const std::string file = FourColourDds();
    KQComPtr<KQTextureSurface> surface = KQTextureSurface::CreateFromBytes(
        reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "levels.dds", 0);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->GetLevelCount(), 4u);
    RecordProperty("s3tc", device->SupportsCompressedTextures() ? "yes" : "no");

    tavrin::test::ChannelCapture log(0);
    plat::GfxTexture* texture = KQCreateDeviceTexture(*device, *surface);
    ASSERT_NE(texture, nullptr);
    renderer->SetViewport(0, 0, width, height);
    device->Clear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), plat::kGfxOk);
    DrawTexturedQuads(texture);
    ASSERT_EQ(Quad(0, 0, 32), plat::kGfxOk);
    ASSERT_EQ(Quad(40, 40, 2), plat::kGfxOk);
    ASSERT_EQ(device->EndScene(), plat::kGfxOk);
    const std::vector<std::uint8_t> pixels = Crop(Frame(), 0, 0, 64);
    device->SetTexture(0, nullptr);
    device->DestroyTexture(texture);

    auto rgb = [&](int x, int y) {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * 64 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(10, 10), (std::vector<int>{255, 0, 0})) << "level 0";
    EXPECT_EQ(rgb(40, 40), (std::vector<int>{0, 0, 255})) << "level 2";
    if (!device->SupportsCompressedTextures()) {
        EXPECT_NE(log.Text().find("DXT textures are decoded to RGBA"), std::string::npos);
    }
}

}  // namespace
