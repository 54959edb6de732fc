// The screen passes on the recording backend: which quads each pass draws with which
// program, the sizes of its surfaces, the scratch block, the settings, and the device
// state it leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "render/post/KQPostProcessingManager.h"
#include "render/post/PostTestSupport.h"
#include "render/shader/KQShaderSystem.h"
#include "support/TestDrives.h"

namespace {

using plat::GfxOp;
using tavrin::test::Bits;
using tavrin::test::ChannelCapture;
using tavrin::test::DeviceSnapshot;

// Adds the pass manager and default settings to the shared screen-pass fixture. The settings are
// one global object that the passes read when called, so tests change them directly between calls.
class PostProcessingTest : public tavrin::test::ScreenPassTest {
protected:
    void SetUp() override {
        ScreenPassTest::SetUp();
        // Reset here and again in TearDown: the settings outlive the test, and a leftover override
        // or pass count would change which quads the next test sees.
        gPostProcessSettings = KQPostProcessSettings();
        manager = renderer->GetPostProcessingManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        gPostProcessSettings = KQPostProcessSettings();
        ScreenPassTest::TearDown();
    }

    // Just the two switches are chosen; the other values keep their defaults.
    static KQColorRemapValues Remap(bool remap, bool bloom) {
        KQColorRemapValues values;
        values.remapOn = remap;
        values.bloomOn = bloom;
        return values;
    }

