// The players' views: the split-screen viewport table for one to four views, the dividers
// between them, and what DrawCamera draws (through the recording graphics device): nothing
// in the Post-Action phase or for a pane past the views, the dividers only with several views
// and never under the letter box; the fog the map's environment sets, switched on only round
// a view's scene.
#include <gtest/gtest.h>

#include "presentation/PresentationFixture.h"
#include "presentation/display/SplitScreenViewports.h"
#include "presentation/display/VokDisplayMgr.h"
#include "presentation/hud/HUDLayout.h"
#include "render/KQSceneShaderSettings.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneCamera.h"
#include "support/AssertRecorder.h"

namespace presentation_test {
namespace {

// The expected rectangles are x, y, width and height, and for each view count they cover the
// 640x480 screen once. With three views that is 320 x 240 twice and 640 x 240 once, 307200 pixels,
// the same as 640 x 480.
TEST(SplitScreenViewports, TheViewsTileTheScreenInReadingOrder) {
    const struct {
        std::uint32_t views, pane;
        KQViewportRect rect;
    } cases[] = {
        {1, 0, {0, 0, 640, 480}},
        {2, 0, {0, 0, 640, 240}},   {2, 1, {0, 240, 640, 240}},
        {3, 0, {0, 0, 320, 240}},   {3, 1, {320, 0, 320, 240}},   {3, 2, {0, 240, 640, 240}},
        {4, 0, {0, 0, 320, 240}},   {4, 1, {320, 0, 320, 240}},   {4, 2, {0, 240, 320, 240}}, {4, 3, {320, 240, 320, 240}},
    };
    for (const auto& c : cases) {
        KQViewportRect out;
        // A refused call leaves its rectangle unwritten, so the fields below may be read only
        // after a true result; hence ASSERT here.
        ASSERT_TRUE(SplitScreenViewport(c.views, c.pane, 640, 480, out)) << c.views << "/" << c.pane;
        EXPECT_EQ(out.x, c.rect.x) << c.views << "/" << c.pane;
        EXPECT_EQ(out.y, c.rect.y) << c.views << "/" << c.pane;
        EXPECT_EQ(out.width, c.rect.width) << c.views << "/" << c.pane;
        EXPECT_EQ(out.height, c.rect.height) << c.views << "/" << c.pane;
    }
    // Halves by integer division: an odd screen leaves the pixel to the right and bottom panes.
    KQViewportRect odd;
    // Pane 3 starts at 641 / 2 = 320 and takes the remaining 641 - 320 = 321 columns; its height
    // is 481 - 240 = 241.
    ASSERT_TRUE(SplitScreenViewport(4, 3, 641, 481, odd));
    EXPECT_EQ(odd.x, 320);
    EXPECT_EQ(odd.width, 321);
    EXPECT_EQ(odd.height, 241);
    // Pairs that name no pane. Panes count from 0, so a pane equal to the view count is already
    // one too far; five views exceed the table, and zero views have no panes.
    for (auto [views, pane] : {std::pair{1u, 1u}, {2u, 2u}, {3u, 3u}, {4u, 4u}, {5u, 0u}, {0u, 0u}}) {
        // 7 is not a coordinate of any pane above, so a write made before the refusal would show.
        KQViewportRect untouched{7, 7, 7, 7};
        EXPECT_FALSE(SplitScreenViewport(views, pane, 640, 480, untouched)) << views << "/" << pane;
        EXPECT_EQ(untouched.x, 7);
    }
}

TEST(SplitScreenViewports, TheDividersCrossTheMiddle) {
    // The function fills the array from the front and returns how many entries it wrote. It is not
    // told the screen size: the positions are on a 640x480 layout.
    SplitScreenDivider d[2];
    EXPECT_EQ(SplitScreenDividers(1, d), 0u);
    ASSERT_EQ(SplitScreenDividers(2, d), 1u);
    EXPECT_EQ(d[0].y, 240.0f);
    EXPECT_EQ(d[0].width, 640.0f);
    EXPECT_EQ(d[0].height, 1.0f);
    // The count is asserted before d[1] is read, since with fewer dividers that entry is not
    // filled. Entry 0 stays the horizontal line and entry 1 is the vertical one, at 319, one less
    // than half of 640.
    ASSERT_EQ(SplitScreenDividers(3, d), 2u);
    EXPECT_EQ(d[1].x, 319.0f);
    EXPECT_EQ(d[1].height, 240.0f) << "three views: the bottom one is whole";
    ASSERT_EQ(SplitScreenDividers(4, d), 2u);
    EXPECT_EQ(d[1].height, 480.0f);
}

class DisplayViewsTest : public PresentationTest {
protected:
    // The base fixture goes first because it provides the state and the graphics device used here.
    // The phase must be Action: in Post-Action DrawCamera draws nothing, and every count would be
    // zero.
    void SetUp() override {
        PresentationTest::SetUp();
        display_ = VokDisplayMgr::Create(7);
        ASSERT_EQ(display_->Initialize(false), 0);
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    }
    void TearDown() override {
        // The display goes before the base fixture's teardown, the reverse of SetUp. If Create or
        // Initialize failed, this still runs, and deleting a null pointer does nothing.
        delete display_;
        // DrawCamera leaves the HUD at the size of the last pane, for example 320 wide, and that
        // size lives outside display_. It is put back so that the next test does not inherit it.
        HUDSetScreenSize(640, 480);
        PresentationTest::TearDown();
    }
    // The device calls of one view's draw.
    std::size_t Draws(bool noSoldier, std::uint32_t player, std::uint32_t pane, std::uint32_t views) {
        plat::RecordingGfxDevice* device = gfx_.GetLastDevice();
        // Forgetting first makes the count cover this draw alone. The calls stay recorded
        // afterwards, so a test can go on to inspect them.
        device->Forget();
        display_->DrawCamera(noSoldier, player, pane, views, true, 0, 0.0f);
        return device->CountCalls(plat::GfxOp::DrawPrimitiveUP);
    }

