// The device renderer on the recording backend: mode lists and the mode chosen, the
// presentation parameters the video flags give, the frame's device calls, the clear
// rules, the failure reports, reset, the console commands and the fatal-error screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "platform/gfx/PngFile.h"
#include "render/KQDeviceCheck.h"
#include "render/RecordingRendererFixture.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;
using tavrin::test::RecordingRendererTest;
using Mode = KQDirect3DRenderer::Mode;
using plat::GfxOp;

std::vector<plat::GfxDisplayMode> Modes(std::initializer_list<plat::GfxDisplayMode> modes) { return modes; }
// Refresh defaults to 60, so a test names it just where it matters, as the device-list test does
// with two 640x480 entries at 60 and 50.
plat::GfxDisplayMode M(std::uint32_t w, std::uint32_t h, std::uint32_t format, std::uint32_t refresh = 60) {
    plat::GfxDisplayMode mode;
    mode.width = w;
    mode.height = h;
    mode.format = format;
    mode.refreshRate = refresh;
    return mode;
}

// Reduces the recorded calls to their operations in call order, so that a whole frame can be
// compared as one sequence and arguments are checked separately.
std::vector<GfxOp> Ops(const plat::RecordingGfxDevice& device) {
    std::vector<GfxOp> ops;
    for (const plat::GfxCall& call : device.GetCalls()) ops.push_back(call.op);
    return ops;
}

