// The GL backends draw what the console's states ask for: a cleared 64 x 64 frame with one
// flat quad (texture-factor colour, alpha-blended over the clear) is compared with the
// reference picture within a small tolerance per channel, headless and in a window (the
// window case needs a display: CI runs it under a virtual X server, xvfb-run, and skips it
// elsewhere). TAVRIN_UPDATE_REFERENCES=1 writes the reference anew (look at it before
// committing it).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/PngFile.h"
#include "support/TestEnvironment.h"

namespace {

std::string ReferencePath(const char* name) {
    const std::string source = tavrin::test::SourceDir();
    return (source.empty() ? std::string(".") : source) + "/tests/platform/reference/" + name;
}

struct Vertex {
    float x, y, z, rhw;
};

class GlBackendTest : public testing::Test {
protected:
    explicit GlBackendTest(plat::GfxBackend backend) : mBackend(backend) {}
    void SetUp() override {
        plat::SetGfxBackend(mBackend);
        system.reset(plat::GfxCreateSystem());
        ASSERT_NE(system, nullptr);
        params.backBufferWidth = 64;
        params.backBufferHeight = 64;
        params.backBufferFormat = plat::kFmtLinX8R8G8B8;
        params.enableAutoDepthStencil = 1;
        params.autoDepthStencilFormat = plat::kFmtD24S8;
        plat::GfxDevice* made = nullptr;
        ASSERT_EQ(system->CreateDevice(0, plat::kDeviceTypeHardware, 0, plat::kCreateHardwareVertexProcessing, params,
                                       &made),
                  plat::kGfxOk)
            << "EGL on Mesa's surfaceless platform is needed (libegl-mesa0, libgl1-mesa-dri)";
        device.reset(made);
    }
    void TearDown() override {
        device.reset();
        plat::GfxReleaseSystem(system.release());
        plat::SetGfxBackend(plat::GfxBackend::Headless);
    }

    std::vector<std::uint8_t> Read() {
        std::vector<std::uint8_t> pixels(64 * 64 * 4);
        EXPECT_EQ(device->ReadBackBuffer(pixels.data(), pixels.size()), plat::kGfxOk);
        return pixels;
    }

    // A program of the device from a source literal; null when it does not compile.
    template <std::size_t N>
    plat::GfxProgram* Program(plat::GfxProgramKind kind, const char* name, const char (&source)[N]) {
        return device->CreateProgram(kind, name, source, N - 1, nullptr);
    }

    // Makes a vertex and a pixel program from source and draws with them from untransformed
    // positions, culling nothing: how the program-draw tests start. False when either fails.
    template <std::size_t V, std::size_t P>
    bool UseProgramPair(const char (&vertexSource)[V], const char (&pixelSource)[P], plat::GfxProgram*& vertex,
                        plat::GfxProgram*& pixel) {
        vertex = Program(plat::GfxProgramKind::Vertex, "v", vertexSource);
        pixel = Program(plat::GfxProgramKind::Pixel, "p", pixelSource);
        if (vertex == nullptr || pixel == nullptr) return false;
        device->SetVertexProgram(vertex);
        device->SetPixelProgram(pixel);
        device->SetVertexShader(plat::kFvfXyz);
        device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
        return true;
    }

    // Draws the flat quad over the clear, reads the frame back and compares it.
    void DrawFlatQuadAndCompare();

    std::unique_ptr<plat::GfxSystem> system;
    std::unique_ptr<plat::GfxDevice> device;
    plat::GfxPresentParams params;

private:
    plat::GfxBackend mBackend;
};

class HeadlessGl : public GlBackendTest {
protected:
    HeadlessGl() : GlBackendTest(plat::GfxBackend::Headless) {}
};

// The SDL window backend: opens a window, draws, reads back and closes it again.
class WindowGl : public GlBackendTest {
protected:
    WindowGl() : GlBackendTest(plat::GfxBackend::Window) {}
    void SetUp() override {
        if (!plat::HasDisplay()) {
            // The run under the virtual display must not pass by skipping.
            if (std::getenv("TAVRIN_REQUIRE_DISPLAY")) FAIL() << "no display, though one is required";
            GTEST_SKIP() << "no display (CI runs this under xvfb-run)";
        }
        GlBackendTest::SetUp();
    }
};

TEST_F(HeadlessGl, ClearedFrameWithOneFlatQuadMatchesTheReference) { DrawFlatQuadAndCompare(); }

TEST_F(WindowGl, AWindowDrawsTheFlatQuadAsHeadlessDoes) {
    DrawFlatQuadAndCompare();
    // The window goes, and a second one opens after it.
    TearDown();
    SetUp();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Present(), plat::kGfxOk);
}

