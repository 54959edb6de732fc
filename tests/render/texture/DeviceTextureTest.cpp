// Texture files on the device: DXT files upload compressed with every mip level they hold,
// decoded to RGBA levels when the device takes no S3TC; the device texture goes with its
// surface and is made again after a reload. The level checks of the graphics layer.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "core/files/KQModSystem.h"
#include "platform/gfx/GfxDevice.h"
#include "render/bitmap/KQB.h"
#include "render/RecordingRendererFixture.h"
#include "render/texture/KQTextureDecode.h"
#include "render/texture/KQTextureSurface.h"
#include "support/TestDrives.h"

namespace {

using plat::GfxOp;

// Builds small texture files in memory, turns them into surfaces and checks which levels are found
// and what the recording device is asked to create. The fixture's tests call Start first, then
// GetSurfaceTexture, which makes the device texture, and then read the recorded calls and sizes.
// The tests that go through names and console commands put their files on the d: drive before
// adding the disc mod. Two plain tests check the DDS decoder and the level check without a device.
// Header words are appended in the host's byte order, which fits the little-endian DDS layout on a
// little-endian host.
void U32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// A DXT DDS of the given side whose header claims mipCount levels (flag set when non-zero),
// followed by dataBytes bytes of blocks.
std::string DxtDds(const char* fourCC, std::uint32_t side, std::uint32_t mipCount, std::size_t dataBytes) {
    // After the four magic bytes come 31 words, 124 bytes, which is the size the first word
    // declares, so the blocks start at byte 128. Adding or dropping a word would shift all that
    // follows it.
    std::string out = "DDS ";
    U32(out, 124);
    U32(out, 0x1007 | (mipCount ? 0x20000u : 0));
    U32(out, side);
    U32(out, side);
    U32(out, 0);
    U32(out, 0);
    U32(out, mipCount);
    for (int i = 0; i < 11; ++i) U32(out, 0);
    U32(out, 32);
    U32(out, 0x4);
    out.append(fourCC, 4);
    for (int i = 0; i < 5; ++i) U32(out, 0);
    for (int i = 0; i < 5; ++i) U32(out, 0);
    // dataBytes is not checked against mipCount, which lets a test claim more levels than the file
    // holds. The filler value is arbitrary, as the tests compare formats, counts and sizes and not
    // colours.
    return out + std::string(dataBytes, '\x55');
}

KQComPtr<KQTextureSurface> Load(const std::string& file, const char* name) {
    // The length goes along with the pointer because the files contain zero bytes, which would end
    // a C string early.
    return KQTextureSurface::CreateFromBytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), name, 0);
}

TEST(DxtLevelsTest, TheChainEndsAtTheBytesAndTheSize) {
    struct Case {
        const char* what;
        std::string file;
        std::uint32_t dxt;
        std::size_t levels;
    };
    // A DXT1 block covers 4 x 4 texels in 8 bytes, so side 8 takes 32 bytes and sides 4, 2 and 1
    // take 8 each, 56 in all. With 44 bytes the third level has only 4 of its 8 and is dropped,
    // leaving 2. A count of 20 stops at the 1 x 1 level, giving 4. Without the flag one level is
    // taken although the bytes would hold four. DXT3 and DXT5 blocks have 16 bytes.
    const Case cases[] = {
        {"full chain", DxtDds("DXT1", 8, 4, 32 + 8 + 8 + 8), 1, 4},
        {"no count flag: one level", DxtDds("DXT1", 8, 0, 56), 1, 1},
        {"count beyond the size", DxtDds("DXT1", 8, 20, 200), 1, 4},
        {"cut inside level 2", DxtDds("DXT1", 8, 4, 32 + 8 + 4), 1, 2},
        {"DXT3", DxtDds("DXT3", 4, 3, 48), 3, 3},
        {"DXT5 top only", DxtDds("DXT5", 4, 3, 16), 5, 1},
    };
    for (const Case& c : cases) {
        KQDecodedTexture t;
        // A chain cut short is still a successful decode; only the number of levels drops.
        ASSERT_TRUE(KQDecodeDds(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size(), t)) << c.what;
        EXPECT_EQ(t.dxtFormat, c.dxt) << c.what;
        EXPECT_EQ(t.dxtLevels.size(), c.levels) << c.what;
    }
}