// The high-definition bits count only together with the wide-screen bit; without it the buffer
// stays 640x480 with flags 0, as the last two rows show. When several sizes are allowed, 1080i
// wins over 720p and 720p over 480p: all three together give 1920x1080, and 720p with 480p gives
// 1280x720.
TEST(DeviceRendererRules, VideoFlagsChooseTheBackBuffer) {
    const struct {
        std::uint32_t flags;
        std::uint32_t width, height, presentFlags;
    } cases[] = {
        {0, 640, 480, 0},
        {plat::kVideoWideScreen, 640, 480, 0},
        {plat::kVideoWideScreen | plat::kVideo1080i, 1920, 1080, 0x30},
        {plat::kVideoWideScreen | plat::kVideo720p, 1280, 720, 0x50},
        {plat::kVideoWideScreen | plat::kVideo480p, 720, 480, 0x50},
        {plat::kVideoWideScreen | plat::kVideo720p | plat::kVideo1080i | plat::kVideo480p, 1920, 1080, 0x30},
        {plat::kVideoWideScreen | plat::kVideo720p | plat::kVideo480p, 1280, 720, 0x50},
        {plat::kVideo720p, 640, 480, 0},
        {plat::kVideo1080i | plat::kVideo480p, 640, 480, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // The 7 is a made-up window value; it has to come back unchanged in deviceWindow, as the
        // depth format does in autoDepthStencilFormat.
        const plat::GfxPresentParams p =
            KQDirect3DRenderer::MakePresentParams(plat::kFmtLinX8R8G8B8, 7, c.flags, plat::kFmtD24S8);
        EXPECT_EQ(p.backBufferWidth, c.width);
        EXPECT_EQ(p.backBufferHeight, c.height);
        EXPECT_EQ(p.flags, c.presentFlags);
        EXPECT_EQ(p.backBufferCount, 1u);
        EXPECT_EQ(p.multiSampleType, plat::kMultisampleNone);
        EXPECT_EQ(p.swapEffect, plat::kSwapEffectDiscard);
        EXPECT_EQ(p.deviceWindow, 7u);
        EXPECT_EQ(p.autoDepthStencilFormat, plat::kFmtD24S8);
        EXPECT_EQ(p.presentationInterval, 0u);
    }
}

// Format rank outweighs size, from A1R5G5B5 through X1R5G5B5, R5G6B5 and A8R8G8B8 to X8R8G8B8. So
// 1024x768 in A1R5G5B5 lands before every 640x480 entry. Within one format the width decides, and
// at equal width the height: 640x600 comes before 640x720.
TEST(DeviceRendererRules, ModesSortByFormatRankThenSize) {
    Mode modes[] = {
        {800, 600, plat::kFmtLinX8R8G8B8, 0}, {640, 480, plat::kFmtLinX8R8G8B8, 0}, {640, 480, plat::kFmtLinR5G6B5, 0},
        {1024, 768, plat::kFmtLinA1R5G5B5, 0}, {640, 480, plat::kFmtLinA8R8G8B8, 0}, {640, 720, plat::kFmtLinX1R5G5B5, 0},
        {640, 600, plat::kFmtLinX1R5G5B5, 0},
    };
    KQDirect3DRenderer::SortModes(modes, 7);
    const Mode expected[] = {
        {1024, 768, plat::kFmtLinA1R5G5B5, 0}, {640, 600, plat::kFmtLinX1R5G5B5, 0}, {640, 720, plat::kFmtLinX1R5G5B5, 0},
        {640, 480, plat::kFmtLinR5G6B5, 0},    {640, 480, plat::kFmtLinA8R8G8B8, 0}, {640, 480, plat::kFmtLinX8R8G8B8, 0},
        {800, 600, plat::kFmtLinX8R8G8B8, 0},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(modes[i].width, expected[i].width);
        EXPECT_EQ(modes[i].height, expected[i].height);
        EXPECT_EQ(modes[i].format, expected[i].format);
    }
    // A format outside the ranked five compares by size only, and the sort stays in bounds.
    Mode odd[] = {{800, 600, 0x99, 0}, {640, 480, plat::kFmtLinX8R8G8B8, 0}, {700, 500, 0x98, 0}};
    KQDirect3DRenderer::SortModes(odd, 3);
    // 0x99 and 0x98 have no rank, so size decides against them, and the 640x480 entry moves from
    // the middle to the front. The order of the other two is not checked.
    EXPECT_EQ(odd[0].width, 640u);
}

// ChooseMode returns an index into the list. In the first row entry 0 is 640x480 but 16-bit, so
// entry 1 wins, ahead of the equally fitting entry 2. In the second row the one 32-bit mode has
// the wrong size, and the 640x480 R5G6B5 entry at 2 is taken. With no 640x480 at all the answer is
// 0, and an empty list gives 0 too, so 0 alone does not prove that a mode exists.
TEST(DeviceRendererRules, CurrentModeIsTheFirst32Bit640x480) {
    const struct {
        std::vector<Mode> modes;
        std::uint32_t chosen;
    } cases[] = {
        {{{640, 480, plat::kFmtLinR5G6B5, 0}, {640, 480, plat::kFmtLinA8R8G8B8, 0}, {640, 480, plat::kFmtLinX8R8G8B8, 0}}, 1},
        {{{640, 480, plat::kFmtLinA1R5G5B5, 0}, {800, 600, plat::kFmtLinA8R8G8B8, 0}, {640, 480, plat::kFmtLinR5G6B5, 0}}, 2},
        {{{800, 600, plat::kFmtLinX8R8G8B8, 0}, {1024, 768, plat::kFmtLinX8R8G8B8, 0}}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KQDirect3DRenderer::ChooseMode(c.modes.data(), static_cast<std::uint32_t>(c.modes.size())), c.chosen);
    }
}

// Both limits belong to the upper band: 29.9 is still red and 30.0 already yellow, 59.9 is yellow
// and 60.0 green. The colours are written alpha first, then red, green and blue.
TEST(DeviceRendererRules, StatisticsColourByFrameRate) {
    const struct {
        float fps;
        std::uint32_t color;
    } cases[] = {{0.0f, 0xFFFF0000u}, {29.9f, 0xFFFF0000u}, {30.0f, 0xFFFFFF00u},
                 {59.9f, 0xFFFFFF00u}, {60.0f, 0xFF00FF00u}, {240.0f, 0xFF00FF00u}};
    for (const auto& c : cases) EXPECT_EQ(KQDirect3DRenderer::StatisticsColor(c.fps), c.color) << c.fps;
}

// Each margin is half the space left over: (640 - 512) / 2 = 64 and (480 - 256) / 2 = 112, so the
// right edge is 64 + 512 = 576. Odd remainders round down: (640 - 255) / 2 gives 192. The two axes
// are limited separately, so a 100x4096 picture keeps its width, centred at 270 to 370, and fills
// the height from 0 to 480. Sizes are unsigned, so a plain 640 - 1024 would wrap around.
TEST(DeviceRendererRules, FatalPictureIsCentredAndHeldToTheBuffer) {
    const struct {
        std::uint32_t bw, bh, pw, ph;
        KQScreenRect rect;
    } cases[] = {
        {640, 480, 512, 256, {64, 112, 576, 368}},
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {640, 480, 255, 127, {192, 176, 447, 303}},
        {640, 480, 1024, 600, {0, 0, 640, 480}},
        {640, 480, 100, 4096, {270, 0, 370, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph));
        const KQScreenRect r = KQRenderer::FatalScreenRect(c.bw, c.bh, c.pw, c.ph);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
    }
}

// Six modes go in and three remain: 320x240 is too small, the 50 Hz entry repeats a size and
// format already listed, and A1R5G5B5 is refused by the device. Sorting then puts R5G6B5 800x600
// at 0, X8R8G8B8 640x480 at 1 and 1024x768 at 2, which makes 1 the current mode.
TEST_F(RecordingRendererTest, DeviceListKeepsLargeDistinctConfirmedModes) {
    system.SetModes(Modes({M(320, 240, plat::kFmtLinX8R8G8B8), M(640, 480, plat::kFmtLinX8R8G8B8, 60),
                           M(640, 480, plat::kFmtLinX8R8G8B8, 50), M(800, 600, plat::kFmtLinR5G6B5),
                           M(640, 480, plat::kFmtLinA1R5G5B5), M(1024, 768, plat::kFmtLinX8R8G8B8)}));
    // The refusal has to be in place before Start, because the adapter's mode list is built during
    // initialisation.
    system.RefuseDeviceFormat(plat::kFmtLinA1R5G5B5);
    ASSERT_TRUE(Start());
    const auto& adapter = renderer->GetAdapter(0);
    ASSERT_EQ(adapter.modeCount, 3u);
    EXPECT_EQ(adapter.modes[0].format, plat::kFmtLinR5G6B5);
    EXPECT_EQ(adapter.modes[1].width, 640u);
    EXPECT_EQ(adapter.modes[2].width, 1024u);
    EXPECT_EQ(adapter.currentMode, 1u);
    EXPECT_EQ(adapter.modes[1].behaviour, plat::kCreateHardwareVertexProcessing);
    EXPECT_EQ(system.GetCreateBehaviour(), plat::kCreateHardwareVertexProcessing);
    EXPECT_EQ(renderer->GetColorBits(), 32);
    EXPECT_EQ(renderer->GetDepthBits(), 32);
}

TEST_F(RecordingRendererTest, DeviceListBoundsEveryList) {
    // 12 adapters, 40 formats and 300 distinct sizes: the lists keep 10, 20, 100 and 150.
    std::vector<plat::GfxDisplayMode> modes;
    // Every width differs, so no two entries are duplicates, while the formats repeat after 40:
    // entry 41 is 681x480 in format 0x101.
    for (std::uint32_t i = 0; i < 300; ++i) modes.push_back(M(640 + i, 480, 0x100 + i % 40));
    system.SetModes(modes);
    system.SetAdapterCount(12);
    ASSERT_TRUE(Start());
    EXPECT_EQ(renderer->GetAdapterCount(), KQDirect3DRenderer::kMaxAdapters);
    for (std::uint32_t a = 0; a < renderer->GetAdapterCount(); ++a) {
        // The list's cap is checked rather than an exact count; the next line makes sure that the
        // limits do not leave an adapter without modes.
        EXPECT_LE(renderer->GetAdapter(a).modeCount, KQDirect3DRenderer::kMaxScratchModes);
        EXPECT_GT(renderer->GetAdapter(a).modeCount, 0u);
    }
}

// One renderer is started three times, each failing at a later step: no adapter, then an adapter
// whose single mode is too small to be kept, then a usable mode whose device cannot be created.
TEST_F(RecordingRendererTest, NoAdapterOrNoModeFailsTheStart) {
    system.SetAdapterCount(0);
    EXPECT_FALSE(Start());
    EXPECT_EQ(renderer->GetDevice(), nullptr);
    system.SetAdapterCount(1);
    system.SetModes({M(320, 240, plat::kFmtLinX8R8G8B8)});
    EXPECT_FALSE(Start());
    system.SetModes({M(640, 480, plat::kFmtLinX8R8G8B8)});
    system.SetCreateResult(plat::kGfxErrNotAvailable);
    EXPECT_FALSE(Start());
    EXPECT_FALSE(renderer->IsInitialized());
}

TEST_F(RecordingRendererTest, WideScreen1080iGivesA1920x1080Device) {
    // The flags are global to the platform layer and must be set before Start, which sizes the
    // back buffer from them. TearDown sets them back to 0 so that the next test gets 640x480
    // again.
    plat::SetVideoFlags(plat::kVideoWideScreen | plat::kVideo1080i);
    ASSERT_TRUE(Start());
    EXPECT_EQ(renderer->GetScreenWidth(), 1920u);
    EXPECT_EQ(renderer->GetScreenHeight(), 1080u);
    EXPECT_EQ(device->GetPresentParams().flags, 0x30u);
}

TEST_F(RecordingRendererTest, FrameBeginsClearsAndPresents) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(renderer->IsInitialized());
    EXPECT_EQ(renderer->GetFrameCount(), 0u);
    renderer->BeginFrame(true, true, 0xFF102030u);
    renderer->Present();
    EXPECT_EQ(renderer->GetFrameCount(), 1u);
    // Start makes the device forget the calls of initialisation, so this list holds the frame
    // alone and index 0 below is the frame's clear.
    EXPECT_EQ(Ops(*device), (std::vector<GfxOp>{GfxOp::Clear, GfxOp::BeginScene, GfxOp::SetStreamSource,
                                               GfxOp::SetStreamSource, GfxOp::SetIndices, GfxOp::EndScene,
                                               GfxOp::Present}));
    const plat::GfxCall& clear = device->GetCalls()[0];
    EXPECT_EQ(clear.a, plat::kClearTarget | plat::kClearZBuffer);
    EXPECT_EQ(clear.b, 0xFF102030u);
    // The call record keeps the depth as the raw bits of a float; 0x3F800000 is the pattern of
    // 1.0f.
    EXPECT_EQ(clear.c, 0x3F800000u) << "depth 1.0";
}