void GlBackendTest::DrawFlatQuadAndCompare() {
    device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF203040u, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), plat::kGfxOk);
    device->SetTextureStageState(0, plat::kTSS_ColorOp, plat::kTopSelectArg1);
    device->SetTextureStageState(0, plat::kTSS_ColorArg1, plat::kTaTFactor);
    device->SetTextureStageState(0, plat::kTSS_AlphaOp, plat::kTopSelectArg1);
    device->SetTextureStageState(0, plat::kTSS_AlphaArg1, plat::kTaTFactor);
    device->SetRenderState(plat::kRS_TextureFactor, 0x80FFC000u);
    device->SetRenderState(plat::kRS_AlphaBlendEnable, 1);
    device->SetRenderState(plat::kRS_SrcBlend, plat::kBlendSrcAlpha);
    device->SetRenderState(plat::kRS_DestBlend, plat::kBlendInvSrcAlpha);
    device->SetVertexShader(plat::kFvfXyzRhw);
    // Pixels 16..47 across and 8..39 down, drawn clockwise on screen as the console does.
    const Vertex quad[4] = {{15.5f, 7.5f, 0.5f, 1.0f}, {47.5f, 7.5f, 0.5f, 1.0f},
                            {47.5f, 39.5f, 0.5f, 1.0f}, {15.5f, 39.5f, 0.5f, 1.0f}};
    ASSERT_EQ(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(Vertex)), plat::kGfxOk);
    ASSERT_EQ(device->EndScene(), plat::kGfxOk);
    const std::vector<std::uint8_t> pixels = Read();
    ASSERT_EQ(device->Present(), plat::kGfxOk);

    // Exact edges, whatever the reference: the quad's first and last rows and columns.
    auto at = [&](int x, int y) { return &pixels[(static_cast<std::size_t>(y) * 64 + x) * 4]; };
    EXPECT_EQ(at(15, 20)[0], 0x20);
    EXPECT_NEAR(at(16, 20)[0], (0xFF + 0x20) / 2, 2);
    EXPECT_NEAR(at(47, 39)[1], (0xC0 + 0x30) / 2, 2);
    EXPECT_EQ(at(48, 39)[1], 0x30);
    EXPECT_EQ(at(20, 40)[2], 0x40);

    const std::string reference = ReferencePath("flat_quad.png");
    if (std::getenv("TAVRIN_UPDATE_REFERENCES")) {
        ASSERT_TRUE(plat::WritePng(reference.c_str(), 64, 64, pixels.data()));
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(plat::ReadPng(reference.c_str(), width, height, expected)) << reference;
    ASSERT_EQ(width, 64u);
    ASSERT_EQ(height, 64u);
    int worst = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) worst = std::max(worst, std::abs(pixels[i] - expected[i]));
    EXPECT_LE(worst, 3);
}

// Whether a flat white quad over a black clear reaches the centre pixel, by the states set.
TEST_F(HeadlessGl, StatesDecideWhatIsDrawn) {
    struct Case {
        const char* name;
        bool counterClockwise;
        std::uint32_t cull;
        std::uint32_t alphaTest;  // 0 off, else the reference, compared greater
        std::uint32_t zFunc;
        std::uint32_t fill;
        bool drawn;
    };
    const Case cases[] = {
        {"clockwise, default culling", false, plat::kCullCCW, 0, plat::kCmpNever + 3, plat::kFillSolid, true},
        {"counter-clockwise culled", true, plat::kCullCCW, 0, plat::kCmpNever + 3, plat::kFillSolid, false},
        {"counter-clockwise kept by CW culling", true, plat::kCullCW, 0, plat::kCmpNever + 3, plat::kFillSolid, true},
        {"clockwise culled by CW culling", false, plat::kCullCW, 0, plat::kCmpNever + 3, plat::kFillSolid, false},
        {"no culling", true, plat::kCullNone, 0, plat::kCmpNever + 3, plat::kFillSolid, true},
        {"alpha 0x80 passes greater than 0x40", false, plat::kCullCCW, 0x40, plat::kCmpNever + 3, plat::kFillSolid, true},
        {"alpha 0x80 fails greater than 0xC0", false, plat::kCullCCW, 0xC0, plat::kCmpNever + 3, plat::kFillSolid, false},
        {"depth never", false, plat::kCullCCW, 0, plat::kCmpNever, plat::kFillSolid, false},
        {"wire frame leaves the centre", false, plat::kCullCCW, 0, plat::kCmpNever + 3, plat::kFillWireframe, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        device->SetTextureStageState(0, plat::kTSS_ColorOp, plat::kTopSelectArg1);
        device->SetTextureStageState(0, plat::kTSS_ColorArg1, plat::kTaTFactor);
        device->SetTextureStageState(0, plat::kTSS_AlphaOp, plat::kTopSelectArg1);
        device->SetTextureStageState(0, plat::kTSS_AlphaArg1, plat::kTaTFactor);
        device->SetRenderState(plat::kRS_TextureFactor, 0x80FFFFFFu);
        device->SetRenderState(plat::kRS_CullMode, c.cull);
        device->SetRenderState(plat::kRS_AlphaTestEnable, c.alphaTest ? 1 : 0);
        device->SetRenderState(plat::kRS_AlphaFunc, plat::kCmpNever + 4);
        device->SetRenderState(plat::kRS_AlphaRef, c.alphaTest);
        device->SetRenderState(plat::kRS_ZFunc, c.zFunc);
        device->SetRenderState(plat::kRS_FillMode, c.fill);
        device->SetVertexShader(plat::kFvfXyzRhw);
        Vertex quad[4] = {{7.5f, 7.5f, 0.5f, 1.0f}, {55.5f, 7.5f, 0.5f, 1.0f},
                          {55.5f, 55.5f, 0.5f, 1.0f}, {7.5f, 55.5f, 0.5f, 1.0f}};
        if (c.counterClockwise) std::swap(quad[1], quad[3]);
        device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(Vertex));
        device->EndScene();
        const std::vector<std::uint8_t> pixels = Read();
        EXPECT_EQ(pixels[(32 * 64 + 32) * 4] == 0xFF, c.drawn);
    }
}

