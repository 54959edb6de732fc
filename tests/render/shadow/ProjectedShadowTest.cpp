// Projected shadows on the recording backend: which casters draw, at what strength, with
// which device state in the depth and receiver passes, and what the passes leave behind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "render/post/PostTestSupport.h"
#include "render/shadow/ShadowTestSupport.h"
#include "render/shader/KQShaderSystem.h"
#include "support/TestDrives.h"

namespace {

using plat::GfxOp;
using tavrin::test::Bits;
using tavrin::test::ChannelCapture;
using tavrin::test::DeviceSnapshot;
using tavrin::test::SphereNode;

// What the device held when the scene was asked to draw.
struct CasterDraw {
    IKQNode* node = nullptr;
    std::int32_t mode = 0;
    bool intoDepthMap = false;
    // zOffset and slopeScale hold the bit pattern of a float, as the render state does, so they
    // are compared with Bits(2.0f) and not with 2.
    std::uint32_t colorWrite = 0, solidOffset = 0, zOffset = 0, slopeScale = 0, cull = 0;
};
// Taken in the receiver pass, when the scene is asked to draw what the shadow falls on.
struct ReceiverDraw {
    std::int32_t mode = 0;
    bool backBuffer = false;
    bool depthMapBound = false;
    std::uint32_t shadowFunc = 0;
    std::uint32_t borders[4] = {};
    // The first component of pixel constant 7, and below it that of vertex constant -1.
    float attenuation = 0.0f;
    float maxZ = 0.0f;
};

// Draws nothing and only notes the device state on each request. A drawn caster gives one entry in
// each list, in the same order, so casters[i] and receivers[i] belong to the same shadow. The
// device is held by reference to the fixture's pointer, which may still be unset when the scene is
// built.
class RecordingShadowScene final : public IKQShadowScene {
public:
    explicit RecordingShadowScene(plat::RecordingGfxDevice*& device) : mDevice(device) {}

    // The direction is written even when hasSun is false; the return value alone says whether
    // there is a sun.
    bool GetSunDirection(KQVector3& direction) const override {
        direction = sun;
        return hasSun;
    }
    void DrawCaster(IKQNode* caster, const KQShadowView&) override {
        CasterDraw d;
        d.node = caster;
        d.mode = KQCoreShader::GetShaderRenderMode();
        d.intoDepthMap = plat::RecordingGfxDevice::IsDepthTarget(mDevice->GetCurrentRenderTarget());
        d.colorWrite = mDevice->GetRenderState(plat::kRS_ColorWriteEnable);
        d.solidOffset = mDevice->GetRenderState(plat::kRS_SolidOffsetEnable);
        d.zOffset = mDevice->GetRenderState(plat::kRS_PolygonOffsetZOffset);
        d.slopeScale = mDevice->GetRenderState(plat::kRS_PolygonOffsetZSlopeScale);
        d.cull = mDevice->GetRenderState(plat::kRS_CullMode);
        casters.push_back(d);
    }
    void DrawReceivers(const KQShadowView&, const KQShadowView&) override {
        ReceiverDraw d;
        d.mode = KQCoreShader::GetShaderRenderMode();
        // A null render target stands for the back buffer.
        d.backBuffer = mDevice->GetCurrentRenderTarget() == nullptr;
        d.depthMapBound = plat::RecordingGfxDevice::IsDepthTarget(mDevice->GetTexture(0));
        d.shadowFunc = mDevice->GetRenderState(plat::kRS_ShadowFunc);
        for (std::uint32_t stage = 0; stage < 4; ++stage)
            d.borders[stage] = mDevice->GetTextureStageState(stage, plat::kTSS_BorderColor);
        float c[4] = {};
        // c is used for both reads: the first value has to be copied out before the second call
        // overwrites it.
        mDevice->GetPixelShaderConstant(7, c);
        d.attenuation = c[0];
        mDevice->GetVertexShaderConstant(-1, c);
        d.maxZ = c[0];
        receivers.push_back(d);
    }