// Depth adds 0x01, stencil 0x02 and colour 0xF0. The stencil is cleared only along with depth, and
// only if 0x10 was asked for at start and the mode is X8R8G8B8: depth and colour then give 0xF0 +
// 0x01 + 0x02 = 0xF3, while colour alone stays 0xF0. In R5G6B5 the same request gives 0xF1, and
// A8R8G8B8 loses the stencil bit as well.
TEST_F(RecordingRendererTest, ClearFlagsFollowTheStencilOption) {
    const struct {
        std::uint32_t initFlags;
        std::uint32_t modeFormat;
        bool depth, colour;
        std::uint32_t clearFlags;  // 0: no device call
    } cases[] = {
        {8, plat::kFmtLinX8R8G8B8, false, false, 0},
        {8 | 0x10, plat::kFmtLinX8R8G8B8, false, false, 0},
        {8, plat::kFmtLinX8R8G8B8, true, false, 0x01},
        {8 | 0x10, plat::kFmtLinX8R8G8B8, true, false, 0x03},
        {8 | 0x10, plat::kFmtLinX8R8G8B8, true, true, 0xF3},
        {8 | 0x10, plat::kFmtLinX8R8G8B8, false, true, 0xF0},
        {8 | 0x10, plat::kFmtLinR5G6B5, true, true, 0xF1},   // 16-bit mode: the stencil option goes
        {8 | 0x10, plat::kFmtLinA8R8G8B8, true, false, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.initFlags) + " " + std::to_string(c.modeFormat));
        // Each row needs a renderer of its own, since the options are fixed at start. Calling
        // TearDown first pairs with the SetUp the test framework has already run, and its final
        // TearDown pairs with the last SetUp here. The graphics system is not rebuilt, so its
        // modes are set anew for each row.
        TearDown();
        SetUp();
        system.SetModes({M(640, 480, c.modeFormat)});
        system.SetCurrentMode(M(640, 480, c.modeFormat));
        ASSERT_TRUE(Start(c.initFlags));
        renderer->Clear(c.depth, c.colour, 0);
        if (c.clearFlags == 0) {
            EXPECT_EQ(device->CountCalls(GfxOp::Clear), 0u);
        } else {
            ASSERT_EQ(device->CountCalls(GfxOp::Clear), 1u);
            EXPECT_EQ(device->GetCalls()[0].a, c.clearFlags);
        }
    }
}

TEST_F(RecordingRendererTest, FailedFrameCallsAreReportedByTheirForm) {
    ASSERT_TRUE(Start());
    ChannelCapture channel;
    AssertRecorder asserts;
    // The two calls fail with different codes, so the text shows which form each one uses:
    // EndScene is reported as FAIL_TEST, which only writes a line, and SetIndices as FAIL_ASSERT,
    // which also raises the single assert expected below.
    device->SetResult(GfxOp::EndScene, plat::kGfxErrInvalidCall);
    device->SetResult(GfxOp::SetIndices, plat::kGfxErrDeviceLost);
    renderer->Present();
    const std::string text = channel.Text();
    EXPECT_NE(text.find(") : FAIL_TEST: (hr=D3DERR_INVALIDCALL)\n"), std::string::npos) << text;
    EXPECT_NE(text.find(") : FAIL_ASSERT: (hr=D3DERR_DEVICELOST)\n"), std::string::npos) << text;
    // The report names the source file of the call that failed, not the header the check comes
    // from.
    EXPECT_NE(text.find("KQDirect3DRenderer.cpp("), std::string::npos) << text;
    EXPECT_EQ(asserts.Conditions(), std::vector<std::string>{"false && \"FAIL_ASSERT:\""});
    EXPECT_EQ(device->CountCalls(GfxOp::Present), 1u) << "the frame goes on";
}

// KQ_FAIL_RETURN leaves the function it stands in, so it needs one that returns a result code. The
// flag is set only when control gets past the check and is not cleared here; the caller starts it
// at false.
plat::GfxResult ReturnsOnFailure(plat::GfxResult first, bool& reachedEnd) {
    KQ_FAIL_RETURN(first);
    reachedEnd = true;
    return plat::kGfxOk;
}

TEST(DeviceChecks, FailReturnGivesBackTheCodeThatFailed) {
    ChannelCapture channel;
    bool reached = false;
    EXPECT_EQ(ReturnsOnFailure(plat::kGfxErrOutOfVideoMemory, reached), plat::kGfxErrOutOfVideoMemory);
    EXPECT_FALSE(reached);
    EXPECT_NE(channel.Text().find("FAIL_RETURN: (hr=D3DERR_OUTOFVIDEOMEMORY)"), std::string::npos);
    // Failure is judged by sign: 1 passes the check, so the function runs to its end and returns
    // its own kGfxOk instead of the 1.
    EXPECT_EQ(ReturnsOnFailure(1, reached), plat::kGfxOk) << "a positive code is no failure";
    EXPECT_TRUE(reached);
}

// A failed reset takes the renderer out of service but keeps the device, so a later ResetDevice on
// the same renderer can bring it back.
TEST_F(RecordingRendererTest, ResetKeepsTheRendererDownUntilItSucceeds) {
    ASSERT_TRUE(Start());
    ChannelCapture channel;
    device->SetResult(GfxOp::Reset, plat::kGfxErrDeviceLost);
    renderer->ResetDevice();
    EXPECT_FALSE(renderer->IsInitialized());
    EXPECT_EQ(channel.Text(), "Failed to Reset Device\n");
    // A result set for an operation stays in force until it is replaced, so success has to be put
    // back before the second attempt.
    device->SetResult(GfxOp::Reset, plat::kGfxOk);
    renderer->ResetDevice();
    EXPECT_TRUE(renderer->IsInitialized());
}

TEST_F(RecordingRendererTest, ConsoleVSyncTwiceRestoresTheInterval) {
    ASSERT_TRUE(Start());
    KQConsole& console = tavrin::test::ReadyConsole();
    // The starting interval is read from the device instead of being assumed, because the second
    // command must restore exactly this value.
    const std::uint32_t first = device->GetRenderState(plat::kRS_PresentationInterval);
    console.Execute(false, "vsync");
    EXPECT_EQ(device->GetRenderState(plat::kRS_PresentationInterval), plat::kPresentIntervalImmediate);
    console.Execute(false, "vsync");
    EXPECT_EQ(device->GetRenderState(plat::kRS_PresentationInterval), first);
}

// The command resets the device with the multisample type other than the stored one and leaves the
// stored one alone. A second fsaa therefore asks for the same type again and does not switch back.
TEST_F(RecordingRendererTest, ConsoleFsaaResetsWithTheOtherMultisampleOnly) {
    ASSERT_TRUE(Start());
    KQConsole& console = tavrin::test::ReadyConsole();
    console.Execute(false, "fsaa");
    console.Execute(false, "fsaa");
    ASSERT_EQ(device->CountCalls(GfxOp::Reset), 2u);
    EXPECT_EQ(device->GetCalls()[0].c, plat::kMultisample2Quincunx);
    EXPECT_EQ(device->GetCalls()[1].c, plat::kMultisample2Quincunx) << "the stored type is unchanged";
    // Without an argument the command sets 3000; with one it takes the number given.
    console.Execute(false, "showframerateinterval");
    EXPECT_EQ(renderer->GetFrameRateReportInterval(), 3000u);
    console.Execute(false, "showframerateinterval 250");
    EXPECT_EQ(renderer->GetFrameRateReportInterval(), 250u);
}