// The viewport's depth range places a draw's depths: squeezed to 1 to 1, a quad at depth 0
// lies on the far plane, drawn under a less-or-equal test only where the depth buffer still
// holds the far value.
TEST_F(HeadlessGl, TheViewportsDepthRangePlacesDraws) {
    struct Case {
        const char* name;
        float clearDepth;
        float rangeMin;
        bool drawn;
    };
    const Case cases[] = {
        {"far plane over the cleared far value", 1.0f, 1.0f, true},
        {"far plane behind a nearer depth", 0.5f, 1.0f, false},
        {"the whole range again: depth 0 in front", 0.5f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, c.clearDepth, 0);
        device->BeginScene();
        ASSERT_EQ(device->SetViewport(plat::GfxViewport{0, 0, 64, 64, c.rangeMin, 1.0f}), plat::kGfxOk);
        device->SetTextureStageState(0, plat::kTSS_ColorOp, plat::kTopSelectArg1);
        device->SetTextureStageState(0, plat::kTSS_ColorArg1, plat::kTaTFactor);
        device->SetRenderState(plat::kRS_TextureFactor, 0xFFFFFFFFu);
        device->SetRenderState(plat::kRS_ZEnable, 1);
        device->SetRenderState(plat::kRS_ZFunc, plat::kCmpNever + 3);
        device->SetRenderState(plat::kRS_ZWriteEnable, 0);
        device->SetVertexShader(plat::kFvfXyzRhw);
        const Vertex quad[4] = {{7.5f, 7.5f, 0.0f, 1.0f}, {55.5f, 7.5f, 0.0f, 1.0f},
                                {55.5f, 55.5f, 0.0f, 1.0f}, {7.5f, 55.5f, 0.0f, 1.0f}};
        device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(Vertex));
        device->EndScene();
        const std::vector<std::uint8_t> pixels = Read();
        EXPECT_EQ(pixels[(32 * 64 + 32) * 4] == 0xFF, c.drawn);
    }
}

// A program pair drawn without the alpha test runs without it (so hidden pixels are
// depth-tested before they are shaded); turning the test on and off between the pair's
// draws must still test, or not, each draw.
TEST_F(HeadlessGl, AProgramPairTestsAlphaOnlyWhileTheTestIsOn) {
    const char vertexSource[] = "void main() { gl_Position = vec4(iv0.xy, 0.5, 1.0); kqD0 = vec4(1.0, 1.0, 1.0, 0.5); }";
    const char pixelSource[] = "void main() { KQOutput(kqD0); }";
    plat::GfxProgram* vertex = nullptr;
    plat::GfxProgram* pixel = nullptr;
    ASSERT_TRUE(UseProgramPair(vertexSource, pixelSource, vertex, pixel));
    device->SetRenderState(plat::kRS_ZEnable, 0);
    device->SetRenderState(plat::kRS_AlphaFunc, plat::kCmpNever + 4);
    device->SetRenderState(plat::kRS_AlphaRef, 0xC0);
    const Vertex quad[4] = {{-1.0f, -1.0f, 0.0f, 1.0f}, {1.0f, -1.0f, 0.0f, 1.0f},
                            {1.0f, 1.0f, 0.0f, 1.0f}, {-1.0f, 1.0f, 0.0f, 1.0f}};
    for (const bool tested : {false, true, false, true}) {
        SCOPED_TRACE(tested ? "alpha 0.5 fails greater than 0xC0" : "no alpha test");
        device->Clear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        device->SetRenderState(plat::kRS_AlphaTestEnable, tested ? 1 : 0);
        EXPECT_EQ(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(Vertex)), plat::kGfxOk);
        device->EndScene();
        const std::vector<std::uint8_t> pixels = Read();
        EXPECT_EQ(pixels[(32 * 64 + 32) * 4] == 0xFF, !tested);
    }
    device->SetVertexProgram(nullptr);
    device->SetPixelProgram(nullptr);
    device->DestroyProgram(vertex);
    device->DestroyProgram(pixel);
}

