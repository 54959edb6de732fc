// Render-state records, texture stages, the scene-wide settings and the guards that save
// device state, on the recording backend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQSavedRenderState.h"
#include "render/KQSceneShaderSettings.h"
#include "render/KQSolidSurface.h"
#include "render/KQTextureStage.h"
#include "render/RecordingRendererFixture.h"
#include "support/AssertRecorder.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::RecordingRendererTest;
using plat::GfxOp;

// Expectations in these tests read the recording device back through RS and TSS instead of asking
// the functions under test. A state that was never sent therefore shows up as whatever value the
// device held before, which several tests use by planting a number first.
class RenderStateTest : public RecordingRendererTest {
protected:
    void SetUp() override {
        // The base class sets up before Start() is called here. A failed ASSERT in SetUp makes
        // GoogleTest skip the test body, so no test goes on to use the device after a failed
        // start.
        RecordingRendererTest::SetUp();
        ASSERT_TRUE(Start());
    }
    std::uint32_t RS(std::uint32_t state) const { return device->GetRenderState(state); }
    std::uint32_t TSS(std::uint32_t stage, std::uint32_t state) const {
        return device->GetTextureStageState(stage, state);
    }
};

TEST_F(RenderStateTest, BlendRecordsTranslateTheirFactors) {
    // Mode 0 turns blending on and mode 1 turns it off. Across the rows the factor codes 1 to 10
    // each occur once, as a source or as a destination: 1 to 9 have a device value, while 10 is
    // refused.
    const struct {
        KQBlendState record;
        std::uint32_t enable, source, destination;
        std::size_t asserts;
    } cases[] = {
        {{0, 6, 8}, 1, plat::kBlendDestColor, plat::kBlendDestAlpha, 0},
        {{1, 2, 3}, 0, plat::kBlendSrcAlpha, plat::kBlendInvSrcAlpha, 0},
        {{0, 9, 7}, 1, plat::kBlendInvDestAlpha, plat::kBlendInvDestColor, 0},
        {{2, 4, 5}, 77, plat::kBlendSrcColor, plat::kBlendInvSrcColor, 1},  // bad mode: only it is skipped
        {{0, 10, 1}, 1, 77, plat::kBlendOne, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.record.mode) + "," + std::to_string(c.record.source));
        // 77 is a marker: a state that still reads 77 afterwards was not written. Record {2, 4, 5}
        // must leave the enable at 77 and still send both factors, and {0, 10, 1} must leave the
        // source at 77 and still send the rest. The destination needs no marker, as each row
        // expects a real factor there.
        device->SetRenderState(plat::kRS_AlphaBlendEnable, 77);
        device->SetRenderState(plat::kRS_SrcBlend, 77);
        // A new recorder for each row, created after the markers are set, so the count belongs to
        // this one record.
        AssertRecorder asserts;
        ApplyBlendState(c.record);
        EXPECT_EQ(RS(plat::kRS_AlphaBlendEnable), c.enable);
        EXPECT_EQ(RS(plat::kRS_SrcBlend), c.source);
        EXPECT_EQ(RS(plat::kRS_DestBlend), c.destination);
        EXPECT_EQ(asserts.Count(), c.asserts);
    }
}

