// Image tests of the screen passes and shadows: a renderer on the headless GL backend with
// the shader files of data/ and its default texture on the test's d: drive, frames read
// back, and pictures compared with reference PNGs (TAVRIN_UPDATE_REFERENCES=1 writes them
// anew: look at them).
#pragma once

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
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderer.h"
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
        ASSERT_TRUE(WriteHostFile('d', "textures/white.kqb", Read(source + "/data/textures/white.kqb")));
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
    // Compares a side x side picture with tests/render/reference/<name> within 3 a channel.
    void ExpectReference(const std::vector<std::uint8_t>& pixels, std::uint32_t side, const char* name) {
        const std::string reference = source + "/tests/render/reference/" + name;
        if (std::getenv("TAVRIN_UPDATE_REFERENCES")) {
            ASSERT_TRUE(plat::WritePng(reference.c_str(), side, side, pixels.data()));
        }
        std::uint32_t refWidth = 0, refHeight = 0;
        std::vector<std::uint8_t> expected;
        ASSERT_TRUE(plat::ReadPng(reference.c_str(), refWidth, refHeight, expected)) << reference;
        ASSERT_EQ(static_cast<std::size_t>(refWidth) * refHeight * 4, pixels.size());
        int worst = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) worst = std::max(worst, std::abs(pixels[i] - expected[i]));
        EXPECT_LE(worst, 3) << name;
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

}  // namespace tavrin::test