    const KQPostViewport full{0, 0, 640, 480};
    // Fetched from the renderer in SetUp and not deleted by this fixture.
    KQPostProcessingManager* manager = nullptr;
};

// Each case gives the two switches and the number of blurs, and expects the exact list of programs
// drawn and the number of rectangle copies taken from the target.
TEST_F(PostProcessingTest, ColorRemapRunsItsPassesInOrder) {
    struct Case {
        const char* name;
        bool remap, bloom;
        std::int32_t bloomPasses;
        std::vector<std::string> programs;
        std::size_t copies;
    };
    // The pair that fills the table and then draws through it. The bright-pass and the recolouring
    // both use this pair, so with both switches on it appears twice, first for the bloom and,
    // after the blurs, for the recolouring, each time with its own copy.
    const std::vector<std::string> table = {"psColorRemapSetup", "psColorRemap"};
    const Case cases[] = {
        {"remap only: recoloured in place, no combine", true, false, 5, table, 1},
        {"bloom only: bright-pass, five blurs, combine", false, true, 5,
         {"psColorRemapSetup", "psColorRemap", "psBlurBlit", "psBlurBlit", "psBlurBlit", "psBlurBlit", "psBlurBlit",
          "psColorRemapCombine"},
         1},
        {"both: the combine reads the recoloured viewport", true, true, 2,
         {"psColorRemapSetup", "psColorRemap", "psBlurBlit", "psBlurBlit", "psColorRemapSetup", "psColorRemap",
          "psColorRemapCombine"},
         2},
        {"no blur passes: the bright-pass is combined unblurred", false, true, 0,
         {"psColorRemapSetup", "psColorRemap", "psColorRemapCombine"}, 1},
        {"neither: nothing", false, false, 5, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gPostProcessSettings.bloomPasses = c.bloomPasses;
        // Drops the calls of the case before, so the lists below hold this case's alone.
        device->Forget();
        manager->ColorRemap(full, Remap(c.remap, c.bloom));
        EXPECT_EQ(DrawnPrograms(), c.programs);
        EXPECT_EQ(Calls(GfxOp::CopyRenderTargetRect).size(), c.copies);
        // Both switches off must return before the device is touched at all: a state saved and
        // restored would already show up as calls.
        if (c.programs.empty()) {
            EXPECT_TRUE(device->GetCalls().empty());
        }
    }
}

TEST_F(PostProcessingTest, AFullScreenViewportGetsFullSizeSurfaces) {
    manager->ColorRemap(full, Remap(false, true));
    std::vector<std::uint32_t> targets;
    // For this call a and b are the width and height, so the list reads as pairs in the order the
    // surfaces are made.
    for (const plat::GfxCall& call : Calls(GfxOp::CreateRenderTarget)) {
        targets.push_back(call.a);
        targets.push_back(call.b);
    }
    // Table, two bloom surfaces, the viewport copy.
    EXPECT_EQ(targets, (std::vector<std::uint32_t>{256, 256, 320, 200, 320, 200, 640, 480}));
}

TEST_F(PostProcessingTest, SurfacesFollowTheViewportsShareOfTheScreen) {
    manager->ColorRemap(KQPostViewport{320, 0, 320, 480}, Remap(true, true));
    std::vector<std::uint32_t> targets;
    for (const plat::GfxCall& call : Calls(GfxOp::CreateRenderTarget)) {
        targets.push_back(call.a);
        targets.push_back(call.b);
    }
    // Half the screen's width halves the widths: bloom goes from 320 to 160 and the viewport copy
    // from 640 to 320, while their heights stay. The table shrinks on both sides, to 128 x 128.
    EXPECT_EQ(targets, (std::vector<std::uint32_t>{128, 128, 160, 200, 160, 200, 320, 480}));
    const auto copies = Calls(GfxOp::CopyRenderTargetRect);
    ASSERT_FALSE(copies.empty());
    // The copy starts at the viewport's left edge, 320, and is 320 wide.
    EXPECT_EQ(copies[0].a, 320u);
    EXPECT_EQ(copies[0].c, 320u);

    // The same sizes again make nothing new.
    device->Forget();
    // The left half instead of the right: the position differs but the size does not, and only the
    // size decides whether surfaces are made again.
    manager->ColorRemap(KQPostViewport{0, 0, 320, 480}, Remap(true, true));
    EXPECT_TRUE(Calls(GfxOp::CreateRenderTarget).empty());
}

TEST_F(PostProcessingTest, PassesLeaveTheDeviceAsTheyFoundIt) {
    plat::GfxTexture* target = device->CreateRenderTarget(640, 480);
    plat::GfxTexture* bound = device->CreateTexture(4, 4, nullptr);
    device->SetRenderTarget(target);
    device->SetTexture(2, bound);
    // States are moved to particular values, on several stages, so that a pass which put back
    // fixed values instead of the ones it found would be noticed.
    device->SetRenderState(plat::kRS_FogEnable, 1);
    device->SetRenderState(plat::kRS_AlphaBlendEnable, 1);
    device->SetRenderState(plat::kRS_SrcBlend, plat::kBlendDestColor);
    device->SetRenderState(plat::kRS_ZFunc, plat::kCmpNever + 5);
    device->SetRenderState(plat::kRS_AlphaTestEnable, 1);
    device->SetRenderState(plat::kRS_AlphaRef, 77);
    device->SetTextureStageState(1, plat::kTSS_AddressU, plat::kTexAddressMirror);
    device->SetTextureStageState(3, plat::kTSS_MinFilter, plat::kTexFilterLinear);
    // Taken after all the states are set and before the first pass; both passes are held against
    // this one snapshot.
    const DeviceSnapshot before(*device);

    manager->ColorRemap(full, Remap(true, true));
    EXPECT_EQ(DeviceSnapshot(*device).renderStates, before.renderStates);
    EXPECT_EQ(DeviceSnapshot(*device).stageStates, before.stageStates);
    EXPECT_EQ(DeviceSnapshot(*device).target, target);
    // Five samples need two groups, so the restoring is also checked after a blur of more than one
    // draw.
    gPostProcessSettings.zoomPasses = 5;
    manager->ZoomBlur(full, 0.5f);
    const DeviceSnapshot after(*device);
    EXPECT_EQ(after.renderStates, before.renderStates);
    EXPECT_EQ(after.stageStates, before.stageStates);
    EXPECT_EQ(after.target, target);
    // The stages' textures are cleared, as every pass leaves them.
    for (plat::GfxTexture* texture : after.textures) EXPECT_EQ(texture, nullptr);
    // The last viewport set is the camera's.
    const auto viewports = Calls(GfxOp::SetViewport);
    // For a viewport call c and d are width and height. The passes draw into smaller surfaces on
    // the way, so the last one set has to be full size again.
    ASSERT_FALSE(viewports.empty());
    EXPECT_EQ(viewports.back().c, 640u);
    EXPECT_EQ(viewports.back().d, 480u);
    // The target is unbound before it is destroyed, so the device is not left drawing into a
    // texture that is gone.
    device->SetRenderTarget(nullptr);
    device->DestroyTexture(bound);
    device->DestroyTexture(target);
}

TEST_F(PostProcessingTest, ZoomBlurGroupsItsSamplesByFour) {
    // Samples are drawn four to a quad, so the groups are passes / 4 rounded up and the weight is
    // 1 / (4 x groups). Five passes make two groups and a weight of 1/8, not 1/5; nine make three
    // groups and 1/12.
    struct Case {
        std::int32_t passes;
        std::size_t groups;
        float weight;
    };
    for (const Case& c : {Case{4, 1, 0.25f}, Case{5, 2, 0.125f}, Case{9, 3, 1.0f / 12.0f}}) {
        SCOPED_TRACE(c.passes);
        gPostProcessSettings.zoomPasses = c.passes;
        device->Forget();
        manager->ZoomBlur(full, 0.5f);
        // One blit for each group and then a single mask pass, whatever the sample count.
        std::vector<std::string> expected(c.groups, "psZoomBlit");
        expected.push_back("psZoomMask");
        EXPECT_EQ(DrawnPrograms(), expected);
        const auto constants = Calls(GfxOp::SetPixelShaderConstant);
        ASSERT_FALSE(constants.empty());
        // Constants are recorded as the bits of the float, so the comparison is exact. The first
        // one set is the weight of a sample, the last belongs to the mask pass.
        EXPECT_EQ(constants.front().c, Bits(c.weight));
        EXPECT_EQ(constants.back().c, Bits(0.5f)) << "the mask pass gets the zoom amount";
        // The surface at the viewport's share of 400 x 300.
        const auto made = Calls(GfxOp::CreateRenderTarget);
        // Checked for the first case alone: its surface can serve the later cases, which have the
        // same viewport and so need not create one. The case with 4 passes therefore has to stay
        // first.
        if (c.passes == 4) {
            ASSERT_FALSE(made.empty());
            EXPECT_EQ(made.front().a, 400u);
            EXPECT_EQ(made.front().b, 300u);
        }
    }
}

TEST_F(PostProcessingTest, ZoomBlurWithoutZoomOrSamplesDrawsNothing) {
    manager->ZoomBlur(full, 0.0f);
    // A zoom of zero returns before any device call, not merely before a draw.
    EXPECT_TRUE(device->GetCalls().empty());
    gPostProcessSettings.zoomOverride = true;
    gPostProcessSettings.zoomPercent = 0.0f;
    manager->ZoomBlur(full, 0.7f);
    EXPECT_TRUE(device->GetCalls().empty()) << "the override's zero zoom wins over the argument";
    gPostProcessSettings.zoomOverride = false;
    gPostProcessSettings.zoomPasses = 0;
    manager->ZoomBlur(full, 0.7f);
    // Only the draws are checked here, unlike the two cases above, where no device call of any
    // kind is allowed.
    EXPECT_TRUE(Calls(GfxOp::DrawStreamsUP).empty()) << "no samples: no division by a zero count";
}

TEST_F(PostProcessingTest, TheOverrideTakesEveryValueAndItsViewportIsCutToTheTarget) {
    // The settings ask for the opposite of the argument: recolouring on and bloom off against
    // Remap(false, true). Seeing just the recolouring pair shows that the argument's switches are
    // replaced, not merged.
    gPostProcessSettings.remapOverride = true;
    gPostProcessSettings.renderColorRemap = true;
    gPostProcessSettings.renderBloom = false;
    gPostProcessSettings.remapDesat = 0.75f;
    gPostProcessSettings.remapViewport = KQVector4(100.0f, 50.0f, 2000.0f, 2000.0f);
    manager->ColorRemap(full, Remap(false, true));
    EXPECT_EQ(DrawnPrograms(), (std::vector<std::string>{"psColorRemapSetup", "psColorRemap"}));
    const auto copies = Calls(GfxOp::CopyRenderTargetRect);
    ASSERT_EQ(copies.size(), 1u);
    // Left, top, width and height. The rectangle keeps its corner and loses what lies past the 640
    // x 480 target: 640 - 100 = 540 and 480 - 50 = 430.
    EXPECT_EQ(copies[0].a, 100u);
    EXPECT_EQ(copies[0].b, 50u);
    EXPECT_EQ(copies[0].c, 540u);
    EXPECT_EQ(copies[0].d, 430u);
    // Constant 0 is read back after the pass, so it holds what the last draw used; its fourth
    // component is the desaturation.
    float c0[4] = {};
    device->GetPixelShaderConstant(0, c0);
    EXPECT_EQ(c0[3], 0.75f) << "the recolour pass desaturates by the override's value";

    // A viewport wholly outside the target draws nothing.
    device->Forget();
    // The left edge 700 lies past the width of 640, so cutting leaves no width at all.
    gPostProcessSettings.remapViewport = KQVector4(700.0f, 0.0f, 100.0f, 100.0f);
    manager->ColorRemap(full, Remap(true, false));
    gPostProcessSettings.zoomOverride = true;
    // The override's 1 replaces the argument's 0, so a zero zoom is not what keeps this pass from
    // drawing.
    gPostProcessSettings.zoomPercent = 1.0f;
    manager->ZoomBlur(full, 0.0f);
    EXPECT_TRUE(device->GetCalls().empty());

    // On a target twice the screen's size the rectangle, held to the 640 x 480 screen, is
    // carried to the target.
    plat::GfxTexture* large = device->CreateRenderTarget(1280, 960);
    device->SetRenderTarget(large);
    device->Forget();
    // The fraction is dropped before the scaling: 600.5 becomes 600 and then 1200, where doubling
    // first would give 1201. The width is cut to the screen first too, from 100 to 40, and then
    // doubled to 80.
    gPostProcessSettings.remapViewport = KQVector4(600.5f, 400.0f, 100.0f, 100.0f);
    manager->ColorRemap(full, Remap(false, true));
    const auto scaled = Calls(GfxOp::CopyRenderTargetRect);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].a, 1200u);
    EXPECT_EQ(scaled[0].b, 800u);
    EXPECT_EQ(scaled[0].c, 80u) << "640 - 600, doubled";
    EXPECT_EQ(scaled[0].d, 160u) << "480 - 400, doubled";
    device->SetRenderTarget(nullptr);
    device->DestroyTexture(large);
}

TEST_F(PostProcessingTest, ATakenScratchBlockSkipsThePassWithALine) {
    ChannelCapture channel;
    {
        // Held in an inner scope, so that its destructor gives the block back at the closing
        // brace, before the second lock below asks for it.
        KQOffscreenMemoryLock held;
        // A size above zero is how a lock shows that it got the block; without this check the
        // refusals below would prove nothing.
        ASSERT_GT(held.GetSize(), 0u);
        manager->ColorRemap(full, Remap(false, false));
        EXPECT_TRUE(channel.Text().empty()) << "both off never asks for the block";
        manager->ColorRemap(full, Remap(true, true));
        manager->ZoomBlur(full, 0.5f);
    }
    EXPECT_TRUE(Calls(GfxOp::DrawStreamsUP).empty());
    const std::string line = "Failed to acquire offscreen memory lock for color remap.\n";
    // Two refused calls, one of each pass, leave two copies of the same line; the call with both
    // switches off adds none.
    EXPECT_EQ(channel.Text(), line + line);
    // The holder's release frees it for the next pass.
    KQOffscreenMemoryLock next;
    EXPECT_GT(next.GetSize(), 0u);
}

TEST_F(PostProcessingTest, SurfacesLargerThanTheScratchBlockAreRefused) {
    ChannelCapture channel;
    // A 4000 x 4000 surface has 16 million pixels. Each pass compares its own sizes with the
    // block, so both are enlarged in turn, and each reports in its own words and draws nothing.
    gPostProcessSettings.bloomWidth = 4000;
    gPostProcessSettings.bloomHeight = 4000;
    manager->ColorRemap(full, Remap(true, true));
    gPostProcessSettings.zoomWidth = 4000;
    gPostProcessSettings.zoomHeight = 4000;
    manager->ZoomBlur(full, 0.5f);
    EXPECT_TRUE(Calls(GfxOp::DrawStreamsUP).empty());
    EXPECT_EQ(channel.Text(),
              "offscreen memory not big enough for color remap process.\n"
              "offscreen memory not big enough for zoom post-process.\n");
}