TEST_F(RenderStateTest, AlphaTestAndDepthRecords) {
    // Each of the three values goes to a state of its own. The results also serve as the starting
    // point for the refused records further down: comparison 0x204 and depth enable 1 must still
    // be there when bad codes arrive.
    ApplyAlphaTestState(kAlphaTest_On, kCompare_Greater, 128);
    EXPECT_EQ(RS(plat::kRS_AlphaTestEnable), 1u);
    EXPECT_EQ(RS(plat::kRS_AlphaFunc), 0x204u);
    EXPECT_EQ(RS(plat::kRS_AlphaRef), 128u);
    ApplyDepthState(kDepth_On, kCompare_LessEqual, kDepthWrite_Off);
    EXPECT_EQ(RS(plat::kRS_ZEnable), 1u);
    EXPECT_EQ(RS(plat::kRS_ZFunc), 0x203u);
    EXPECT_EQ(RS(plat::kRS_ZWriteEnable), 0u);

    AssertRecorder asserts;
    ApplyAlphaTestState(KQAlphaTestState{kAlphaTest_Off, 8, 5});  // codes outside the tables
    // One bad code does not stop the rest of the record. Comparison 8 is skipped, so 0x204 stays
    // from the first call, but the enable drops to 0 and the reference becomes 5.
    EXPECT_EQ(RS(plat::kRS_AlphaTestEnable), 0u);
    EXPECT_EQ(RS(plat::kRS_AlphaFunc), 0x204u) << "a comparison outside 0-7 leaves the state";
    EXPECT_EQ(RS(plat::kRS_AlphaRef), 5u);
    ApplyDepthState(KQDepthState{2, kCompare_Always, kDepthWrite_On, 0, 0});
    // Enable code 2 is refused, so the 1 from the earlier depth call remains, while the comparison
    // moves from 0x203 to 0x207 and depth writing from 0 to 1.
    EXPECT_EQ(RS(plat::kRS_ZEnable), 1u);
    EXPECT_EQ(RS(plat::kRS_ZFunc), 0x207u);
    EXPECT_EQ(RS(plat::kRS_ZWriteEnable), 1u);
    // One assert for each bad code, in call order: "0" from the alpha-test comparison, then
    // "false" from the depth enable. The valid codes in the same two records add none.
    EXPECT_EQ(asserts.Conditions(), (std::vector<std::string>{"0", "false"}));
}

TEST_F(RenderStateTest, GuardsRestoreInReverseOrder) {
    device->SetRenderState(plat::kRS_CullMode, plat::kCullCCW);
    device->SetTextureStageState(1, plat::kTSS_ColorOp, plat::kTopModulate);
    // Forget() drops the calls recorded so far, which is why the two set-up calls are missing from
    // the list below. The state values survive it, since the guards restore them.
    device->Forget();
    {
        // Each guard keeps the value it finds and then sends its own. The first one saves CCW and
        // the second saves the None that the first has just set. C++ destroys locals in reverse
        // order, so None is put back before CCW; the other way round the cull mode would end at
        // None.
        KQSavedRenderState first(plat::kRS_CullMode, plat::kCullNone);
        KQSavedRenderState second(plat::kRS_CullMode, plat::kCullCW);
        KQSavedTextureStageState stage(1, plat::kTSS_ColorOp, plat::kTopDisable);
        EXPECT_EQ(RS(plat::kRS_CullMode), plat::kCullCW);
    }
    EXPECT_EQ(RS(plat::kRS_CullMode), plat::kCullCCW);
    EXPECT_EQ(TSS(1, plat::kTSS_ColorOp), plat::kTopModulate);
    std::vector<std::uint32_t> values;
    // The value sits in a different field for each kind of call: a render state has only the state
    // number before it, while a texture-stage state has the stage as well, which moves the value
    // from b to c.
    for (const plat::GfxCall& call : device->GetCalls()) values.push_back(call.op == GfxOp::SetRenderState ? call.b : call.c);
    // Three sets, then three restores in the opposite order. Comparing the whole sequence also
    // catches a guard that sends an extra call but happens to end at the right value.
    EXPECT_EQ(values, (std::vector<std::uint32_t>{plat::kCullNone, plat::kCullCW, plat::kTopDisable, plat::kTopModulate,
                                                  plat::kCullNone, plat::kCullCCW}));
}