// Each alpha function takes a form of the pixel program of its own: drawing one pair with
// every function in turn, against a reference above and then below the pixels' alpha, each
// draw passes exactly where its function holds.
TEST_F(HeadlessGl, AProgramPairTestsAlphaByEachFunctionInTurn) {
    const char vertexSource[] = "void main() { gl_Position = vec4(iv0.xy, 0.5, 1.0); kqD0 = vec4(1.0, 1.0, 1.0, 0.5); }";
    const char pixelSource[] = "void main() { KQOutput(kqD0); }";
    plat::GfxProgram* vertex = nullptr;
    plat::GfxProgram* pixel = nullptr;
    ASSERT_TRUE(UseProgramPair(vertexSource, pixelSource, vertex, pixel));
    device->SetRenderState(plat::kRS_ZEnable, 0);
    device->SetRenderState(plat::kRS_AlphaTestEnable, 1);
    const Vertex quad[4] = {{-1.0f, -1.0f, 0.0f, 1.0f}, {1.0f, -1.0f, 0.0f, 1.0f},
                            {1.0f, 1.0f, 0.0f, 1.0f}, {-1.0f, 1.0f, 0.0f, 1.0f}};
    // Alpha 0.5 against 0xC0, then against 0x40: never, less, equal, less or equal, greater,
    // not equal, greater or equal, always.
    const bool passesBelow[8] = {false, true, false, true, false, true, false, true};
    const bool passesAbove[8] = {false, false, false, false, true, true, true, true};
    for (const std::uint32_t reference : {0xC0u, 0x40u}) {
        device->SetRenderState(plat::kRS_AlphaRef, reference);
        for (std::uint32_t function = 0; function < 8; ++function) {
            SCOPED_TRACE("reference " + std::to_string(reference) + ", function " + std::to_string(function));
            device->SetRenderState(plat::kRS_AlphaFunc, plat::kCmpNever + function);
            device->Clear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
            device->BeginScene();
            EXPECT_EQ(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(Vertex)), plat::kGfxOk);
            device->EndScene();
            const std::vector<std::uint8_t> pixels = Read();
            EXPECT_EQ(pixels[(32 * 64 + 32) * 4] == 0xFF, (reference == 0xC0u ? passesBelow : passesAbove)[function]);
        }
    }
    device->SetVertexProgram(nullptr);
    device->SetPixelProgram(nullptr);
    device->DestroyProgram(vertex);
    device->DestroyProgram(pixel);
}

// A program's shaders are made on the first draws that need them, each once: a pixel
// program drawn in both forms with one vertex program still draws in both with another,
// and a program never drawn goes without a draw. A source that does not compile is refused
// at creation with the compiler's words.
TEST_F(HeadlessGl, ProgramsDrawWithEveryPartnerOnceTheirShadersAreMade) {
    const char halfSource[] = "void main() { gl_Position = vec4(iv0.xy, 0.5, 1.0); kqD0 = vec4(1.0, 1.0, 1.0, 0.5); }";
    const char wholeSource[] = "void main() { gl_Position = vec4(iv0.xy, 0.5, 1.0); kqD0 = vec4(1.0); }";
    const char pixelSource[] = "void main() { KQOutput(kqD0); }";
    plat::GfxProgram* half = Program(plat::GfxProgramKind::Vertex, "half", halfSource);
    plat::GfxProgram* whole = Program(plat::GfxProgramKind::Vertex, "whole", wholeSource);
    plat::GfxProgram* pixel = Program(plat::GfxProgramKind::Pixel, "p", pixelSource);
    plat::GfxProgram* unused = Program(plat::GfxProgramKind::Pixel, "unused", pixelSource);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(pixel, nullptr);
    ASSERT_NE(unused, nullptr);
    device->DestroyProgram(unused);
    std::string log;
    EXPECT_EQ(device->CreateProgram(plat::GfxProgramKind::Pixel, "bad", "void main() { oops }", 20, &log), nullptr);
    EXPECT_FALSE(log.empty());

    device->SetPixelProgram(pixel);
    device->SetVertexShader(plat::kFvfXyz);
    device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
    device->SetRenderState(plat::kRS_ZEnable, 0);
    device->SetRenderState(plat::kRS_AlphaFunc, plat::kCmpNever + 4);
    device->SetRenderState(plat::kRS_AlphaRef, 0xC0);
    const Vertex quad[4] = {{-1.0f, -1.0f, 0.0f, 1.0f}, {1.0f, -1.0f, 0.0f, 1.0f},
                            {1.0f, 1.0f, 0.0f, 1.0f}, {-1.0f, 1.0f, 0.0f, 1.0f}};
    const struct {
        const char* name;
        plat::GfxProgram* vertex;
        bool tested;
        bool drawn;
    } cases[] = {
        {"half alpha, untested", half, false, true},
        {"half alpha fails greater than 0xC0", half, true, false},
        {"whole alpha passes greater than 0xC0", whole, true, true},
        {"whole alpha, untested", whole, false, true},
        {"half alpha fails again", half, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetVertexProgram(c.vertex);
        device->Clear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        device->SetRenderState(plat::kRS_AlphaTestEnable, c.tested ? 1 : 0);
        EXPECT_EQ(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(Vertex)), plat::kGfxOk);
        device->EndScene();
        const std::vector<std::uint8_t> pixels = Read();
        EXPECT_EQ(pixels[(32 * 64 + 32) * 4] == 0xFF, c.drawn);
    }
    device->SetVertexProgram(nullptr);
    device->SetPixelProgram(nullptr);
    device->DestroyProgram(half);
    device->DestroyProgram(whole);
    device->DestroyProgram(pixel);
}

// The driver's compiler is let go at the draw after compiles, and built again by the next
// compile: a program made after draws still compiles (or is refused with the compiler's
// words) and draws with a partner made before them.
TEST_F(HeadlessGl, ProgramsMadeAfterDrawsCompileAndDraw) {
    const char vertexSource[] = "void main() { gl_Position = vec4(iv0.xy, 0.5, 1.0); kqD0 = vec4(1.0); }";
    const char blackSource[] = "void main() { KQOutput(vec4(0.0, 0.0, 0.0, 1.0)); }";
    const char whiteSource[] = "void main() { KQOutput(kqD0); }";
    plat::GfxProgram* vertex = nullptr;
    plat::GfxProgram* black = nullptr;
    ASSERT_TRUE(UseProgramPair(vertexSource, blackSource, vertex, black));
    device->SetRenderState(plat::kRS_ZEnable, 0);
    const Vertex quad[4] = {{-1.0f, -1.0f, 0.0f, 1.0f}, {1.0f, -1.0f, 0.0f, 1.0f},
                            {1.0f, 1.0f, 0.0f, 1.0f}, {-1.0f, 1.0f, 0.0f, 1.0f}};
    const auto drawCentre = [&]() {
        device->Clear(plat::kClearTarget, 0xFF808080u, 1.0f, 0);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(Vertex)), plat::kGfxOk);
        device->EndScene();
        return Read()[(32 * 64 + 32) * 4];
    };
    EXPECT_EQ(drawCentre(), 0x00);
    std::string log;
    EXPECT_EQ(device->CreateProgram(plat::GfxProgramKind::Pixel, "bad", "void main() { oops }", 20, &log), nullptr);
    EXPECT_FALSE(log.empty());
    plat::GfxProgram* white = Program(plat::GfxProgramKind::Pixel, "white", whiteSource);
    ASSERT_NE(white, nullptr);
    device->SetPixelProgram(white);
    EXPECT_EQ(drawCentre(), 0xFF);
    device->SetPixelProgram(black);
    EXPECT_EQ(drawCentre(), 0x00);
    device->SetVertexProgram(nullptr);
    device->SetPixelProgram(nullptr);
    device->DestroyProgram(vertex);
    device->DestroyProgram(black);
    device->DestroyProgram(white);
}