    // The way the light travels, downwards here, not the way to the sun.
    KQVector3 sun = KQVector3(0.3f, 0.0f, -1.0f).Normalized();
    bool hasSun = true;
    std::vector<CasterDraw> casters;
    std::vector<ReceiverDraw> receivers;

private:
    plat::RecordingGfxDevice*& mDevice;
};

// The shadow settings are global, so they go back to their defaults both before and after each
// test. The manager belongs to the renderer and is fetched anew once the base SetUp has run.
class ProjectedShadowTest : public tavrin::test::ScreenPassTest {
protected:
    void SetUp() override {
        ScreenPassTest::SetUp();
        gProjectedShadowSettings = KQProjectedShadowSettings();
        manager = renderer->GetProjectedShadowManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        gProjectedShadowSettings = KQProjectedShadowSettings();
        ScreenPassTest::TearDown();
    }
    // A caster of radius 1 at that distance ahead of the camera.
    static KQVector3 Ahead(float distance) { return KQVector3(0.0f, distance, 1.5f); }

    // The camera stands at the height Ahead uses and looks along y, so Ahead(d) lies on its axis,
    // exactly d away.
    const KQShadowView camera = tavrin::test::LookingAlongY(KQVector3(0.0f, 0.0f, 1.5f));
    RecordingShadowScene scene{device};
    KQProjectedShadowManager* manager = nullptr;
};

TEST_F(ProjectedShadowTest, StrengthFadesWithDistance) {
    const KQProjectedShadowSettings defaults;
    struct Case {
        float distance, value, attenuation;
    };
    // With the defaults, strength is 0.5 x (1 - value) x fade, where fade falls from 1 at distance
    // 10 to 0 at 15. At 12.5 the fade is (15 - 12.5) / 5 = 0.5, giving 0.25, and a value of 0.5
    // halves that to 0.125.
    for (const Case& c : {Case{4.0f, 0.0f, 0.5f}, Case{10.0f, 0.0f, 0.5f}, Case{12.5f, 0.0f, 0.25f},
                          Case{12.5f, 0.5f, 0.125f}, Case{15.0f, 0.0f, 0.0f}, Case{5.0f, 1.0f, 0.0f}}) {
        EXPECT_FLOAT_EQ(KQShadowAttenuation(c.distance, c.value, defaults), c.attenuation)
            << c.distance << " " << c.value;
    }
    // Equal fade start and distance: a hard edge, never a division by zero.
    KQProjectedShadowSettings hard;
    // The fade range is 10 - 10 = 0 here. The distance 10 itself still counts as inside and gets
    // full strength; anything beyond gets none.
    hard.projShadowFadeStart = hard.projShadowFadeDist = 10.0f;
    EXPECT_FLOAT_EQ(KQShadowAttenuation(9.0f, 0.0f, hard), 0.5f);
    EXPECT_FLOAT_EQ(KQShadowAttenuation(10.0f, 0.0f, hard), 0.5f);
    EXPECT_FLOAT_EQ(KQShadowAttenuation(10.5f, 0.0f, hard), 0.0f);
}

// Each node probes one rule. The one at exactly 15 still draws, at strength 0, while 15.01 is too
// far. A radius of 0 and the set state flag each rule a node out. The node 12 behind the camera is
// near enough, and drops out only because its light box misses the view. A value of 1 does not
// skip a caster; it draws at strength 0.
TEST_F(ProjectedShadowTest, CastersNearTheCameraDrawAndOthersAreSkipped) {
    SphereNode full(Ahead(5.0f), 1.0f), half(Ahead(12.5f), 1.0f), edge(Ahead(15.0f), 1.0f),
        beyond(Ahead(15.01f), 1.0f), point(Ahead(6.0f), 0.0f), hidden(Ahead(7.0f), 1.0f),
        behind(KQVector3(0.0f, -12.0f, 1.5f), 1.0f), opaque(Ahead(8.0f), 1.0f);
    hidden.SetStateFlag(true);
    for (SphereNode* node : {&full, &half, &edge, &beyond, &point, &hidden, &behind, &opaque}) manager->AddCaster(node);
    // Values are set after the nodes are added, because a value for an unknown node is refused.
    manager->SetCasterValue(&half, 0.5f);
    manager->SetCasterValue(&opaque, 1.0f);

    manager->DrawShadows(camera, scene);
    EXPECT_EQ(manager->GetDrawnShadowCount(), 4);
    ASSERT_EQ(scene.casters.size(), 4u);
    ASSERT_EQ(scene.receivers.size(), 4u);
    // In key order; the expected strength of each drawn node.
    std::map<IKQNode*, float> expected{{&full, 0.5f}, {&half, 0.125f}, {&edge, 0.0f}, {&opaque, 0.0f}};
    for (std::size_t i = 0; i < scene.casters.size(); ++i) {
        // The table is ordered by node address, which differs from run to run, so the strength is
        // looked up by node and not by position. Erasing each match makes a node drawn twice fail.
        const auto it = expected.find(scene.casters[i].node);
        ASSERT_NE(it, expected.end()) << i;
        EXPECT_FLOAT_EQ(scene.receivers[i].attenuation, it->second);
        expected.erase(it);
    }
}

// The three reasons to draw nothing are tried one at a time: an empty table, the switch turned
// off, then no sun. The switch goes back on before the sun is removed, so the last call really
// depends on the sun.
TEST_F(ProjectedShadowTest, NothingDrawsWithoutCastersSwitchOrSun) {
    SphereNode caster(Ahead(5.0f), 1.0f);
    manager->DrawShadows(camera, scene);
    manager->AddCaster(&caster);
    gProjectedShadowSettings.projShadowEnable = false;
    manager->DrawShadows(camera, scene);
    gProjectedShadowSettings.projShadowEnable = true;
    scene.hasSun = false;
    manager->DrawShadows(camera, scene);
    EXPECT_TRUE(scene.casters.empty());
    EXPECT_EQ(manager->GetDrawnShadowCount(), 0);
    // Not one device call in all three attempts, so the early exits come before any state is
    // touched.
    EXPECT_TRUE(device->GetCalls().empty());
}

TEST_F(ProjectedShadowTest, PassesSetTheirStatesAndPutThemBack) {
    SphereNode caster(Ahead(5.0f), 1.0f);
    manager->AddCaster(&caster);
    // These four values differ from what the passes set, or sit where a plain reset would lose
    // them. Putting back defaults in place of the saved state would therefore show up in the
    // comparison at the end.
    device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
    device->SetRenderState(plat::kRS_AlphaBlendEnable, 1);
    device->SetTextureStageState(2, plat::kTSS_BorderColor, 0x12345678u);
    device->SetTextureStageState(0, plat::kTSS_AddressU, plat::kTexAddressMirror);
    const DeviceSnapshot before(*device);
    gProjectedShadowSettings.projShadowZOffset = 2.0f;
    gProjectedShadowSettings.projShadowZSlopeScale = 3.0f;
    gProjectedShadowSettings.projShadowMaxZ = 1000.0f;

    manager->DrawShadows(camera, scene);
    // The second frame differs only in this switch, so casters[0] and casters[1] show the two
    // culling modes.
    gProjectedShadowSettings.projShadowCullFront = true;
    manager->DrawShadows(camera, scene);
    ASSERT_EQ(scene.casters.size(), 2u);
    const CasterDraw& depth = scene.casters[0];
    EXPECT_EQ(depth.mode, KQCoreShader::kShadowCaster);
    EXPECT_TRUE(depth.intoDepthMap);
    EXPECT_EQ(depth.colorWrite, 0u);
    EXPECT_EQ(depth.solidOffset, 1u);
    // Render states are 32-bit integers, so a float offset is passed as its bits.
    EXPECT_EQ(depth.zOffset, Bits(2.0f));
    EXPECT_EQ(depth.slopeScale, Bits(3.0f));
    EXPECT_EQ(depth.cull, plat::kCullCCW);
    EXPECT_EQ(scene.casters[1].cull, plat::kCullCW) << "projShadowCullFront";
    const ReceiverDraw& receiver = scene.receivers[0];
    EXPECT_EQ(receiver.mode, KQCoreShader::kShadowReceiver);
    EXPECT_TRUE(receiver.backBuffer);
    EXPECT_TRUE(receiver.depthMapBound);
    EXPECT_EQ(receiver.shadowFunc, plat::kCmpNever + 4);
    for (std::uint32_t border : receiver.borders) EXPECT_EQ(border, 0xFFFFFFFFu) << "outside the map is lit";
    EXPECT_EQ(receiver.maxZ, 1000.0f);
    // One depth map of the default size, cleared for each caster.
    EXPECT_EQ(Calls(GfxOp::CreateDepthTarget).size(), 1u);
    EXPECT_EQ(Calls(GfxOp::CreateDepthTarget)[0].a, 300u);
    // Two frames with one caster each make two clears but only one creation above: the map is kept
    // and reused between frames.
    EXPECT_EQ(Calls(GfxOp::Clear).size(), 2u);
    // Colour is not part of the clear, in keeping with colour writes being off in the depth pass.
    EXPECT_EQ(Calls(GfxOp::Clear)[0].a, plat::kClearZBuffer | plat::kClearStencil);

    const DeviceSnapshot after(*device);
    EXPECT_EQ(after.renderStates, before.renderStates);
    EXPECT_EQ(after.stageStates, before.stageStates);
    EXPECT_EQ(after.target, nullptr);
    EXPECT_EQ(KQCoreShader::GetShaderRenderMode(), KQCoreShader::kNormal);
    const auto viewports = Calls(GfxOp::SetViewport);
    ASSERT_FALSE(viewports.empty());
    // c is the width of the last viewport set; a smaller one would mean the depth map's viewport
    // was left in place.
    EXPECT_EQ(viewports.back().c, 640u) << "the camera's viewport is back";
}

TEST_F(ProjectedShadowTest, ADepthMapLargerThanTheScratchBlockIsSkippedWithALine) {
    SphereNode caster(Ahead(5.0f), 1.0f);
    manager->AddCaster(&caster);
    ChannelCapture channel;
    // Even at one byte a texel, 4096 x 4096 is 16777216 bytes, while the block for a 640 x 480
    // screen has 1638400. Zero and negative sizes must be turned down as well, before they reach a
    // size calculation or the device.
    for (std::int32_t size : {4096, 0, -3}) {
        gProjectedShadowSettings.projShadowSize = size;
        manager->DrawShadows(camera, scene);
    }
    EXPECT_TRUE(scene.casters.empty());
    EXPECT_NE(channel.Text().find("Projected shadow map of 4096 x 4096 does not fit"), std::string::npos);
    // Emptied so that the exact comparison below sees the second message alone.
    channel.Clear();
    {
        // Holds the block for this scope. A map of 64 x 64 would fit easily, so the only reason
        // left to fail is that the lock cannot be had.
        KQOffscreenMemoryLock held;
        gProjectedShadowSettings.projShadowSize = 64;
        manager->DrawShadows(camera, scene);
    }
    EXPECT_EQ(channel.Text(), "Failed to acquire offscreen memory lock for projected shadows.\n");
    EXPECT_TRUE(scene.casters.empty());
}

TEST_F(ProjectedShadowTest, TheLightFrustumIsDrawnOnRequestEvenForASkippedCaster) {
    // Past the far plane (the fade distance moved out of the way): outside the view.
    gProjectedShadowSettings.projShadowFadeDist = 1000.0f;
    // At distance 300 the caster is now well inside the fade start, so the distance test lets it
    // through and only the view test can reject it.
    gProjectedShadowSettings.projShadowFadeStart = 900.0f;
    SphereNode far(Ahead(300.0f), 1.0f);
    manager->AddCaster(&far);
    manager->DrawShadows(camera, scene);
    EXPECT_TRUE(Calls(GfxOp::DrawStreamsUP).empty() && Calls(GfxOp::DrawPrimitiveUP).empty() &&
                Calls(GfxOp::CreateDepthTarget).empty())
        << "a caster outside the view costs only the tests";
    gProjectedShadowSettings.projShadowDrawCam = true;
    // Same caster and camera as before; only the debug switch has changed. The box is therefore
    // drawn before the view test drops the caster, and still no caster pass runs.
    manager->DrawShadows(camera, scene);
    EXPECT_TRUE(scene.casters.empty());
    EXPECT_FALSE(Calls(GfxOp::DrawStreamsUP).empty() && Calls(GfxOp::DrawPrimitiveUP).empty())
        << "the debug box was drawn";
}

TEST_F(ProjectedShadowTest, TheLightCameraLooksAlongTheSun) {
    struct Case {
        KQVector3 sun;
        KQVector3 up;  // the light view's up axis
    };
    // A sun straight down is parallel to z, so z cannot serve as the up axis and y takes its
    // place; for a level sun z is used.
    const Case cases[] = {{KQVector3(0.0f, 0.0f, -1.0f), KQVector3(0.0f, 1.0f, 0.0f)},
                          {KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f)}};
    for (const Case& c : cases) {
        const KQShadowView light = KQMakeShadowLightView(KQVector3(5.0f, 5.0f, 1.0f), 2.0f, c.sun, 100.0f);
        // Points are row vectors multiplied from the left, as with the centre below, so the view's
        // axes are its columns and up is column 1.
        const KQVector3 up(light.view(0, 1), light.view(1, 1), light.view(2, 1));
        EXPECT_NEAR(up.x, c.up.x, 1e-5f);
        EXPECT_NEAR(up.y, c.up.y, 1e-5f);
        EXPECT_NEAR(up.z, c.up.z, 1e-5f);
        // The eye 2 r back along the sun, the near plane r in front of it, the far 100 r.
        EXPECT_NEAR((light.position - KQVector3(5.0f, 5.0f, 1.0f)).Dot(c.sun), -4.0f, 1e-4f);
        // With r = 2 the eye is 4 from the centre, the near plane at 2 and the far plane at 200.
        // The projection is orthographic, so depth is linear: (4 - 2) / (200 - 2) = 2 / 198.
        const KQVector4 centre = KQVector4(5.0f, 5.0f, 1.0f, 1.0f) * light.viewProjection;
        EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
        EXPECT_NEAR(centre.z, 2.0f / 198.0f, 1e-5f);
        // Corner 0 lies on the near plane and corner 4 on the far one, so along the sun they are
        // 200 - 2 = 198 apart.
        EXPECT_NEAR((light.corners[4] - light.corners[0]).Dot(c.sun), 198.0f, 1e-3f);
    }
}