TEST_F(PostProcessingTest, RemapTextureNameKeepsItsNameInLowerCase) {
    // Copied into a string because the name is changed below and has to be put back at the end;
    // the fixture's own TearDown resets only gPostProcessSettings.
    const std::string original = KQGetRemapTextureName();
    EXPECT_EQ(original, "colorremap.bmp");
    // The same base name from another directory and extension changes only the name.
    KQSetRemapTextureName("textures\\ColorRemap.DDS");
    // Directory and extension are kept as given, and the whole text is put in lower case.
    EXPECT_STREQ(KQGetRemapTextureName(), "textures\\colorremap.dds");
    // Another base name that no file supplies: the default surface is not handed on.
    KQSetRemapTextureName("NightVision.bmp");
    EXPECT_STREQ(KQGetRemapTextureName(), "nightvision.bmp");
    KQSetRemapTextureName(original.c_str());
}

}  // namespace

namespace {

// The console takes a plain function as its callback, which cannot carry a test's local string, so
// the text is gathered in one static string. It keeps its content between uses and has to be
// cleared before each check.
std::string& Printed() {
    static std::string text;
    return text;
}
void Collect(const char* text) { Printed() += text; }

TEST_F(PostProcessingTest, TheConsoleSetsThePassesValuesAndTheRemapName) {
    KQConsole& console = tavrin::test::ReadyConsole();
    console.SetOutputCallback(&Collect);
    Printed().clear();
    // Without an argument the command reports the name; with one it stores the name and then
    // reports it in the same form, already in lower case.
    console.Execute(false, "remapTexName");
    EXPECT_EQ(Printed(), "Remap texture name = colorremap.bmp\n");
    Printed().clear();
    console.Execute(false, "remapTexName Grades\\Dusk.BMP");
    EXPECT_EQ(Printed(), "Remap texture name = grades\\dusk.bmp\n");
    // Puts the default name back, which the settings reset does not do. The callback is removed as
    // well, so that later output is not collected here.
    console.Execute(false, "remapTexName colorremap.bmp");
    console.SetOutputCallback(nullptr);

    // Numbers are set by assignment and switches by a word after the name; both forms write to
    // gPostProcessSettings.
    console.Execute(false, "bloomPasses = 1");
    console.Execute(false, "renderBloom on");
    console.Execute(false, "remapOverride on");
    EXPECT_EQ(gPostProcessSettings.bloomPasses, 1);
    // The argument switches everything off, so all that is drawn comes from the override: one blur
    // for bloomPasses = 1, and the recolouring pair because its switch, not set here, is on by
    // default.
    manager->ColorRemap(full, Remap(false, false));
    EXPECT_EQ(DrawnPrograms(), (std::vector<std::string>{"psColorRemapSetup", "psColorRemap", "psBlurBlit",
                                                         "psColorRemapSetup", "psColorRemap", "psColorRemapCombine"}));
}

}  // namespace