using DeviceTextureTest = tavrin::test::RecordingRendererTest;

TEST_F(DeviceTextureTest, DxtFilesUploadCompressedWithTheirLevels) {
    ASSERT_TRUE(Start());
    struct Case {
        const char* fourCC;
        std::uint32_t format;
        std::size_t blockBytes;
    };
    // DXT2 and DXT4 store their blocks like DXT3 and DXT5 and differ in having premultiplied
    // alpha, so each pair shares one device format.
    for (const Case c : {Case{"DXT1", plat::kFmtDXT1, 8}, Case{"DXT2", plat::kFmtDXT3, 16},
                         Case{"DXT3", plat::kFmtDXT3, 16}, Case{"DXT4", plat::kFmtDXT5, 16},
                         Case{"DXT5", plat::kFmtDXT5, 16}}) {
        // Side 8 needs 4 blocks, and the three smaller levels need one each, hence 7.
        KQComPtr<KQTextureSurface> surface = Load(DxtDds(c.fourCC, 8, 4, 7 * c.blockBytes), "wall.dds");
        ASSERT_NE(surface, nullptr) << c.fourCC;
        // Clears the record so that the count of 1 and call 0 below belong to this round, without
        // the previous round's upload or the release of its surface.
        device->Forget();
        ASSERT_NE(renderer->GetSurfaceTexture(surface.Get()), nullptr) << c.fourCC;
        ASSERT_EQ(device->CountCalls(GfxOp::CreateTextureLevels), 1u);
        const plat::GfxCall call = device->GetCalls()[0];
        EXPECT_EQ(call.a, c.format) << c.fourCC;
        EXPECT_EQ(call.b, 8u);
        EXPECT_EQ(call.d, 4u) << "levels";
        EXPECT_EQ(device->GetLastLevelSizes(),
                  (std::vector<std::size_t>{4 * c.blockBytes, c.blockBytes, c.blockBytes, c.blockBytes}));
        std::uint32_t system = 0, video = 0;
        surface->GetMemoryUsage(system, video);
        // Video memory counts the whole chain: 56 bytes for DXT1, 112 for the others.
        EXPECT_EQ(video, 7 * c.blockBytes);
    }
}

TEST_F(DeviceTextureTest, ABitmapsStoredLevelsUploadAsRgbaLevels) {
    ASSERT_TRUE(Start());
    KQB image;
    ASSERT_TRUE(image.Create(16, 16, 8, 8, 8, 8));
    std::memset(image.GetPixels(), 0x10, 16 * 16 * 4);
    // The result counts the levels below the top one, so index 0 here is the 8 x 8 level.
    // GetRgbaMip below is numbered the same way, while GetLevelCount includes the top and gives 2.
    ASSERT_EQ(image.AllocateMipMaps(), 1u);
    // The value differs from the top level's, so the check below shows that the stored level was
    // kept and not scaled down from the top.
    std::memset(image.GetMipMapPixels(0), 0x5A, 8 * 8 * 4);
    std::ostringstream out;
    image.Write(out);
    KQComPtr<KQTextureSurface> surface = Load(out.str(), "grass.kqb");
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->GetLevelCount(), 2u);
    EXPECT_EQ(surface->GetRgbaMip(0)[0], 0x5A);
    ASSERT_NE(renderer->GetSurfaceTexture(surface.Get()), nullptr);
    ASSERT_EQ(device->CountCalls(GfxOp::CreateTextureLevels), 1u);
    // Index 0 relies on Start and the loading leaving no recorded calls behind, since nothing is
    // forgotten first.
    EXPECT_EQ(device->GetCalls()[0].a, plat::kFmtA8R8G8B8);
    EXPECT_EQ(device->GetLastLevelSizes(), (std::vector<std::size_t>{16 * 16 * 4, 8 * 8 * 4}));
    std::uint32_t system = 0, video = 0;
    surface->GetMemoryUsage(system, video);
    EXPECT_EQ(video, (16u * 16 + 8 * 8) * 4);
}