TEST_F(ProjectedShadowTest, AFarMultiplierOfOneOrLessKeepsTheFarPlaneBeyondTheNear) {
    // The near plane is at r, so a multiplier of 1 would put the far plane on top of it and make
    // the depth scale a division by zero; smaller ones would put it in front. NaN is in the list
    // because it fails every ordered comparison, so a plain "less than or equal" check would let
    // it pass.
    for (float farMult : {1.0f, 0.5f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const KQShadowView light =
            KQMakeShadowLightView(KQVector3(5.0f, 5.0f, 1.0f), 2.0f, KQVector3(0.0f, 0.0f, -1.0f), farMult);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                EXPECT_TRUE(std::isfinite(light.projection(row, column))) << farMult;
            }
        }
        // Finite numbers are not enough: the far plane also has to lie further along the light
        // than the near one.
        EXPECT_GT((light.corners[4] - light.corners[0]).Dot(KQVector3(0.0f, 0.0f, -1.0f)), 0.0f) << farMult;
    }
}

TEST_F(ProjectedShadowTest, FrustaOverlapUnlessAPlaneSeparatesThem) {
    const KQShadowView near = KQMakeShadowLightView(Ahead(5.0f), 1.0f, KQVector3(0.0f, 0.0f, -1.0f), 10.0f);
    // This box reaches from y = -13 to -11, wholly behind a camera at y = 0 that looks towards
    // positive y.
    const KQShadowView behind =
        KQMakeShadowLightView(KQVector3(0.0f, -12.0f, 1.5f), 1.0f, KQVector3(0.0f, 0.0f, -1.0f), 10.0f);
    EXPECT_TRUE(KQFrustaOverlap(camera.corners, near.corners));
    // Asked both ways round, since the answer must not depend on which frustum comes first.
    EXPECT_TRUE(KQFrustaOverlap(near.corners, camera.corners));
    EXPECT_FALSE(KQFrustaOverlap(camera.corners, behind.corners));
}