TEST_F(RenderStateTest, TextureStageFiltersAndAddressing) {
    const struct {
        std::uint32_t filter, mag, min, mip;
    } filters[] = {
        {0, plat::kTexFilterPoint, plat::kTexFilterPoint, plat::kTexFilterNone},
        {1, plat::kTexFilterLinear, plat::kTexFilterLinear, plat::kTexFilterNone},
        {2, plat::kTexFilterPoint, plat::kTexFilterPoint, plat::kTexFilterPoint},
        {3, plat::kTexFilterPoint, plat::kTexFilterPoint, plat::kTexFilterLinear},
        {4, plat::kTexFilterLinear, plat::kTexFilterLinear, plat::kTexFilterPoint},
        {5, plat::kTexFilterAnisotropic, plat::kTexFilterAnisotropic, plat::kTexFilterLinear},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.filter);
        // A null surface is enough here, because the filter states are sent whether or not the
        // stage has a texture to bind.
        ApplyTextureStage(2, KQTextureStage(nullptr, 0, 1.0f, 1.0f, 0.0f, 0.0f, f.filter));
        EXPECT_EQ(TSS(2, plat::kTSS_MagFilter), f.mag);
        EXPECT_EQ(TSS(2, plat::kTSS_MinFilter), f.min);
        EXPECT_EQ(TSS(2, plat::kTSS_MipFilter), f.mip);
    }
    // Read once after the loop, so these are the values stage 2 holds after filter 5.
    EXPECT_EQ(TSS(2, plat::kTSS_MaxAnisotropy), 3u);
    float bias = 0.0f;
    const std::uint32_t bits = TSS(2, plat::kTSS_MipMapLodBias);
    // The bias travels through an integer state as the bit pattern of a float: -0.25f is
    // 0xBE800000. Copying the bytes gets the float back, whereas a cast would convert the
    // integer's numeric value.
    std::memcpy(&bias, &bits, sizeof bias);
    EXPECT_FLOAT_EQ(bias, -0.25f);

    // Without the bias variable the stage keeps its bias; without anisotropy all linear.
    gTextureMipBias = false;
    gTextureAniso = false;
    // 42 is planted on a stage this test has not used yet. With the bias switch off it must
    // survive the call, even though filter 5 is applied.
    device->SetTextureStageState(3, plat::kTSS_MipMapLodBias, 42);
    ApplyTextureStage(3, KQTextureStage(nullptr, 0, 1.0f, 1.0f, 0.0f, 0.0f, 5));
    // Both switches are globals that outlive this test, so they go back on here. The checks that
    // follow read what the device already holds and do not depend on them.
    gTextureMipBias = true;
    gTextureAniso = true;
    EXPECT_EQ(TSS(3, plat::kTSS_MipMapLodBias), 42u);
    EXPECT_EQ(TSS(3, plat::kTSS_MinFilter), plat::kTexFilterLinear);

    // The order of the rows is part of the test. Modes 1 and 2 do not write W, so they expect what
    // the row before left: wrap from mode 0 and clamp from mode 3. Sorted by number, mode 2 would
    // find wrap instead of clamp.
    const struct {
        std::uint32_t mode, u, v, w;
    } addresses[] = {
        {0, plat::kTexAddressWrap, plat::kTexAddressWrap, plat::kTexAddressWrap},
        {1, plat::kTexAddressWrap, plat::kTexAddressClamp, plat::kTexAddressWrap},  // W as it was
        {3, plat::kTexAddressClamp, plat::kTexAddressClamp, plat::kTexAddressClamp},
        {2, plat::kTexAddressClamp, plat::kTexAddressWrap, plat::kTexAddressClamp},  // W as it was
        {4, plat::kTexAddressBorder, plat::kTexAddressBorder, plat::kTexAddressBorder},
    };
    for (const auto& a : addresses) {
        SCOPED_TRACE(a.mode);
        ApplyTextureStage(0, KQTextureStage(nullptr, a.mode, 1.0f, 1.0f, 0.0f, 0.0f, 1));
        EXPECT_EQ(TSS(0, plat::kTSS_AddressU), a.u);
        EXPECT_EQ(TSS(0, plat::kTSS_AddressV), a.v);
        EXPECT_EQ(TSS(0, plat::kTSS_AddressW), a.w);
    }
    AssertRecorder asserts;
    // Address mode 5 and filter 6 both lie outside their tables and assert once each. The address
    // keeps the border value from the last row of the loop.
    ApplyTextureStage(0, KQTextureStage(nullptr, 5, 1.0f, 1.0f, 0.0f, 0.0f, 6));
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_EQ(TSS(0, plat::kTSS_AddressU), plat::kTexAddressBorder);
}

