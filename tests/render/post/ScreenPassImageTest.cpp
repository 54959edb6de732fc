// The colour remap, the bloom and the zoom blur on the headless GL backend: a known picture
// in the back buffer, the pass over it, the result against reference pictures and against
// what the remap rows, the zoom texture and its mask say; the colour grades of data/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "render/post/KQPostBlits.h"
#include "render/post/KQPostProcessingManager.h"
#include "render/shader/KQShaderSystem.h"
#include "support/HeadlessImageTest.h"

namespace {

// Draws known pictures into a real GL back buffer, runs one screen pass over them and reads the
// frame back to compare it with numbers or stored crops. SetUp gives the post-processing manager a
// small remap table built by hand, so expected colours can be worked out on paper. A test then
// calls Paint, usually keeps a copy from Frame, calls the pass and reads Frame again. The pass
// overwrites the back buffer, so Paint must come before each new pass. The gradients and probe
// points assume a frame of 640 by 480.
class ScreenPassImageTest : public tavrin::test::HeadlessRendererTest {
protected:
    void SetUp() override {
        HeadlessRendererTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so without
        // this check the code below would go on with a renderer that may not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        gPostProcessSettings = KQPostProcessSettings();
        // Rows of the remap texture: 0 inverts, 7 keeps only what is brighter than 200.
        remap = KQGeneratedSurface::Create("remaptest", 256, 8);
        for (int row = 0; row < 8; ++row) {
            for (int i = 0; i < 256; ++i) {
                std::uint8_t* p = &remap->Pixels()[static_cast<std::size_t>(row * 256 + i) * 4];
                // Rows 1 to 6 map each value to itself. For an input of 250, row 0 gives 5 and row
                // 7 gives 250; for an input of 150, row 7 gives 0.
                const int value = row == 0 ? 255 - i : (row == 7 ? (i >= 200 ? i : 0) : i);
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(value);
                p[3] = 255;
            }
        }
        renderer->GetPostProcessingManager()->SetRemapTexture(KQComPtr<IKQSurface>(remap.Get()));
    }
    // GoogleTest calls this even when SetUp was skipped or failed, hence the null checks. The
    // manager is switched to the default surface and the renderer forgets the texture made for the
    // table while the pointer is still held; the base tears the renderer down last.
    void TearDown() override {
        gPostProcessSettings = KQPostProcessSettings();
        if (renderer && renderer->GetPostProcessingManager())
            renderer->GetPostProcessingManager()->SetRemapTexture(renderer->GetDefaultSurface());
        if (renderer && remap.Get()) renderer->ForgetSurfaceTexture(remap.Get());
        remap = nullptr;
        HeadlessRendererTest::TearDown();
    }

    // Fills the back buffer with a picture made by fill(x, y, rgba).
    template <typename Fill>
    void Paint(Fill fill) {
        // Packed RGBA, four bytes a pixel, rows without padding; fill gets a pointer to the first
        // of the four bytes and must write all of them it cares about, the rest staying zero.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) fill(x, y, &rgba[(static_cast<std::size_t>(y) * width + x) * 4]);
        }
        plat::GfxTexture* picture = device->CreateTexture(width, height, rgba.data());
        // A failure here leaves only Paint, not the test that called it.
        ASSERT_NE(picture, nullptr);
        const KQPostViewport full{0, 0, width, height};
        KQSetPostTarget(nullptr, full);
        // Depth test and blending are switched off so that the picture replaces the old frame
        // whatever an earlier pass left set.
        device->SetRenderState(plat::kRS_ZEnable, 0);
        device->SetRenderState(plat::kRS_AlphaBlendEnable, 0);
        KQPostPassPrograms("psCopyTex0");
        KQBlitTexture(KQBlitSource{picture, false}, 1, nullptr, full);
        // The picture is taken off stage 0 before it is destroyed, so the device is not left with
        // a dead texture bound.
        device->SetTexture(0, nullptr);
        device->DestroyTexture(picture);
    }

    KQComPtr<KQGeneratedSurface> remap;
};

TEST_F(ScreenPassImageTest, ColourRemapRecoloursThroughTheRows) {
    Paint([](std::uint32_t x, std::uint32_t y, std::uint8_t* p) {
        // Red runs from 0 at the left edge to 255 at x = 639, and green likewise down to y = 479,
        // so the probes below meet many different levels.
        p[0] = static_cast<std::uint8_t>(x * 255 / 639);
        p[1] = static_cast<std::uint8_t>(y * 255 / 479);
        p[2] = ((x / 16 + y / 16) % 2) ? 200 : 30;
        p[3] = 255;
    });
    // The expected values come from the frame as read back, not from the formula, so rounding in
    // Paint's own blit does not count against the pass.
    const std::vector<std::uint8_t> before = Frame();
    KQColorRemapValues values;
    values.remapOn = true;
    renderer->GetPostProcessingManager()->ColorRemap(KQPostViewport{0, 0, width, height}, values);
    const std::vector<std::uint8_t> after = Frame();
    // Row 0 inverts every channel.
    for (const auto& [x, y] : {std::pair{10u, 10u}, std::pair{320u, 100u}, std::pair{600u, 470u}, std::pair{33u, 250u}}) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(At(after, x, y, c), 255 - At(before, x, y, c), 2) << x << "," << y;
    }
    // The 64-pixel crop starts at 288, 208 and so is centred on 320, 240, the middle of the frame.
    ExpectReference(Crop(after, 288, 208, 64), 64, "color_remap.png");

    // Half the row 0 and half the row 7, desaturated: grey levels mixed from both.
    KQColorRemapValues mixed = values;
    mixed.remapRow2 = 7;
    mixed.remapBlend = 0.5f;
    mixed.remapDesat = 1.0f;
    Paint([](std::uint32_t, std::uint32_t, std::uint8_t* p) {
        p[0] = 250;
        p[1] = 250;
        p[2] = 250;
        p[3] = 255;
    });
    renderer->GetPostProcessingManager()->ColorRemap(KQPostViewport{0, 0, width, height}, mixed);
    const std::vector<std::uint8_t> blended = Frame();
    // Row 0 turns 250 into 5 and row 7 leaves it at 250; the half-and-half mix is 127 in whole
    // numbers, with 2 levels of tolerance.
    EXPECT_NEAR(At(blended, 5, 5, 0), (5 + 250) / 2, 2);
    EXPECT_EQ(At(blended, 5, 5, 0), At(blended, 5, 5, 2));
}