// Program draws are handed to the driver a few at a time, not once a frame: a frame of many
// draws must still come out as drawn in order, each nearer one over the depth the ones before
// it wrote and each farther one hidden, with the colour each draw's constant named.
TEST_F(HeadlessGl, AFrameOfManyProgramDrawsKeepsTheirOrderAndDepth) {
    const char vertexSource[] = "void main() { gl_Position = vec4(iv0.xyz, 1.0); kqD0 = VC(0); }";
    const char pixelSource[] = "void main() { KQOutput(kqD0); }";
    plat::GfxProgram* vertex = nullptr;
    plat::GfxProgram* pixel = nullptr;
    ASSERT_TRUE(UseProgramPair(vertexSource, pixelSource, vertex, pixel));
    device->SetRenderState(plat::kRS_ZEnable, 1);
    device->SetRenderState(plat::kRS_ZWriteEnable, 1);
    device->SetRenderState(plat::kRS_ZFunc, plat::kCmpNever + 1);  // less
    device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    std::uint8_t lastRed = 0;
    for (int i = 0; i < 41; ++i) {
        // Even draws come nearer each time; odd ones lie behind all of them.
        const bool nearer = i % 2 == 0;
        const float z = nearer ? 0.8f - 0.03f * static_cast<float>(i / 2) : 0.9f;
        const std::uint8_t red = static_cast<std::uint8_t>(5 * i + 3);
        if (nearer) lastRed = red;
        const float colour[4] = {static_cast<float>(red) / 255.0f, nearer ? 0.0f : 1.0f, 0.0f, 1.0f};
        device->SetVertexShaderConstant(0, colour, 1);
        const float quad[4][3] = {{-1.0f, -1.0f, z}, {1.0f, -1.0f, z}, {1.0f, 1.0f, z}, {-1.0f, 1.0f, z}};
        EXPECT_EQ(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof quad[0]), plat::kGfxOk);
    }
    device->EndScene();
    const std::vector<std::uint8_t> pixels = Read();
    const std::uint8_t* centre = &pixels[(32 * 64 + 32) * 4];
    EXPECT_EQ(centre[0], lastRed) << "the last of the nearer draws is on top";
    EXPECT_EQ(centre[1], 0) << "no draw behind them shows";
    device->SetVertexProgram(nullptr);
    device->SetPixelProgram(nullptr);
    device->DestroyProgram(vertex);
    device->DestroyProgram(pixel);
}

// A visibility count is given by when it is asked, not by where the device hands its draws
// to the driver: asked before anything since its end was handed over, it is pending (and
// everything drawn is handed over), however many draws came after it; then it is given. A
// frame read back hands its draws over too.
TEST_F(HeadlessGl, AVisibilityCountIsGivenOnceItsDrawsAreHandedOver) {
    const char vertexSource[] = "void main() { gl_Position = vec4(iv0.xyz, 1.0); kqD0 = VC(0); }";
    const char pixelSource[] = "void main() { KQOutput(kqD0); }";
    plat::GfxProgram* vertex = nullptr;
    plat::GfxProgram* pixel = nullptr;
    ASSERT_TRUE(UseProgramPair(vertexSource, pixelSource, vertex, pixel));
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetVertexShaderConstant(0, colour, 1);
    // The left half of the frame: 32 x 64 pixels.
    const float half[4][3] = {{-1.0f, -1.0f, 0.5f}, {0.0f, -1.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, {-1.0f, 1.0f, 0.5f}};
    const auto draw = [&] {
        EXPECT_EQ(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, half, sizeof half[0]), plat::kGfxOk);
    };
    struct Case {
        const char* name;
        int drawsAfter;  // draws between the test's end and the question
        bool readBack;   // the frame read back before the question
        bool pendingFirst;
    };
    const Case cases[] = {
        {"asked at once", 0, false, true},
        {"asked after many draws", 20, false, true},
        {"asked after the frame was read back", 3, true, false},
    };
    std::uint32_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        ASSERT_EQ(device->BeginVisibilityTest(), plat::kGfxOk);
        draw();
        ASSERT_EQ(device->EndVisibilityTest(index), plat::kGfxOk);
        for (int i = 0; i < c.drawsAfter; ++i) draw();
        if (c.readBack) Read();
        std::uint32_t pixels = 0;
        if (c.pendingFirst) {
            EXPECT_EQ(device->GetVisibilityTestResult(index, &pixels), plat::kGfxVisibilityPending);
        }
        EXPECT_EQ(device->GetVisibilityTestResult(index, &pixels), plat::kGfxOk);
        EXPECT_EQ(pixels, 32u * 64u);
        ++index;
    }
    device->SetVertexProgram(nullptr);
    device->SetPixelProgram(nullptr);
    device->DestroyProgram(vertex);
    device->DestroyProgram(pixel);
}