TEST_F(RenderStateTest, TextureStageBindsItsSurfaceOnlyWhenItHasOne) {
    device->SetTexture(1, nullptr);
    // Clears the log so that the SetTexture call used to empty the stage is not counted below.
    device->Forget();
    ApplyTextureStage(1, KQTextureStage(nullptr, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0));
    // A stage without a surface sends no bind at all, not even a null one, so whatever was bound
    // before stays bound.
    EXPECT_EQ(device->CountCalls(GfxOp::SetTexture), 0u);
    ApplyTextureStage(1, KQTextureStage(renderer->GetDefaultSurface(), 0, 1.0f, 1.0f, 0.0f, 0.0f, 0));
    ApplyTextureStage(1, KQTextureStage(renderer->GetDefaultSurface(), 0, 1.0f, 1.0f, 0.0f, 0.0f, 0));
    // Applying the same surface twice binds it twice, as repeated binds are not filtered out. The
    // device texture is created on the first use and taken again on the second.
    EXPECT_EQ(device->CountCalls(GfxOp::SetTexture), 2u);
    EXPECT_EQ(device->CountCalls(GfxOp::CreateTexture), 1u) << "one device texture per surface";
    EXPECT_NE(device->GetTexture(1), nullptr);
}

// Animated-texture effects that count how many are alive.
int gLiveEffects = 0;
// Construction and destruction move the counter, and Clone() goes through the constructor, so
// copies count too. A leaked effect leaves the counter above 0 and a double delete takes it below.
class CountedEffect final : public IKQAnimatedTexture {
public:
    CountedEffect() { ++gLiveEffects; }
    ~CountedEffect() override { --gLiveEffects; }
    IKQAnimatedTexture* Clone() const override { return new CountedEffect(); }
};
IKQAnimatedTexture* MakeCounted(const KQAnimatedTextureParams&) { return new CountedEffect(); }

TEST(TextureStage, AnimatedSetReplacesAndFreesTheEffect) {
    // The maker is one global hook. SetMaker returns the one it replaces, which is put back at the
    // end of the test so that later stages do not get counted effects.
    const IKQAnimatedTexture::Maker previous = IKQAnimatedTexture::SetMaker(&MakeCounted);
    {
        // The eighth argument asks for an animated effect, which the stage gets from the maker and
        // owns from then on.
        KQTextureStage stage(nullptr, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0, 1);
        EXPECT_EQ(gLiveEffects, 1);
        stage.Set(nullptr, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0, 1);
        EXPECT_EQ(gLiveEffects, 1) << "the old effect is freed";
        stage.Set(nullptr, 1, 2.0f, 2.0f, 0.0f, 0.0f, 3);
        EXPECT_NE(stage.GetAnimation(), nullptr) << "the plain form keeps the effect";
        KQTextureStage copy;
        // Assignment clones the effect instead of sharing it, so two are alive: one in stage and
        // one in copy. Shared ownership of a plain pointer would delete it twice at the end of the
        // scope.
        copy = stage;
        EXPECT_EQ(gLiveEffects, 2);
        // Assigning a stage that has no effect must free the one copy holds. The one in stage is
        // left.
        copy = KQTextureStage();
        EXPECT_EQ(gLiveEffects, 1);
        // Self-assignment must leave the fields readable. By now copy has no effect, so the
        // address mode of the default stage, 0, is what gets checked.
        copy = copy;
        EXPECT_EQ(copy.GetAddressMode(), 0u);
    }
    // Checked after the inner scope has closed, when the destructors of stage and copy have run.
    EXPECT_EQ(gLiveEffects, 0);
    IKQAnimatedTexture::SetMaker(previous);
}