TEST_F(DeviceTextureTest, WithoutS3tcTheLevelsAreDecoded) {
    ASSERT_TRUE(Start());
    // This has to come before GetSurfaceTexture, where the upload happens and the format is
    // chosen.
    device->SetCompressedTextures(false);
    KQComPtr<KQTextureSurface> surface = Load(DxtDds("DXT5", 8, 4, 7 * 16), "wall.dds");
    ASSERT_NE(renderer->GetSurfaceTexture(surface.Get()), nullptr);
    ASSERT_EQ(device->CountCalls(GfxOp::CreateTextureLevels), 1u);
    EXPECT_EQ(device->GetCalls()[0].a, plat::kFmtA8R8G8B8);
    // Four bytes a texel for sides 8, 4, 2 and 1; the smallest levels are no longer rounded up to
    // whole blocks.
    EXPECT_EQ(device->GetLastLevelSizes(), (std::vector<std::size_t>{256, 64, 16, 4}));
}

TEST_F(DeviceTextureTest, TheTextureGoesWithItsSurfaceAndComesBackAfterAReload) {
    ASSERT_TRUE(Start());
    KQModSystem mods;
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "devtex/crate.dds", DxtDds("DXT1", 4, 0, 8)));
    mods.AddDiscMod();
    KQComPtr<IKQSurface> crate = renderer->GetSurface("crate.dds", 0);
    ASSERT_EQ(crate->GetWidth(), 4u);
    // A borrowed pointer: the texture is destroyed with the reload below, so it must not be used
    // after that.
    plat::GfxTexture* texture = renderer->GetSurfaceTexture(crate.Get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(renderer->GetSurfaceTexture(crate.Get()), texture) << "made once";
    EXPECT_EQ(device->CountCalls(GfxOp::CreateTextureLevels), 1u);

    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "devtex/crate.dds", DxtDds("DXT1", 8, 0, 32)));
    KQConsole& console = tavrin::test::ReadyConsole();
    // The reload works on the same surface object, so the reference held here sees the new width.
    // It destroys the old device texture, and the creation count is checked once the texture has
    // been asked for again.
    console.Execute(false, "ReloadSurface crate.dds");
    EXPECT_EQ(device->CountCalls(GfxOp::DestroyTexture), 1u);
    EXPECT_EQ(crate->GetWidth(), 8u);
    ASSERT_NE(renderer->GetSurfaceTexture(crate.Get()), nullptr);
    EXPECT_EQ(device->CountCalls(GfxOp::CreateTextureLevels), 2u);

    crate = nullptr;  // the last reference: the surface and its texture go
    EXPECT_EQ(device->CountCalls(GfxOp::DestroyTexture), 2u);
    EXPECT_EQ(renderer->GetSurfaceManager().GetCount(), 0u);
}