// Goes through the renderer's calls and reads the result from the manager, which shows that both
// work on one table.
TEST_F(ProjectedShadowTest, TheRendererKeepsTheCasterTable) {
    SphereNode a(Ahead(5.0f), 1.0f), b(Ahead(6.0f), 1.0f);
    renderer->AddShadowCaster(nullptr);
    // The check below covers this call and the one before it: neither a null node nor a value for
    // an unknown one may leave an entry.
    renderer->SetShadowCasterValue(&a, 0.5f);
    EXPECT_TRUE(manager->GetCasters().empty()) << "a value for an absent node adds nothing";
    renderer->AddShadowCaster(&a);
    renderer->AddShadowCaster(&b);
    renderer->SetShadowCasterValue(&a, 0.5f);
    EXPECT_EQ(manager->GetCasters().at(&a), 0.5f);
    renderer->AddShadowCaster(&a);
    EXPECT_EQ(manager->GetCasters().at(&a), 0.0f) << "adding again resets the value";
    renderer->RemoveShadowCaster(&a);
    EXPECT_EQ(manager->GetCasters().size(), 1u);
    EXPECT_EQ(manager->GetCasters().count(&b), 1u);
}

// Looks at the answers of the manager itself: SetCasterValue says whether the node was there, and
// RemoveCaster returns the number of entries it took out, 0 or 1. Setting a value must look the
// node up without inserting it.
TEST_F(ProjectedShadowTest, TheCasterTableAnswersWhatItChanged) {
    SphereNode a(Ahead(5.0f), 1.0f), b(Ahead(6.0f), 1.0f);
    EXPECT_FALSE(manager->SetCasterValue(&a, 0.25f));
    EXPECT_TRUE(manager->GetCasters().empty()) << "a value for an absent node registers nothing";
    manager->AddCaster(nullptr);
    EXPECT_TRUE(manager->GetCasters().empty());
    EXPECT_EQ(manager->RemoveCaster(&a), 0u);

    manager->AddCaster(&a);
    manager->AddCaster(&b);
    EXPECT_TRUE(manager->SetCasterValue(&b, 0.75f));
    EXPECT_EQ(manager->GetCasters().at(&b), 0.75f);
    EXPECT_EQ(manager->RemoveCaster(&a), 1u);
    EXPECT_EQ(manager->RemoveCaster(&a), 0u) << "a second removal finds nothing";
    // A removed node counts as unknown again, and the attempt must leave the other entry as it
    // was.
    EXPECT_FALSE(manager->SetCasterValue(&a, 0.5f));
    ASSERT_EQ(manager->GetCasters().size(), 1u);
    EXPECT_EQ(manager->GetCasters().at(&b), 0.75f);
}