TEST_F(ScreenPassImageTest, BloomGlowsAroundBrightPixelsOnly) {
    Paint([](std::uint32_t x, std::uint32_t y, std::uint8_t* p) {
        // Two squares of 40 pixels on the same lines, one at 255 and one at 150, lie on either
        // side of the 200 at which row 7 starts to let values through.
        const bool square = x >= 300 && x < 340 && y >= 220 && y < 260;
        const bool dim = x >= 100 && x < 140 && y >= 220 && y < 260;
        const std::uint8_t v = square ? 255 : (dim ? 150 : 0);
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
    });
    KQColorRemapValues values;
    values.bloomOn = true;
    renderer->GetPostProcessingManager()->ColorRemap(KQPostViewport{0, 0, width, height}, values);
    const std::vector<std::uint8_t> frame = Frame();
    EXPECT_EQ(At(frame, 320, 240, 0), 255) << "the bright square stays";
    // This probe is 6 pixels left of the bright square's edge at 300; the one at 94 is 6 pixels
    // left of the dim square's edge at 100, so both are judged at the same distance.
    EXPECT_GT(At(frame, 294, 240, 0), 20) << "it glows past its edge";
    EXPECT_EQ(At(frame, 94, 240, 0), 0) << "a dim square does not glow";
    EXPECT_EQ(At(frame, 120, 240, 0), 150) << "nor is it changed";
    EXPECT_EQ(At(frame, 20, 20, 0), 0);
    ExpectReference(Crop(frame, 288, 208, 64), 64, "bloom.png");
}

TEST_F(ScreenPassImageTest, ZoomBlurBlursTheRimAndLeavesTheCentre) {
    // A fine checker: any blur greys it.
    Paint([](std::uint32_t x, std::uint32_t y, std::uint8_t* p) {
        const std::uint8_t v = ((x / 4 + y / 4) % 2) ? 255 : 0;
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
    });
    const std::vector<std::uint8_t> before = Frame();
    renderer->GetPostProcessingManager()->ZoomBlur(KQPostViewport{0, 0, width, height}, 1.0f);
    const std::vector<std::uint8_t> after = Frame();
    // The mask lets nothing in at the centre.
    for (std::uint32_t x = 316; x < 324; ++x) EXPECT_EQ(At(after, x, 240, 0), At(before, x, 240, 0)) << x;
    // Toward the corners the checker is blurred toward grey and tinted cool by the texture.
    int spread = 0;
    for (std::uint32_t x = 8; x < 24; ++x) spread = std::max(spread, At(after, x, 12, 2) - At(after, x + 1, 12, 2));
    EXPECT_LT(spread, 200) << "the hard edges are gone at the rim";
    int redBelowBlue = 0;
    // Adds 1 for each pixel whose red is no higher than its blue; all 16 must pass for the sum to
    // reach 16.
    for (std::uint32_t x = 8; x < 24; ++x) redBelowBlue += At(after, x, 12, 0) <= At(after, x, 12, 2);
    EXPECT_EQ(redBelowBlue, 16);
    ExpectReference(Crop(after, 0, 0, 64), 64, "zoom_blur.png");
}

TEST_F(ScreenPassImageTest, TheGradesOfDataKeepOrRecolourThePicture) {
    // Replaces the hand-made table from SetUp with the real one; TearDown puts the default surface
    // back.
    renderer->GetPostProcessingManager()->SetRemapTexture(renderer->GetSurface("colorremap.bmp", 6));
    const auto grey = [](std::uint32_t x, std::uint32_t, std::uint8_t* p) {
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x * 255 / 639);
        p[3] = 255;
    };
    Paint(grey);
    const std::vector<std::uint8_t> before = Frame();
    KQColorRemapValues values;
    values.remapOn = true;
    renderer->GetPostProcessingManager()->ColorRemap(KQPostViewport{0, 0, width, height}, values);
    const std::vector<std::uint8_t> kept = Frame();
    for (std::uint32_t x : {5u, 200u, 400u, 630u}) EXPECT_NEAR(At(kept, x, 100, 1), At(before, x, 100, 1), 3) << x;
    // Row 1, night vision: green above red and blue.
    Paint(grey);
    // With both rows the same, the blend between them cannot change the result. At x = 320 the
    // painted grey is 127, and green must end up more than 60 levels above the other two channels.
    values.remapRow1 = values.remapRow2 = 1;
    renderer->GetPostProcessingManager()->ColorRemap(KQPostViewport{0, 0, width, height}, values);
    const std::vector<std::uint8_t> night = Frame();
    EXPECT_GT(At(night, 320, 100, 1), At(night, 320, 100, 0) + 60);
    EXPECT_GT(At(night, 320, 100, 1), At(night, 320, 100, 2) + 60);
}

}  // namespace