TEST_F(DeviceTextureTest, ConsoleCommandsReloadAndListSurfaces) {
    ASSERT_TRUE(Start());
    KQModSystem mods;
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "devtex/level_rock.dds", DxtDds("DXT1", 4, 0, 8)));
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "devtex/hero_face.dds", DxtDds("DXT1", 4, 0, 8)));
    mods.AddDiscMod();
    KQComPtr<IKQSurface> rock = renderer->GetSurface("level_rock", 0);
    KQComPtr<IKQSurface> face = renderer->GetSurface("hero_face", 1);
    std::string printed;
    KQConsole& console = tavrin::test::ReadyConsole();
    // A lambda converts to a plain function pointer only if it captures nothing, so it reaches the
    // test's string through a static, which needs no capture.
    static std::string* sink = nullptr;
    sink = &printed;
    console.SetOutputCallback([](const char* text) { *sink += text; });

    console.Execute(false, "ReloadSurface");
    console.Execute(false, "ReloadSurface a b");
    EXPECT_EQ(printed, "Usage: ReloadSurface <filename>\nUsage: ReloadSurface <filename>\n");
    printed.clear();
    console.Execute(false, "ReloadSurface missing.dds");
    EXPECT_EQ(printed, "") << "a name not registered does nothing";

    // Level is the name of memory block 0, where the rock was loaded; the face is in block 1 and
    // stays out. The command prints the filter in lower case.
    console.Execute(false, "displayloadedsurfaces Level");
    EXPECT_NE(printed.find("KQSurfaceManager: DisplayLoadedSurfaces level\n"), std::string::npos);
    EXPECT_NE(printed.find("level_rock.dds"), std::string::npos);
    EXPECT_EQ(printed.find("hero_face.dds"), std::string::npos) << "the filter selects by memory block";
    EXPECT_NE(printed.find("(Total Number of Surfaces) 1."), std::string::npos);
    printed.clear();
    console.Execute(false, "displayloadedsurfaces");
    EXPECT_NE(printed.find("(Total Number of Surfaces) 2."), std::string::npos);

    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "devtex/hero_face.dds", DxtDds("DXT1", 8, 0, 32)));
    // Takes no name and reloads the registered surfaces; the face shows it, as its file has just
    // grown from side 4 to 8.
    console.Execute(false, "ReloadSurfaces");
    EXPECT_EQ(face->GetWidth(), 8u);
    // The callback writes to a string local to this test, so it must be taken off before the
    // string goes.
    console.SetOutputCallback(nullptr);
}

TEST(GfxLevelsTest, LevelsMustBeWholeAndFollowTheChain) {
    // All levels point at this one buffer, so it must be at least as large as the largest size
    // used below, 1024.
    std::vector<std::uint8_t> bytes(1024);
    auto levels = [&](std::initializer_list<std::size_t> sizes) {
        std::vector<plat::GfxTextureLevel> out;
        for (std::size_t size : sizes) out.push_back(plat::GfxTextureLevel{bytes.data(), size});
        return out;
    };
    struct Case {
        const char* what;
        std::uint32_t format, width, height;
        std::vector<plat::GfxTextureLevel> levels;
        bool ok;
    };
    // A 4 x 2 RGBA image has levels of 32, 8 and 4 bytes; a fourth would go past 1 x 1 and is
    // refused. A 6 x 6 DXT1 image rounds up to 2 x 2 blocks, 32 bytes, then 3 x 3 and 1 x 1 take
    // one block of 8 each. One 4 x 4 DXT5 block needs 16 bytes, so 15 fails.
    const Case cases[] = {
        {"rgba chain", plat::kFmtA8R8G8B8, 4, 2, levels({32, 8, 4}), true},
        {"rgba one level too many", plat::kFmtA8R8G8B8, 4, 2, levels({32, 8, 4, 4}), false},
        {"rgba short level", plat::kFmtA8R8G8B8, 4, 2, levels({32, 7}), false},
        {"dxt1 blocks round up", plat::kFmtDXT1, 6, 6, levels({32, 8, 8}), true},
        {"dxt5 short", plat::kFmtDXT5, 4, 4, levels({15}), false},
        {"unknown format", 0x99, 4, 4, levels({64}), false},
        {"no side", plat::kFmtDXT1, 0, 4, levels({8}), false},
        {"too wide", plat::kFmtDXT1, 8192, 4, levels({1024}), false},
        {"no levels", plat::kFmtDXT1, 4, 4, {}, false},
    };
    for (const Case& c : cases) {
        // An empty list is passed as a count of 0 with a null pointer, and the check must answer
        // false for it.
        EXPECT_EQ(plat::GfxCheckTextureLevels(c.format, c.width, c.height, static_cast<std::uint32_t>(c.levels.size()),
                                              c.levels.empty() ? nullptr : c.levels.data()),
                  c.ok)
            << c.what;
    }
}

}  // namespace