TEST_F(ProjectedShadowTest, TheConsoleSetsTheShadowValues) {
    KQConsole& console = tavrin::test::ReadyConsole();
    // At 12.5 the fade is 0.5, so the strength shows the dark factor: 0.5 with the factor 1 set
    // below, where the default would give 0.25.
    SphereNode caster(Ahead(12.5f), 1.0f);
    manager->AddCaster(&caster);
    console.Execute(false, "projShadowSize = 128");
    console.Execute(false, "projShadowDarkFactor = 1");
    manager->DrawShadows(camera, scene);
    ASSERT_EQ(Calls(GfxOp::CreateDepthTarget).size(), 1u);
    EXPECT_EQ(Calls(GfxOp::CreateDepthTarget)[0].a, 128u);
    ASSERT_EQ(scene.receivers.size(), 1u);
    EXPECT_FLOAT_EQ(scene.receivers[0].attenuation, 0.5f);
    console.Execute(false, "projShadowEnable off");
    manager->DrawShadows(camera, scene);
    // Still the one entry from the first frame: the second frame drew nothing.
    EXPECT_EQ(scene.receivers.size(), 1u);
    // The count is that of the latest call, so it falls back to 0 even when the call returns
    // early.
    EXPECT_EQ(manager->GetDrawnShadowCount(), 0);
}

}  // namespace