TEST(TextureStage, SameBindingWithinAMillionth) {
    static const std::uint8_t kGrey[4] = {128, 128, 128, 255};
    const KQComPtr<IKQSurface> surface = KQSolidSurface::Create(2, 2, kGrey);
    const KQTextureStage a(surface, 3, 1.0f, 2.0f, 0.5f, 0.25f, 5);
    // One field differs in each row. 1.0f + 5e-7f rounds to about 4.8e-7 above 1, still within a
    // millionth, while 1e-5 is ten times too far. The last row has a second surface with equal
    // pixels, which does not match: identity counts, not content.
    const struct {
        KQTextureStage other;
        bool same;
    } cases[] = {
        {KQTextureStage(surface, 3, 1.0f + 5e-7f, 2.0f, 0.5f, 0.25f, 5), true},
        {KQTextureStage(surface, 3, 1.0f, 2.0f, 0.5f + 1e-5f, 0.25f, 5), false},
        {KQTextureStage(surface, 2, 1.0f, 2.0f, 0.5f, 0.25f, 5), false},
        {KQTextureStage(surface, 3, 1.0f, 2.0f, 0.5f, 0.25f, 4), false},
        {KQTextureStage(KQSolidSurface::Create(2, 2, kGrey), 3, 1.0f, 2.0f, 0.5f, 0.25f, 5), false},
    };
    for (const auto& c : cases) EXPECT_EQ(a.IsSameBinding(c.other), c.same);
}

TEST_F(RenderStateTest, SceneSettingsSendTheirDeviceStates) {
    SetCullMode(1);
    EXPECT_EQ(RS(plat::kRS_CullMode), plat::kCullCW);
    SetFillMode(1);
    EXPECT_EQ(RS(plat::kRS_FillMode), plat::kFillWireframe);
    SetFogEnable(true);
    EXPECT_EQ(RS(plat::kRS_FogEnable), 1u);
    SetFogColor(KQColor(1.0f, 0.5f, 0.0f, 1.0f));
    // The colour is packed as alpha, red, green, blue from the top byte down. Green 0.5 gives
    // 127.5, which becomes 128, or 0x80.
    EXPECT_EQ(RS(plat::kRS_FogColor), 0xFFFF8000u);
    {
        AssertRecorder asserts;
        // Codes outside the range assert and send nothing, so the wireframe and clockwise values
        // from above must still be on the device afterwards.
        SetFillMode(3);
        SetCullMode(9);
        EXPECT_EQ(asserts.Count(), 2u);
    }
    EXPECT_EQ(RS(plat::kRS_FillMode), plat::kFillWireframe);
    EXPECT_EQ(RS(plat::kRS_CullMode), plat::kCullCW);
    // Moves the settings off the values tried above. Black fog also matters to the console test
    // below, which expects to find it when a command is refused.
    SetFogEnable(false);
    SetCullMode(2);
    SetFillMode(2);
    SetFogColor(KQColor(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(GetAmbientColor(), KQColor(1.0f, 1.0f, 1.0f, 1.0f)) << "white while no room is drawn";
}

// Derives from the console fixture alone, without a rendering device. Run() executes a command and
// gives back what it printed.
class SceneCommandTest : public tavrin::test::ConsoleTest {};

TEST_F(SceneCommandTest, FogAndRoomCommands) {
    // Known values first, because a command with too few arguments prints the current settings and
    // changes nothing.
    SetFogRange(1000.0f, 2000.0f);
    EXPECT_EQ(Run("fogParams 5"), "Fog Near: 1000.000. Fog Far: 2000.000\n");
    EXPECT_EQ(Run("fogParams 10 20.5"), "Fog Near: 10.000. Fog Far: 20.500\n");
    EXPECT_FLOAT_EQ(GetFogFar(), 20.5f);
    // Two of the three components are not enough, so the colour stays black and black is printed.
    EXPECT_EQ(Run("fogColor 1 0.5"), "Fog Color: <0.000, 0.000, 0.000>\n");
    EXPECT_EQ(Run("fogColor 1 0.5 0.25"), "Fog Color: <1.000, 0.500, 0.250>\n");
    // The command takes red, green and blue; alpha keeps the 1 it had.
    EXPECT_FLOAT_EQ(gFogColor.a, 1.0f);
    EXPECT_EQ(Run("ambientColor 1 1 1"), "No room. cannot set color.\n");
    // Refused for want of a room before the missing arguments matter: the message is the same as
    // for ambientColor with all three given.
    EXPECT_EQ(Run("sunColor"), "No room. cannot set color.\n");
    EXPECT_EQ(Run("sunDir 0 0 1"), "No room. cannot set direction.\n");
    // Range and colour are global, so both go back to the values the test started from.
    SetFogRange(1000.0f, 2000.0f);
    gFogColor = KQColor(0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace
