// The checker texture of data/ loaded as a texture surface, uploaded through the graphics
// layer and drawn on a 64 x 64 quad on the headless GL backend, compared with the
// reference picture. TAVRIN_UPDATE_REFERENCES=1 writes the reference anew (look at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/PngFile.h"
#include "render/texture/KQTextureSurface.h"

namespace {

struct Vertex {
    float x, y, z, rhw, u, v;
};

TEST(TexturedQuadImageTest, TheCheckerTextureDrawsAsItsFileSays) {
    const char* source = std::getenv("TAVRIN_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::ifstream in(std::string(source) + "/data/textures/checker.kqb", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KQComPtr<KQTextureSurface> surface = KQTextureSurface::CreateFromBytes(
        reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "checker.kqb", 0);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->GetWidth(), 64u);

    plat::SetGfxBackend(plat::GfxBackend::Headless);
    std::unique_ptr<plat::GfxSystem> system(plat::GfxCreateSystem());
    ASSERT_NE(system, nullptr);
    plat::GfxPresentParams params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 64;
    params.backBufferFormat = plat::kFmtLinX8R8G8B8;
    plat::GfxDevice* made = nullptr;
    ASSERT_EQ(system->CreateDevice(0, plat::kDeviceTypeHardware, 0, plat::kCreateHardwareVertexProcessing, params, &made),
              plat::kGfxOk);
    std::unique_ptr<plat::GfxDevice> device(made);

    plat::GfxTexture* texture = device->CreateTexture(surface->GetWidth(), surface->GetHeight(), surface->GetPixelData());
    ASSERT_NE(texture, nullptr);
    device->Clear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), plat::kGfxOk);
    device->SetViewport(plat::GfxViewport{0, 0, 64, 64, 0.0f, 1.0f});
    device->SetRenderState(plat::kRS_ZEnable, 0);
    device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, plat::kTSS_MinFilter, plat::kTexFilterPoint);
    device->SetTextureStageState(0, plat::kTSS_MagFilter, plat::kTexFilterPoint);
    device->SetTextureStageState(0, plat::kTSS_ColorOp, plat::kTopSelectArg1);
    device->SetTextureStageState(0, plat::kTSS_ColorArg1, plat::kTaTexture);
    device->SetTextureStageState(0, plat::kTSS_AlphaOp, plat::kTopSelectArg1);
    device->SetTextureStageState(0, plat::kTSS_AlphaArg1, plat::kTaTexture);
    device->SetVertexShader(plat::kFvfXyzRhw | plat::kFvfTex1);
    // The quad covers the screen, one texel a pixel.
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0.0f, 0.0f}, {63.5f, -0.5f, 0.5f, 1.0f, 1.0f, 0.0f},
                            {63.5f, 63.5f, 0.5f, 1.0f, 1.0f, 1.0f}, {-0.5f, 63.5f, 0.5f, 1.0f, 0.0f, 1.0f}};
    ASSERT_EQ(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(Vertex)), plat::kGfxOk);
    ASSERT_EQ(device->EndScene(), plat::kGfxOk);
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    ASSERT_EQ(device->ReadBackBuffer(pixels.data(), pixels.size()), plat::kGfxOk);
    device->SetTexture(0, nullptr);
    device->DestroyTexture(texture);

    // Whatever the reference: grey and white squares of 8 pixels, grey first.
    auto at = [&](int x, int y) { return static_cast<int>(pixels[(static_cast<std::size_t>(y) * 64 + x) * 4]); };
    EXPECT_NEAR(at(3, 3), 0x80, 2);
    EXPECT_NEAR(at(11, 3), 0xFF, 2);
    EXPECT_NEAR(at(11, 11), 0x80, 2);
    EXPECT_NEAR(at(60, 52), 0xFF, 2);

    const std::string reference = std::string(source) + "/tests/render/reference/checker_quad.png";
    if (std::getenv("TAVRIN_UPDATE_REFERENCES")) {
        ASSERT_TRUE(plat::WritePng(reference.c_str(), 64, 64, pixels.data()));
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
