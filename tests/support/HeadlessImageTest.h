// The one fixture of the GL image tests: a renderer on the headless GL backend with the
// shader files of data/, its default texture and the post-processing textures on the test's
// d: drive; frames read back, cropped and compared with reference PNGs
// (TAVRIN_UPDATE_REFERENCES=1 writes them anew: look at them); a room of fixed ambient
// light, a camera looking straight down, grid meshes and packed normals for the scenes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/KQModSystem.h"
#include "platform/gfx/PngFile.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderer.h"
#include "render/KQRoomLights.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/KQShaderDevice.h"
#include "render/shader/KQShaderMesh.h"
#include "render/shader/KQShaderSystem.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace tavrin::test {

class HeadlessRendererTest : public testing::Test {
protected:
    void SetUp() override {
        source = tavrin::test::SourceDir();
        if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        for (const auto& entry : std::filesystem::directory_iterator(source + "/data/shaders")) {
            ASSERT_TRUE(WriteHostFile('d', "shaders/" + entry.path().filename().string(), Read(entry.path().string())));
        }
        // The default texture and the ones post-processing loads at start-up.
        for (const char* texture : {"white.kqb", "colorremap.kqb", "zoomtexture.kqb", "zoommask.kqb"}) {
            const std::string name = std::string("textures/") + texture;
            ASSERT_TRUE(WriteHostFile('d', name, Read(source + "/data/" + name))) << name;
        }
        mods.AddDiscMod();
        plat::SetGfxBackend(plat::GfxBackend::Headless);
        renderer = KQDirect3DRenderer::Create();
        ASSERT_NE(renderer, nullptr);
        if (!renderer->Initialize(0, 8, "white.kqb")) {
            delete renderer;
            renderer = nullptr;
            TAVRIN_SKIP_WITHOUT_GL("no headless GL");
        }
        device = renderer->GetDevice();
        width = renderer->GetScreenWidth();
        height = renderer->GetScreenHeight();
    }
    void TearDown() override {
        delete renderer;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The back buffer, RGBA rows top to bottom.
    std::vector<std::uint8_t> Frame() {
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 4);
        EXPECT_EQ(device->ReadBackBuffer(frame.data(), frame.size()), plat::kGfxOk);
        return frame;
    }
    // A side x side piece of the frame from (x, y).
    std::vector<std::uint8_t> Crop(const std::vector<std::uint8_t>& frame, std::uint32_t x, std::uint32_t y,
                                   std::uint32_t side) const {
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(side) * side * 4);
        for (std::uint32_t row = 0; row < side; ++row) {
            std::copy_n(&frame[(static_cast<std::size_t>(y + row) * width + x) * 4], side * 4,
                        &piece[static_cast<std::size_t>(row) * side * 4]);
        }
        return piece;
    }
    // Compares a width x height picture with tests/<directory>/reference/<name>: every
    // channel within 3, but for at most `allowedOff` channels (TAVRIN_UPDATE_REFERENCES=1
    // writes the reference first).
    void ExpectReference(const std::vector<std::uint8_t>& pixels, std::uint32_t pictureWidth,
                         std::uint32_t pictureHeight, const char* name, const char* directory = "render",
                         std::size_t allowedOff = 0) {
        const std::string reference = source + "/tests/" + directory + "/reference/" + name;
        if (std::getenv("TAVRIN_UPDATE_REFERENCES")) {
            std::filesystem::create_directories(source + "/tests/" + directory + "/reference");
            ASSERT_TRUE(plat::WritePng(reference.c_str(), pictureWidth, pictureHeight, pixels.data()));
        }
        std::uint32_t refWidth = 0, refHeight = 0;
        std::vector<std::uint8_t> expected;
        ASSERT_TRUE(plat::ReadPng(reference.c_str(), refWidth, refHeight, expected)) << reference;
        ASSERT_EQ(refWidth, pictureWidth) << name;
        ASSERT_EQ(refHeight, pictureHeight) << name;
        ASSERT_EQ(expected.size(), pixels.size()) << name;
        int worst = 0;
        std::size_t off = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const int difference = std::abs(pixels[i] - expected[i]);
            worst = std::max(worst, difference);
            off += difference > 3;
        }
        EXPECT_LE(off, allowedOff) << name << ": channels more than 3 away from the reference (the worst " << worst
                                   << ")";
    }
    // The same for a square picture.
    void ExpectReference(const std::vector<std::uint8_t>& pixels, std::uint32_t side, const char* name,
                         const char* directory = "render") {
        ExpectReference(pixels, side, side, name, directory);
    }
    // Every step-th pixel of every step-th row of a frame, from (x, y), w x h of them.
    std::vector<std::uint8_t> Sample(const std::vector<std::uint8_t>& frame, std::uint32_t x, std::uint32_t y,
                                     std::uint32_t w, std::uint32_t h, std::uint32_t step) const {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
        for (std::uint32_t row = 0; row < h; ++row) {
            for (std::uint32_t column = 0; column < w; ++column) {
                std::copy_n(&frame[(static_cast<std::size_t>(y + row * step) * width + x + column * step) * 4], 4,
                            &pixels[(static_cast<std::size_t>(row) * w + column) * 4]);
            }
        }
        return pixels;
    }
    int At(const std::vector<std::uint8_t>& frame, std::uint32_t x, std::uint32_t y, int channel) const {
        return frame[(static_cast<std::size_t>(y) * width + x) * 4 + static_cast<std::size_t>(channel)];
    }

    std::string source;
    KQModSystem mods;
    KQDirect3DRenderer* renderer = nullptr;
    plat::GfxDevice* device = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The shaders' current room: a fixed ambient light and no sun. Installed while it lives.