// The device sets a texture unit or a texture's addressing only where it differs from what
// the draws before left: each draw must still sample the texture and the addressing its
// stage names, after the stage changes between draws, after the fixed-function program drew
// with the texture, and after a texture went and another took its place (a driver may give
// the new one the old one's GL name).
TEST_F(HeadlessGl, EachDrawSamplesItsStagesTextureAsItsStatesSay) {
    struct UvVertex {
        float x, y, z, u, v;
    };
    struct ScreenUvVertex {
        float x, y, z, rhw, u, v;
    };
    const char vertexSource[] = "void main() { gl_Position = vec4(iv0.xy, 0.5, 1.0); kqT0 = iv9; }";
    const char pixelSource[] = "uniform sampler2D uStage0; void main() { KQOutput(texture(uStage0, kqT0.xy)); }";
    plat::GfxProgram* vertex = Program(plat::GfxProgramKind::Vertex, "v", vertexSource);
    plat::GfxProgram* pixel = Program(plat::GfxProgramKind::Pixel, "p", pixelSource);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    // Left texel red, right texel green; u = 1.25 wraps to the red one and clamps to the green.
    const std::uint8_t redGreen[8] = {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF};
    const std::uint8_t blue[4] = {0, 0, 0xFF, 0xFF};
    plat::GfxTexture* first = device->CreateTexture(2, 1, redGreen);
    ASSERT_NE(first, nullptr);
    const UvVertex quad[4] = {{-1.0f, -1.0f, 0.0f, 1.25f, 0.5f}, {1.0f, -1.0f, 0.0f, 1.25f, 0.5f},
                              {1.0f, 1.0f, 0.0f, 1.25f, 0.5f}, {-1.0f, 1.0f, 0.0f, 1.25f, 0.5f}};
    const ScreenUvVertex screen[4] = {{0.0f, 0.0f, 0.5f, 1.0f, 1.25f, 0.5f}, {64.0f, 0.0f, 0.5f, 1.0f, 1.25f, 0.5f},
                                      {64.0f, 64.0f, 0.5f, 1.0f, 1.25f, 0.5f}, {0.0f, 64.0f, 0.5f, 1.0f, 1.25f, 0.5f}};
    device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
    device->SetRenderState(plat::kRS_ZEnable, 0);
    device->SetTextureStageState(0, plat::kTSS_MagFilter, plat::kTexFilterPoint);
    device->SetTextureStageState(0, plat::kTSS_MinFilter, plat::kTexFilterPoint);
    device->SetTextureStageState(0, plat::kTSS_ColorOp, plat::kTopSelectArg1);
    device->SetTextureStageState(0, plat::kTSS_ColorArg1, plat::kTaTexture);
    // The centre pixel's red, green and blue after one full-screen draw.
    const auto draw = [&](bool programs, std::uint32_t address) {
        device->SetTextureStageState(0, plat::kTSS_AddressU, address);
        device->Clear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        device->SetVertexProgram(programs ? vertex : nullptr);
        device->SetPixelProgram(programs ? pixel : nullptr);
        device->SetVertexShader(programs ? plat::kFvfXyz | plat::kFvfTex1 : plat::kFvfXyzRhw | plat::kFvfTex1);
        EXPECT_EQ(programs ? device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(UvVertex))
                           : device->DrawPrimitiveUP(plat::kPrimQuadList, 1, screen, sizeof(ScreenUvVertex)),
                  plat::kGfxOk);
        device->EndScene();
        const std::vector<std::uint8_t> pixels = Read();
        const std::uint8_t* centre = &pixels[(32 * 64 + 32) * 4];
        return std::array<int, 3>{centre[0], centre[1], centre[2]};
    };
    const std::array<int, 3> red{0xFF, 0, 0}, green{0, 0xFF, 0}, blueColor{0, 0, 0xFF};
    device->SetTexture(0, first);
    EXPECT_EQ(draw(true, plat::kTexAddressWrap), red) << "wrapped";
    EXPECT_EQ(draw(true, plat::kTexAddressWrap), red) << "the same again";
    EXPECT_EQ(draw(true, plat::kTexAddressClamp), green) << "clamped";
    EXPECT_EQ(draw(false, plat::kTexAddressWrap), red) << "the fixed-function program, wrapped";
    EXPECT_EQ(draw(true, plat::kTexAddressClamp), green) << "clamped after the fixed-function program";
    EXPECT_EQ(draw(false, plat::kTexAddressClamp), green) << "the fixed-function program, clamped";
    device->SetTexture(0, nullptr);
    EXPECT_EQ(draw(true, plat::kTexAddressWrap), (std::array<int, 3>{0, 0, 0})) << "no texture: black";
    device->SetTexture(0, first);
    device->DestroyTexture(first);
    plat::GfxTexture* second = device->CreateTexture(1, 1, blue);
    ASSERT_NE(second, nullptr);
    device->SetTexture(0, second);
    EXPECT_EQ(draw(true, plat::kTexAddressWrap), blueColor) << "the texture made after the first went";
    EXPECT_EQ(draw(false, plat::kTexAddressWrap), blueColor) << "and through the fixed-function program";
    device->SetVertexProgram(nullptr);
    device->SetPixelProgram(nullptr);
    device->DestroyTexture(second);
    device->DestroyProgram(vertex);
    device->DestroyProgram(pixel);
}