// A bare file name ends up under the run directory, the host folder behind drive r.
TEST_F(RecordingRendererTest, ConsoleScreenshotGoesToTheRunDirectory) {
    ASSERT_TRUE(Start());
    KQConsole& console = tavrin::test::ReadyConsole();
    console.Execute(false, "screenshot console.png");
    EXPECT_FALSE(tavrin::test::ReadHostFile(tavrin::test::HostDir('r') + "/console.png").empty());
    EXPECT_EQ(device->CountCalls(GfxOp::ReadBackBuffer), 1u);
}

TEST_F(RecordingRendererTest, CapabilityQueries) {
    // Refusing this one format must turn off both SupportsDXT4 and SupportsDXT5, while DXT1 and
    // DXT3 stay available.
    system.RefuseTextureFormat(plat::kFmtDXT4);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(renderer->SupportsDXT1());
    EXPECT_TRUE(renderer->SupportsDXT3());
    EXPECT_FALSE(renderer->SupportsDXT4());
    EXPECT_FALSE(renderer->SupportsDXT5());
    EXPECT_TRUE(renderer->SupportsPointSprites());
    EXPECT_FALSE(renderer->IsGammaSupported());
    // The gamma value is kept and can be read back even though IsGammaSupported has just answered
    // false.
    renderer->SetGamma(0.8f);
    EXPECT_FLOAT_EQ(renderer->GetGamma(), 0.8f);
    // Suspending makes IsInitialized false without giving up the device; resuming makes it true
    // again with no new Initialize.
    EXPECT_TRUE(renderer->SetSuspended(true));
    EXPECT_FALSE(renderer->IsInitialized());
    renderer->SetSuspended(false);
    EXPECT_TRUE(renderer->IsInitialized());
    // Starts as true so that the false checked below must have been written by the call. The
    // second output may be null.
    bool changed = true;
    EXPECT_TRUE(renderer->SetDisplayOptions(&changed, nullptr));
    EXPECT_FALSE(changed);
}

TEST_F(RecordingRendererTest, FatalScreenDrawsOneCentredQuad) {
    ASSERT_TRUE(Start());
    renderer->ShowFatalErrorScreen(true);
    EXPECT_EQ(device->CountCalls(GfxOp::DrawPrimitiveUP), 1u);
    EXPECT_EQ(device->CountCalls(GfxOp::Present), 1u);
    // These states are read after the screen has been shown: it leaves culling and depth testing
    // off and does not restore earlier values.
    EXPECT_EQ(device->GetRenderState(plat::kRS_CullMode), plat::kCullNone);
    EXPECT_EQ(device->GetRenderState(plat::kRS_ZEnable), 0u);
    // The stage has to be emptied before the picture goes, or the device would keep a pointer to a
    // freed texture.
    EXPECT_EQ(device->GetTexture(0), nullptr) << "the picture is freed after the screen";
}

// Each requested frame is written into the file opened for it, in any order of request;
// a request the run never reaches leaves no file behind.
TEST_F(RecordingRendererTest, ScreenshotsOfTheRequestedFrames) {
    ASSERT_TRUE(Start());
    const std::string late = tavrin::test::HostDir('z') + "/frame3.png";
    const std::string early = tavrin::test::HostDir('z') + "/frame2.png";
    const std::string never = tavrin::test::HostDir('z') + "/frame9.png";
    // The files are opened at the time of the request, so all three exist before the first frame
    // is drawn.
    renderer->RequestScreenshot(3, plat::OpenPngFile(late.c_str()), late.c_str());
    renderer->RequestScreenshot(2, plat::OpenPngFile(early.c_str()), early.c_str());
    renderer->RequestScreenshot(9, plat::OpenPngFile(never.c_str()), never.c_str());
    // Four frames reach the requests for 2 and 3 but not the one for 9, which gives the two
    // back-buffer reads counted below.
    for (int frame = 0; frame < 4; ++frame) {
        renderer->BeginFrame(true, true, 0xFF0000FFu);
        renderer->Present();
    }
    EXPECT_EQ(device->CountCalls(GfxOp::ReadBackBuffer), 2u);
    for (const std::string& path : {early, late}) {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(plat::ReadPng(path.c_str(), width, height, rgba)) << path;
    }
    // The file of the unreached request is removed when the renderer is destroyed, so that has to
    // happen before the check. The pointer is then set to null because TearDown deletes it again,
    // and deleting null does nothing.
    delete renderer;
    renderer = nullptr;
    EXPECT_FALSE(std::filesystem::exists(never)) << "a picture never taken leaves no empty file";
}

}  // namespace