class AmbientRoom final : public KQRoomLights {
public:
    explicit AmbientRoom(float level) : mAmbient(level, level, level, 1.0f), mPrevious(KQRoomLights::Set(this)) {}
    ~AmbientRoom() override { KQRoomLights::Set(mPrevious); }
    AmbientRoom(const AmbientRoom&) = delete;
    AmbientRoom& operator=(const AmbientRoom&) = delete;
    KQColor* GetAmbientColor() override { return &mAmbient; }
    KQColor* GetSunColor() override { return nullptr; }
    KQVector3* GetSunDirection() override { return nullptr; }
    const KQColor* GetCurrentAmbientColor() override { return &mAmbient; }

private:
    KQColor mAmbient;
    KQRoomLights* mPrevious;
};

// A unit normal in the packed vertex form: 11 bits of x, 11 of y, 10 of z, each signed.
inline std::uint32_t PackNormal(float x, float y, float z) {
    const auto field = [](float v, int bits) {
        const int scale = (1 << (bits - 1)) - 1;
        return static_cast<std::uint32_t>(static_cast<int>(std::lround(v * static_cast<float>(scale)))) &
               ((1u << bits) - 1);
    };
    return field(x, 11) | (field(y, 11) << 11) | (field(z, 10) << 22);
}

// A camera (the scene's) looking straight down from height over an area width units
// across, x right and y up on the picture, drawing the whole screen.
template <typename Camera>
void SetTopDownCamera(Camera& camera, float height, float width, std::uint32_t screenWidth,
                      std::uint32_t screenHeight) {
    camera.SetView(KQVector3(0.0f, 0.0f, height), KQVector3(0.0f, 0.0f, -1.0f), KQVector3(0.0f, 1.0f, 0.0f));
    camera.SetOrthographic(width, width * static_cast<float>(screenHeight) / static_cast<float>(screenWidth), 1.0f,
                           2.0f * height);
    camera.SetViewport({0, 0, static_cast<std::int32_t>(screenWidth), static_cast<std::int32_t>(screenHeight)});
    camera.UpdateMatrices();
}

// A horizontal square at height z, from -half to half on x and y, white in its colour and
// textured with the given surface, as a grid of cells x cells quads (vertex lighting needs
// vertices inside a light's reach); the caster's is drawn with both windings.
class SquareMesh final : public KQShaderMesh {
public:
    struct Vertex {
        float x, y, z;
        std::uint32_t normal;
        std::uint32_t colour;
        float u, v;
    };

    // packedNormal: the vertices' normal in the packed form of the mesh vertices (0 for
    // squares that are never lit).
    SquareMesh(float half, float z, bool bothSides, plat::GfxDevice* device, std::uint32_t packedNormal = 0,
               std::uint32_t cells = 1)
        : mDevice(device) {
        const std::uint32_t side = cells + 1;
        for (std::uint32_t row = 0; row < side; ++row) {
            for (std::uint32_t column = 0; column < side; ++column) {
                const float u = static_cast<float>(column) / static_cast<float>(cells);
                const float v = static_cast<float>(row) / static_cast<float>(cells);
                mVertices.push_back(Vertex{-half + 2.0f * half * u, half - 2.0f * half * v, z, packedNormal,
                                           0xFFFFFFFFu, u, v});
            }
        }
        for (std::uint32_t row = 0; row < cells; ++row) {
            for (std::uint32_t column = 0; column < cells; ++column) {
                const auto at = [&](std::uint32_t r, std::uint32_t c) { return static_cast<std::uint16_t>(r * side + c); };
                const std::uint16_t a = at(row, column), b = at(row, column + 1), c = at(row + 1, column + 1),
                                    d = at(row + 1, column);
                for (std::uint16_t index : {a, b, c, a, c, d}) mIndices.push_back(index);
                if (bothSides) {
                    for (std::uint16_t index : {a, c, b, a, d, c}) mIndices.push_back(index);
                }
            }
        }
    }
    const KQShaderMaterial& GetShaderMaterial() const override { return material; }
    std::uint32_t GetLightingType() const override { return kDynamic; }
    bool HasTangentSpace() const override { return false; }
    const KQTextureStage& GetDarkMapStage() const override { return mDarkMap; }
    void DrawGeometry(bool, bool) override {
        KQSelectVertexAttributeFormat(FindVertexDeclaration(2, false, false, false));
        const plat::GfxStreamUP stream{mVertices.data(), sizeof(Vertex),
                                       mVertices.size() * sizeof(Vertex)};
        EXPECT_EQ(mDevice->DrawStreamsUP(plat::kPrimTriangleList, static_cast<std::uint32_t>(mIndices.size() / 3),
                                         static_cast<std::uint32_t>(mVertices.size()), &stream, 1, mIndices.data()),
                  plat::kGfxOk);
    }

    KQShaderMaterial material;

private:
    std::vector<Vertex> mVertices;
    std::vector<std::uint16_t> mIndices;
    plat::GfxDevice* mDevice;
    KQTextureStage mDarkMap;
};

inline KQComPtr<IKQSurface> Solid(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    KQComPtr<KQGeneratedSurface> surface = KQGeneratedSurface::Create(name, 1, 1);
    std::uint8_t* p = surface->Pixels().data();
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
    return KQComPtr<IKQSurface>(surface.Get());
}

}  // namespace tavrin::test