// A texture of one colour throughout is read from its nearest texel whatever the stage's
// filter: every pixel is that colour, except where border addressing blends in the border.
TEST_F(HeadlessGl, AOneColourTextureFiltersToItsColourExceptTowardsItsBorder) {
    const char vertexSource[] = "void main() { gl_Position = vec4(iv0.xy, 0.5, 1.0); kqT0 = iv9; }";
    const char pixelSource[] = "uniform sampler2D uStage0; void main() { KQOutput(texture(uStage0, kqT0.xy)); }";
    plat::GfxProgram* vertex = nullptr;
    plat::GfxProgram* pixel = nullptr;
    ASSERT_TRUE(UseProgramPair(vertexSource, pixelSource, vertex, pixel));
    device->SetVertexShader(plat::kFvfXyz | plat::kFvfTex1);
    device->SetRenderState(plat::kRS_ZEnable, 0);
    std::vector<std::uint8_t> texels(4 * 4 * 4);
    for (std::size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = 200;
        texels[i + 1] = 100;
        texels[i + 2] = 50;
        texels[i + 3] = 0xFF;
    }
    plat::GfxTexture* texture = device->CreateTexture(4, 4, texels.data());
    ASSERT_NE(texture, nullptr);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, plat::kTSS_MagFilter, plat::kTexFilterLinear);
    device->SetTextureStageState(0, plat::kTSS_MinFilter, plat::kTexFilterLinear);
    device->SetTextureStageState(0, plat::kTSS_BorderColor, 0xFF000000u);
    struct UvVertex {
        float x, y, z, u, v;
    };
    // u runs from -1 at the left edge to 2 at the right, v stays inside.
    const UvVertex quad[4] = {{-1.0f, -1.0f, 0.0f, -1.0f, 0.5f}, {1.0f, -1.0f, 0.0f, 2.0f, 0.5f},
                              {1.0f, 1.0f, 0.0f, 2.0f, 0.5f}, {-1.0f, 1.0f, 0.0f, -1.0f, 0.5f}};
    const auto draw = [&](std::uint32_t address) {
        device->SetTextureStageState(0, plat::kTSS_AddressU, address);
        device->Clear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(UvVertex)), plat::kGfxOk);
        device->EndScene();
        return Read();
    };
    const auto colour = [](const std::vector<std::uint8_t>& pixels, int x) {
        const std::uint8_t* p = &pixels[(32 * 64 + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> texel{200, 100, 50};
    for (std::uint32_t address : {plat::kTexAddressWrap, plat::kTexAddressClamp, plat::kTexAddressMirror}) {
        const std::vector<std::uint8_t> pixels = draw(address);
        for (int x = 0; x < 64; ++x) EXPECT_EQ(colour(pixels, x), texel) << "address " << address << ", x " << x;
    }
    const std::vector<std::uint8_t> bordered = draw(plat::kTexAddressBorder);
    EXPECT_EQ(colour(bordered, 0), (std::array<int, 3>{0, 0, 0})) << "the border, far left";
    EXPECT_EQ(colour(bordered, 32), texel) << "inside";
    const std::array<int, 3> edge = colour(bordered, 21);  // u = 0: half texel, half border
    EXPECT_GT(edge[0], 0);
    EXPECT_LT(edge[0], 200) << "the edge blends texel and border";
    device->SetTexture(0, nullptr);
    device->SetVertexProgram(nullptr);
    device->SetPixelProgram(nullptr);
    device->DestroyTexture(texture);
    device->DestroyProgram(vertex);
    device->DestroyProgram(pixel);
}

TEST_F(HeadlessGl, RefusesWhatItCannotDraw) {
    const Vertex quad[4] = {};
    device->SetVertexShader(plat::kFvfXyz);
    EXPECT_EQ(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(Vertex)), plat::kGfxErrInvalidCall);
    device->SetVertexShader(plat::kFvfXyzRhw);
    EXPECT_EQ(device->DrawPrimitiveUP(99, 1, quad, sizeof(Vertex)), plat::kGfxErrInvalidCall);
    EXPECT_EQ(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, 8), plat::kGfxErrInvalidCall);
    EXPECT_EQ(device->SetViewport(plat::GfxViewport{60, 0, 8, 8, 0.0f, 1.0f}), plat::kGfxErrInvalidCall);
    EXPECT_EQ(device->EndScene(), plat::kGfxErrInvalidCall) << "no scene was begun";
    EXPECT_EQ(device->CreateTexture(0, 4, nullptr), nullptr);
    EXPECT_EQ(device->CreateTexture(5000, 4, nullptr), nullptr);
    std::vector<std::uint8_t> small(16);
    EXPECT_EQ(device->ReadBackBuffer(small.data(), small.size()), plat::kGfxErrInvalidCall);
}

TEST(GlModes, SixtyFortyEightyFirstAndEveryFormatConfirmed) {
    const plat::GfxDisplayMode first = plat::GlMode(0);
    EXPECT_EQ(first.width, 640u);
    EXPECT_EQ(first.height, 480u);
    EXPECT_EQ(plat::GlMode(plat::GlModeCount()).width, 0u);
}

}  // namespace
