// Shader start-up on the recording backend: the constant mode, the generated textures and
// their texels, the scratch block and its one user at a time, and the default state.
#include <gtest/gtest.h>

#include "render/shader/ShaderTestSupport.h"

namespace {

using tavrin::test::ShaderTest;

// Checks the texel formulas as plain functions first, then looks for the same values in the
// surfaces a started renderer holds, so a wrong texel can be told apart from a wrong upload. The
// first three tests need no device. Those on the fixture depend on its SetUp, which starts the
// renderer and registers the programs by name before the body runs. The scratch block is shared
// state: a test that takes it has to give it back.
TEST(ShaderTexelsTest, NormalisationCubeTexelsPackTheUnitDirection) {
    const struct {
        std::uint32_t face, u, v, texel;
    } cases[] = {
        {0, 0, 0, 0xFFC9C9C9u},   // (1, 1, 1)
        {4, 0, 0, 0xFF35C9C9u},   // (-1, 1, 1)
        {1, 63, 63, 0xFF3535C9u}, // (-1, -1, 1)
        {2, 63, 0, 0xFFC9C935u},  // (1, 1, -1)
        {5, 63, 63, 0xFF353535u}, // (-1, -1, -1)
    };
    // Each component of the unit vector maps from -1..1 to 0..255 and is cut, not rounded: 0.577
    // gives 201.1, so 0xC9, and -0.577 gives 53.9, so 0x35. x sits in bits 16 to 23, y in 8 to 15
    // and z in the low byte.
    for (const auto& c : cases) EXPECT_EQ(KQNormCubeTexel(c.face, c.u, c.v), c.texel) << c.face << " " << c.u;
}

TEST(ShaderTexelsTest, SpecularPowerTableRaisesTheColumnToTwiceTheRow) {
    // Row 0 is the power 0, so even column 0 gives full brightness there; that is why the zero
    // check below starts at row 1.
    for (std::uint32_t u = 0; u < 64; ++u) EXPECT_EQ(KQSpecPowerTexel(u, 0), 255) << "row 0, column " << u;
    for (std::uint32_t v = 1; v < 64; ++v) {
        EXPECT_EQ(KQSpecPowerTexel(0, v), 0) << "column 0, row " << v;
        EXPECT_EQ(KQSpecPowerTexel(63, v), 255) << "column 63, row " << v;
    }
    EXPECT_EQ(KQSpecPowerTexel(32, 1), 65);  // (32 / 63)^2 x 255 = 65.8
    EXPECT_EQ(KQSpecPowerTexel(60, 10), 96);  // (60 / 63)^20 x 255 = 96.1
}

TEST(ShaderTexelsTest, ScratchBlockIsTheScreenAndAThirdMore) {
    // 640 x 480 x 4 = 1228800, and a third more is 1638400. For one pixel 4 x 4 / 3 = 5.33 is cut
    // to 5.
    EXPECT_EQ(KQScratchSize(640, 480), 1638400u);
    EXPECT_EQ(KQScratchSize(1, 1), 5u);
}

class ShaderSystemTest : public ShaderTest {};

TEST_F(ShaderSystemTest, StartUpMakesTheGeneratedTexturesWithTheirTexels) {
    ASSERT_TRUE(AreShadersInitialized());
    ASSERT_NE(GetFlatBumpSurface(), nullptr);
    EXPECT_STREQ(GetFlatBumpSurface()->GetName(), "FlatBumpTex");
    EXPECT_EQ(GetFlatBumpSurface()->Texels(), std::vector<std::uint32_t>{0xFF8080FFu});
    // The texel word has alpha in its top byte and blue in its lowest, while the pixel data runs
    // red, green, blue, alpha.
    const std::uint8_t* rgba = GetFlatBumpSurface()->GetPixelData();
    EXPECT_EQ((std::vector<std::uint8_t>{rgba[0], rgba[1], rgba[2], rgba[3]}),
              (std::vector<std::uint8_t>{0x80, 0x80, 0xFF, 0xFF}));

    KQGeneratedSurface* cube = GetNormCubeSurface();
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "NormCubeTex");
    ASSERT_EQ(cube->Texels().size(), 6u * 64 * 64);
    EXPECT_EQ(cube->Texels()[0], 0xFFC9C9C9u);
    // Faces follow one another, 64 rows of 64 texels each, so face 5, row 63, column 63 is index
    // 24575, the last one.
    EXPECT_EQ(cube->Texels()[(5 * 64 + 63) * 64 + 63], 0xFF353535u);

    KQGeneratedSurface* power = GetSpecPowerSurface();
    ASSERT_NE(power, nullptr);
    EXPECT_STREQ(power->GetName(), "SpecPowerTex");
    ASSERT_EQ(power->Luminance().size(), 64u * 64);
    EXPECT_EQ(power->Luminance()[1 * 64 + 32], 65);
    EXPECT_EQ(GetBumpTestStage().GetSurface().Get(), GetFlatBumpStage().GetSurface().Get());
    EXPECT_EQ(GetSpotAttenuationStage().GetSurface().Get(), renderer->GetDefaultSurface().Get())
        << "no spotatten.kqb: the default surface";
    EXPECT_EQ(device->GetShaderConstantMode(), 1u);
    EXPECT_EQ(device->GetRenderState(plat::kRS_Lighting), 0u);
    // The cube is bound as the cube texture made for it.
    EXPECT_NE(renderer->GetSurfaceTexture(cube), nullptr);
}

TEST_F(ShaderSystemTest, TheScratchBlockHasOneUserAtATime) {
    const KQScratchMemory first = AcquireScratchMemory();
    EXPECT_NE(first.address, nullptr);
    EXPECT_EQ(first.size, KQScratchSize(renderer->GetScreenWidth(), renderer->GetScreenHeight()));
    // A second request does not wait: it comes back at once with a null address and size 0.
    const KQScratchMemory second = AcquireScratchMemory();
    EXPECT_EQ(second.address, nullptr);
    EXPECT_EQ(second.size, 0u);
    {
        KQOffscreenMemoryLock lock;
        EXPECT_EQ(lock.GetSize(), 0u) << "still held";
    }
    ReleaseScratchMemory();
    {
        KQOffscreenMemoryLock lock;
        EXPECT_EQ(lock.GetAddress(), first.address);
    }
    // This check takes the block itself, hence the release after it.
    EXPECT_NE(AcquireScratchMemory().size, 0u) << "the lock gave it back";
    ReleaseScratchMemory();
}

TEST_F(ShaderSystemTest, TheDefaultStateIsUnlitWithTheDefaultProgramsAndLayoutA) {
    // Switched on first, so that the 0 read below can only come from the call under test.
    device->SetRenderState(plat::kRS_SpecularEnable, 1);
    SetDefaultShaderState();
    EXPECT_EQ(device->GetRenderState(plat::kRS_SpecularEnable), 0u);
    EXPECT_STREQ(device->GetProgramName(plat::RecordingGfxDevice::GetProgramId(device->GetVertexProgram())),
                 "vsDefault");
    EXPECT_STREQ(device->GetProgramName(plat::RecordingGfxDevice::GetProgramId(device->GetPixelProgram())),
                 "psDefault");
    EXPECT_EQ(device->GetAttributeFormat().input[5].offset, 12u) << "layout A: colour after the position";
}

}  // namespace