    VokDisplayMgr* display_ = nullptr;
};

TEST_F(DisplayViewsTest, SeveralViewsAreDividedAndTheHUDTakesThePanesSize) {
    // The one-view count is the baseline. Later counts are compared with it, so the test does not
    // depend on how many primitives the HUD itself draws.
    const std::size_t one = Draws(false, 0, 0, 1);
    EXPECT_EQ(display_->GetDrawnCameraCount(), 1u);
    EXPECT_EQ(HUDGetScreenWidth(), 640);
    const std::size_t two = Draws(false, 1, 1, 2);
    EXPECT_EQ(two, one + 1) << "the horizontal line";
    EXPECT_EQ(display_->GetSplitScreenPane(), 1u);
    EXPECT_EQ(display_->GetNumCameras(), 2u);
    EXPECT_EQ(HUDGetScreenWidth(), 640);
    EXPECT_EQ(HUDGetScreenHeight(), 240);
    EXPECT_EQ(Draws(false, 2, 2, 3), one + 2) << "and the vertical one";
    EXPECT_EQ(HUDGetScreenWidth(), 640) << "the third view spans the bottom";
    EXPECT_EQ(Draws(true, 3, 3, 4), one + 2) << "a view without a soldier is divided as well";
    EXPECT_EQ(HUDGetScreenWidth(), 320);
    // The whole screen again afterwards.
    const plat::RecordingGfxDevice* device = gfx_.GetLastDevice();
    const auto& calls = device->GetCalls();
    const plat::GfxCall* last = nullptr;
    // Keeps the last viewport set by the four-view draw, since Draws forgot the earlier ones. Had
    // the pane's viewport been left in place, its width would be half the screen's.
    for (const plat::GfxCall& call : calls)
        if (call.op == plat::GfxOp::SetViewport) last = &call;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->c, static_cast<std::uint32_t>(display_->GetScreenWidth()));
    EXPECT_EQ(last->d, static_cast<std::uint32_t>(display_->GetScreenHeight()));
}

TEST_F(DisplayViewsTest, TheLetterBoxShowsItsBarsInPlaceOfTheDividers) {
    const std::size_t one = Draws(false, 0, 0, 1);
    // Calls of every kind are counted here, not just DrawPrimitiveUP, for the comparison with the
    // bars at the end.
    const std::size_t allCalls = gfx_.GetLastDevice()->GetCalls().size();
    // The mode alone removes the dividers, before any bar size is given: two views would otherwise
    // draw one + 1.
    display_->SetLetterBoxMode(true);
    EXPECT_EQ(Draws(false, 0, 0, 2), one) << "no dividers under the letter box";
    // The cut scenes' band: three quarters of the height, an eighth above and below it.
    display_->SetLetterBox(true, display_->GetScreenWidth(), display_->GetScreenHeight() * 3 / 4);
    const KQScreenSpaceModel* bars = display_->GetLetterBoxBars();
    ASSERT_NE(bars, nullptr);
    // Two bars of four vertices and two triangles each: vertices 0-3 are the top bar, 4-7 the
    // bottom one. With three quarters of the height left open, each bar takes (1 - 0.75) / 2 =
    // 0.125.
    EXPECT_EQ(bars->GetNumberOfVertices(), 8u);
    EXPECT_EQ(bars->GetFaceCount(), 4u);
    // Positions are fractions of the screen height, and each is moved up by this part of a pixel.
    // At a height of 480 it is about 0.0011, far above the 1e-6 tolerance, so dropping the shift
    // would fail the checks.
    const float dy = 0.53125f / static_cast<float>(display_->GetScreenHeight());
    EXPECT_NEAR(bars->GetVertexPosition(0).y, -dy, 1e-6f);
    EXPECT_NEAR(bars->GetVertexPosition(2).y, 0.125f - dy, 1e-6f);
    EXPECT_NEAR(bars->GetVertexPosition(4).y, 0.875f - dy, 1e-6f);
    EXPECT_NEAR(bars->GetVertexPosition(7).y, 1.0f - dy, 1e-6f);
    EXPECT_FLOAT_EQ(bars->GetVertexPosition(5).z, 0.1f);
    EXPECT_FLOAT_EQ(bars->GetVertexColor(3).a, 1.0f);
    EXPECT_FLOAT_EQ(bars->GetVertexColor(3).r, 0.0f);
    Draws(false, 0, 0, 2);
    EXPECT_GT(gfx_.GetLastDevice()->GetCalls().size(), allCalls) << "the bars are drawn";
}

TEST_F(DisplayViewsTest, PostActionAndPanesPastTheViewsDrawNothing) {
    state_.SetGameState(kGameStatePhase_PostAction, kGameStateMode_SinglePlayer);
    gfx_.GetLastDevice()->Forget();
    // Pane 0 of two is a valid pair, so only the phase can stop this draw. No viewport call either
    // means it stops before touching the device's viewport.
    display_->DrawCamera(false, 0, 0, 2, true, 0, 0.0f);
    EXPECT_EQ(gfx_.GetLastDevice()->CountCalls(plat::GfxOp::DrawPrimitiveUP), 0u);
    EXPECT_EQ(gfx_.GetLastDevice()->CountCalls(plat::GfxOp::SetViewport), 0u);
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    // The recorder must exist before the bad draws to catch their asserts. The pairs below are
    // pane first, then views: {2, 2} breaks the pane check and {0, 5} the limit of four.
    tavrin::test::AssertRecorder asserts;
    for (auto [pane, views] : {std::pair{2u, 2u}, {0u, 5u}}) {
        gfx_.GetLastDevice()->Forget();
        display_->DrawCamera(false, 0, pane, views, true, 0, 0.0f);
        EXPECT_EQ(gfx_.GetLastDevice()->CountCalls(plat::GfxOp::DrawPrimitiveUP), 0u) << pane << " of " << views;
        EXPECT_EQ(gfx_.GetLastDevice()->CountCalls(plat::GfxOp::SetViewport), 0u) << pane << " of " << views;
    }
    // Fired is given the text of the condition, so rewording the assert in DrawCamera means
    // changing it here too.
    EXPECT_TRUE(asserts.Fired("splitScreenPane < numCameras"));
    EXPECT_TRUE(asserts.Fired("numCameras <= 4"));
}

TEST_F(DisplayViewsTest, TheEnvironmentsFogIsOnOnlyRoundTheScene) {
    PortalRenderer* portal = PortalRenderer::Get();
    ASSERT_NE(portal, nullptr);
    SceneEnvFile& environment = portal->GetEnvironmentFile();
    // The environment belongs to the shared portal renderer, so its colour is changed only for
    // ApplyEnvironment and put back at once. The checks that follow show that the applied fog
    // keeps the colour it was given.
    const KQColor before = environment.GetFogColor();
    environment.SetFogColor(KQColor(0.5f, 0.25f, 1.0f, 1.0f));
    display_->ApplyEnvironment();
    environment.SetFogColor(before);
    EXPECT_TRUE(display_->IsFogEnabled());
    // 0.5 x 255 = 127.5 gives 0x80, 0.25 x 255 = 63.75 gives 0x40, and 1.0 gives 0xFF; alpha comes
    // first.
    EXPECT_EQ(gFogColor.ToARGB(), 0xFF8040FFu) << "each channel times 255 to the nearest";
    EXPECT_EQ(GetFogNear(), environment.GetFogNear());
    EXPECT_EQ(GetFogFar(), environment.GetFogFar());
    EXPECT_EQ(display_->GetCamera()->GetNearPlane(), environment.GetNearPlane());
    EXPECT_EQ(display_->GetCamera()->GetFarPlane(), environment.GetFarPlane());
    EXPECT_FALSE(gFogEnable) << "the switch waits for a scene";
    // An empty scene to draw.
    ASSERT_EQ(Scene::Get(), nullptr);
    // The scene is global. None may exist beforehand, and only EXPECT checks follow, so the
    // Destroy at the end is reached even when one fails.
    Scene::Create();
    plat::RecordingGfxDevice* device = gfx_.GetLastDevice();
    device->Forget();
    display_->DrawCamera(false, 0, 0, 1, true, 0, 0.0f);
    std::size_t on = 0, off = 0;
    for (const plat::GfxCall& call : device->GetCalls())
        if (call.op == plat::GfxOp::SetRenderState && call.a == plat::kRS_FogEnable) ++(call.b ? on : off);
    EXPECT_EQ(on, 2u) << "the scene with its effects, then the last effects";
    // Each switching on needs a switching off; more are allowed, as repeating the off state
    // changes nothing.
    EXPECT_GE(off, 2u);
    EXPECT_FALSE(gFogEnable);
    // Turning the fog off still stores the distances, as the far value of 6 shows below, but the
    // next draw must not enable it.
    display_->SetFog(false, 1, 2, 3, 5.0f, 6.0f);
    device->Forget();
    display_->DrawCamera(false, 0, 0, 1, true, 0, 0.0f);
    on = 0;
    for (const plat::GfxCall& call : device->GetCalls())
        if (call.op == plat::GfxOp::SetRenderState && call.a == plat::kRS_FogEnable && call.b) ++on;
    EXPECT_EQ(on, 0u);
    EXPECT_EQ(GetFogFar(), 6.0f);
    Scene::Destroy();
}

}  // namespace
}  // namespace presentation_test
