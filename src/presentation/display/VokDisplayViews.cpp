// The display manager's drawing of one local player's view (DrawCamera): the view's
// reticule target, its place on the screen, the 3D scene with its effects and the 2D layer
// over it with the split-screen dividers; and the split-screen tables.
#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/math/KQMathhelp.h"
#include "frame/perf/IKQPerfLabels.h"
#include "hud/IVokViewEffects.h"
#include "presentation/display/SplitScreenViewports.h"
#include "presentation/display/VokDisplayMgr.h"
#include "presentation/hud/HUDLayout.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/font/KQFontMgr.h"
#include "render/shader/KQShaderDevice.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneCamera.h"
#include "state/IVokStateMgr.h"
#include "state/VokConstants.h"
#include "state/player/VokPlayerOptions.h"
#include "state/statemgr/VokStateMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "frame/clock/KQClockMgr.h"

namespace {

// The dividers are laid out on this 640 by 480 grid; Draw2DScene scales them to the real screen.
constexpr float kVirtualWidth = 640.0f;
constexpr float kVirtualHeight = 480.0f;
constexpr std::uint32_t kDividerColour = 0xFF000000u;

}  // namespace

// Gives pane's rectangle for one to four views, or returns false and leaves out untouched for any
// other combination. Two views are stacked; three put two on top and a full-width one below. On a
// 640 by 480 screen, pane 2 of 3 is at 0, 240 with size 640 by 240.
bool SplitScreenViewport(std::uint32_t numViews, std::uint32_t pane, std::int32_t width, std::int32_t height,
                         KQViewportRect& out) {
    const std::int32_t w2 = width / 2;
    const std::int32_t h2 = height / 2;
    // Left, top, right, bottom of each pane.
    std::int32_t r[4] = {0, 0, 0, 0};
    // Returns true so that each branch below picks a rectangle and marks it as known in one step.
    auto set = [&](std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
        r[0] = left, r[1] = top, r[2] = right, r[3] = bottom;
        return true;
    };
    bool known = false;
    if (numViews == 1 && pane == 0) {
        known = set(0, 0, width, height);
    } else if (numViews == 2 && pane < 2) {
        known = pane == 0 ? set(0, 0, width, h2) : set(0, h2, width, height);
    } else if ((numViews == 3 || numViews == 4) && pane < numViews) {
        if (pane == 0) known = set(0, 0, w2, h2);
        else if (pane == 1) known = set(w2, 0, width, h2);
        else if (pane == 2) known = numViews == 3 ? set(0, h2, width, height) : set(0, h2, w2, height);
        else known = set(w2, h2, width, height);
    }
    if (!known) return false;
    // Right and bottom panes run to the full width and height, so an odd pixel goes to them: a
    // width of 641 splits into 320 and 321.
    out = KQViewportRect{r[0], r[1], r[2] - r[0], r[3] - r[1]};
    return true;
}

// Fills out in 640 by 480 units and returns how many entries are valid; those past the count are
// not written.
std::uint32_t SplitScreenDividers(std::uint32_t numViews, SplitScreenDivider (&out)[2]) {
    if (numViews < 2) return 0;
    out[0] = SplitScreenDivider{0.0f, 240.0f, 640.0f, 1.0f};
    if (numViews == 2) return 1;
    // With three views the vertical line stops at 240, since the bottom pane spans the whole
    // width.
    out[1] = SplitScreenDivider{319.0f, 0.0f, 1.0f, numViews == 3 ? 240.0f : 480.0f};
    return 2;
}

// Draws one pane: records the view's settings, updates the reticule, draws the 3D scene in the
// pane, then the 2D layer, and puts the cameras and renderer back on the whole screen. Without a
// ready renderer, or in the post-action phase, it stops before changing any view state of its own.
void VokDisplayMgr::DrawCamera(bool noSoldier, std::uint32_t playerNdx, std::uint32_t pane, std::uint32_t numCameras,
                               bool reticuleView, std::uint8_t overlayVariant, float reticuleSpread) {
    // Placed before the early returns, so it also runs for a view that is not drawn below.
    VokDisplayStandIn::DrawCamera(noSoldier, playerNdx, pane, numCameras, reticuleView, overlayVariant, reticuleSpread);
    static KQPerfLabel label("RenderUpdate_DrawCamera");
    KQPerfScope scope(label);
    KQPixEvent event("VokDisplayMgr::DrawCamera");
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || !renderer->IsInitialized()) return;
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (state && state->InPostActionPhase()) return;
    KQASSERT_TEXT(pane < numCameras, "splitScreenPane < numCameras");
    KQASSERT_TEXT(numCameras <= kMaxViews, "numCameras <= 4");
    // Repeats the asserted limits as a real test and adds the player index. No cameras at all is
    // caught too, as no pane is below zero.
    if (pane >= numCameras || numCameras > kMaxViews || playerNdx >= kMaxViews) return;
    // Set before the helpers run: Draw2DScene, for one, finds its soldier through
    // mCurrentPlayerNdx rather than a parameter.
    mCurrentPlayerNdx = playerNdx;
    mSplitScreenPane = pane;
    mNumCameras = numCameras;
    mReticuleView = reticuleView;
    mOverlayVariant = overlayVariant;
    mReticuleSpread = reticuleSpread;
    ++mViewsDrawn;
    std::uint32_t avatarID = 0xFFFFFFFFu;
    const ISimHuman* soldier = FindPlayerSoldier(playerNdx, &avatarID);
    const std::int32_t width = static_cast<std::int32_t>(renderer->GetScreenWidth());
    const std::int32_t height = static_cast<std::int32_t>(renderer->GetScreenHeight());
    // Starts as the whole screen, which stays in force if SplitScreenViewport knows no such pane.
    KQViewportRect viewport{0, 0, width, height};
    SplitScreenViewport(numCameras, pane, width, height, viewport);
    mPaneViewport = viewport;
    {
        static KQPerfLabel update2D("DrawCamera_Update2DScene");
        KQPerfScope update2DScope(update2D);
        UpdateReticuleTarget(playerNdx);
        if (reticuleView && mReticuleDisplay) {
            const VokReticuleTarget& target = GetReticuleTarget();
            // The screen centre as fractions, kept when there is no hit point: a negative range
            // skips the projection, and a failed WorldToScreen leaves both values alone.
            float x = 0.5f, y = 0.5f;
            const bool hasPoint = target.mRange >= 0.0f && WorldToScreen(target.mHitPoint, x, y);
            const KQClockMgr* clock = KQClockMgr::Get();
            mReticuleDisplay->UpdatePosition(numCameras, static_cast<std::int32_t>(avatarID), soldier,
                                             GetAimTarget() && target.mFriendly, true, hasPoint, x, y,
                                             clock ? clock->GetCurrentTime() : 0.0f);
        }
    }
    // The target and reticule are already updated here, but no camera, field of view or viewport
    // has changed, so there is nothing to restore.
    if (state && state->IsLaunchFlagSet(kLaunchFlag_AutoServe)) return;
    HUDSetScreenSize(viewport.width, viewport.height);
    // Looked up by pane, whereas the soldier and the reticule target go by player index; the two
    // need not be equal.
    const VokPlayerView* view = GetPlayerView(pane);
    if (view) SetFieldOfView(view->mFieldOfView);
    DrawScene(*renderer, view, viewport);
    Draw2DScene(*renderer, noSoldier, numCameras);
    (void)soldier;
    // Both cameras and the renderer back on the whole screen.
    const KQViewportRect whole{0, 0, width, height};
    // Undoes the pane's settings, so that code running after this view doesn't inherit a
    // split-screen rectangle or this player's field of view.
    if (mSceneCamera) {
        mSceneCamera->SetViewport(whole);
        mSceneCamera->UpdateMatrices();
    }
    if (mScreenCamera) mScreenCamera->SetViewport(whole);
    const VokConstants* constants = VokConstants::Get();
    // Without the constants the default is a right angle, half of pi.
    SetFieldOfView(constants ? constants->GetDefaultFieldOfView() : kKQHalfPi);
    renderer->SetViewport(0, 0, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

// Draws the flat layer in a fixed order, later parts over earlier ones: action interface, command
// map, dividers, chat, text, and the letterbox bars last. DrawCamera calls it for each view it
// draws.
void VokDisplayMgr::Draw2DScene(KQRenderer& renderer, bool noSoldier, std::uint32_t numCameras) {
    static KQPerfLabel label("DrawCamera_Draw2DScene");
    KQPerfScope scope(label);
    KQPixEvent event("VokDisplayMgr::Draw2DScene");
    const float width = static_cast<float>(renderer.GetScreenWidth());
    const float height = static_cast<float>(renderer.GetScreenHeight());
    // The dividers are placed in whole-screen pixels, so the pane's viewport can't stay set.
    renderer.SetViewport(0, 0, renderer.GetScreenWidth(), renderer.GetScreenHeight());
    const ISimHuman* soldier = noSoldier ? nullptr : FindPlayerSoldier(mCurrentPlayerNdx, nullptr);
    // Depends on noSoldier and not on the pointer, so the soldier handed over can be null when the
    // lookup finds none.
    if (!IsLetterBoxMode() && mActionInterfaceOn && !noSoldier) DrawActionInterface(renderer, soldier);
    // The map and the chat box are quads for the fixed path, drawn with or without the action
    // interface: no program the scene left set may take their vertices.
    KQSetVertexShaderProgram(nullptr, nullptr, 0);
    KQSetPixelShaderDefinition(nullptr);
    if (mCommandMap && soldier) {
        const KQVector3 at = soldier->GetWorldPosition();
        const KQVector2 position(at.x, at.y);
        // The position is kept up to date even while the map is closed or the letterbox is on;
        // only the drawing further down depends on those.
        mCommandMap->Update(&position);
        // The team is gathered only when the map asks for it, which saves the work on other
        // frames.
        if (mCommandMap->WantsTeamInfo()) {
            GatherCommandMapTeam(*soldier, mCommandMapTeam);
            mCommandMap->UpdateTeamInfo(mCommandMapTeam);
        }
        if (mCommandMap->IsOpen() && !IsLetterBoxMode()) {
            GatherCommandMapScene(*soldier, mCommandMapScene);
            mCommandMap->Draw(mCommandMapScene);
        }
    }
    if (!IsLetterBoxMode() && mScreenCamera) {
        SplitScreenDivider dividers[2];
        const std::uint32_t count = SplitScreenDividers(numCameras, dividers);
        // Scales from the 640 by 480 grid to real pixels. At 1280 by 960 the vertical line at 319
        // lands on 638 and is 2 pixels wide.
        const float sx = width / kVirtualWidth;
        const float sy = height / kVirtualHeight;
        for (std::uint32_t i = 0; i < count; ++i) {
            const SplitScreenDivider& d = dividers[i];
            // The one-pixel minimum keeps a line visible on small screens: at 320 by 240 it would
            // otherwise be half a pixel thick.
            renderer.DrawScreenQuad(mScreenCamera->GetDebugCamera(), renderer.GetDefaultSurface().Get(), d.x * sx,
                                    d.y * sy, std::fmax(d.width * sx, 1.0f), std::fmax(d.height * sy, 1.0f),
                                    kDividerColour);
        }
    }
    if (mChat) mChat->Draw(mCurrentCamera ? mCurrentCamera : mScreenCamera);
    // Flushed before the bars, so that they are drawn over the text as well.
    if (KQFontMgr* fonts = KQFontMgr::Get()) fonts->Flush();
    if (IsLetterBoxMode() && mLetterBoxBars) mLetterBoxBars->Draw();
}

// Builds the two black bars once, then works out their corners afresh on each call, so a changed
// screen size or aspect only needs another call. Positions are fractions of the screen, not
// pixels.
void VokDisplayMgr::PlaceLetterBoxBars() {
    if (!mLetterBoxBars) {
        mLetterBoxBars = new KQScreenSpaceModel();
        mLetterBoxBars->SetVertexCount(8);
        mLetterBoxBars->SetFaceCount(4);
        // Two triangles for each bar: vertices 0 to 3 are the top one and 4 to 7 the bottom one,
        // each going round from its left top corner.
        const std::uint32_t faces[4][3] = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}};
        for (std::uint32_t i = 0; i < 4; ++i) mLetterBoxBars->SetFace(i, KQScreenFace{{faces[i][0], faces[i][1], faces[i][2]}});
        mLetterBoxBars->SetColor(KQColor(0.0f, 0.0f, 0.0f, 1.0f));
        mLetterBoxBars->SetDepthState(KQDepthState{kDepth_Off, kCompare_LessEqual, kDepthWrite_On, 0, 0});
    }
    const float width = static_cast<float>(GetScreenWidth());
    const float height = static_cast<float>(GetScreenHeight());
    // Guards the divisions below. The model exists by now, but its corners stay as they were.
    if (width <= 0.0f || height <= 0.0f || mLetterBoxAspectWidth <= 0) return;
    // The height of the picture left between the bars. For 16 by 9 on 640 by 480 it is 640 / 16 *
    // 9 = 360, so each margin is 60 pixels or 0.125, and the bars cover 0 to 0.125 and 0.875 to 1.
    // A band taller than the screen gives a negative margin, which puts both bars off the screen.
    const float band = width / static_cast<float>(mLetterBoxAspectWidth) * static_cast<float>(mLetterBoxAspectHeight);
    const float margin = (height - band) * 0.5f / height;
    // Half a pixel's offset, as every screen model has.
    const float dx = 0.53125f / width;
    const float dy = 0.53125f / height;
    const float ys[2][2] = {{0.0f, margin}, {1.0f - margin, 1.0f}};
    for (std::uint32_t bar = 0; bar < 2; ++bar) {
        const float top = ys[bar][0] - dy;
        const float bottom = ys[bar][1] - dy;
        const std::uint32_t v = bar * 4;
        mLetterBoxBars->SetVertexPosition(v + 0, KQVector3(0.0f - dx, top, 0.1f));
        mLetterBoxBars->SetVertexPosition(v + 1, KQVector3(1.0f - dx, top, 0.1f));
        mLetterBoxBars->SetVertexPosition(v + 2, KQVector3(1.0f - dx, bottom, 0.1f));
        mLetterBoxBars->SetVertexPosition(v + 3, KQVector3(0.0f - dx, bottom, 0.1f));
    }
}

// Returns the player's avatar as a human, or null when there is no view drawer, no such object, or
// the object is not a human. The id is written in all these cases, with 0xFFFFFFFF standing for no
// state manager, so DrawCamera can pass it on even without a soldier.
const ISimHuman* VokDisplayMgr::FindPlayerSoldier(std::uint32_t playerNdx, std::uint32_t* id) const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const std::uint32_t avatar = state ? state->GetAvatarID(playerNdx) : 0xFFFFFFFFu;
    if (id) *id = avatar;
    IVokViewDrawer* views = GetViewDrawer();
    const IVokSimController* object = views ? views->FindViewObject(avatar) : nullptr;
    return object && object->IsSimHuman() ? object->GetSimHumanInterfaceConst() : nullptr;
}

// Works like FindPlayerSoldier for the human the player follows, but skips the lookup altogether
// when there is no state manager.
const ISimHuman* VokDisplayMgr::FindFollowedSoldier(std::uint32_t playerNdx) const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    IVokViewDrawer* views = GetViewDrawer();
    const IVokSimController* object = state && views ? views->FindViewObject(state->GetFollowedHumanID(playerNdx)) : nullptr;
    return object && object->IsSimHuman() ? object->GetSimHumanInterfaceConst() : nullptr;
}

// Turns a world point into fractions of the screen: a projected x of 320 on a 640 wide screen
// gives 0.5. On false, x and y are not touched, and DrawCamera relies on that for its centre
// default.
bool VokDisplayMgr::WorldToScreen(const KQVector3& point, float& x, float& y) const {
    KQASSERT_TEXT(mSceneCamera != nullptr, "GetCamera()");
    float out[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!mSceneCamera || !mSceneCamera->Project(point, out)) return false;
    const float width = static_cast<float>(GetScreenWidth());
    const float height = static_cast<float>(GetScreenHeight());
    // A screen without a size gives the centre instead of a division by zero.
    x = width > 0.0f ? out[0] / width : 0.5f;
    y = height > 0.0f ? out[1] / height : 0.5f;
    return true;
}

void VokDisplayMgr::RecreateReticuleDisplay() {
    // Deleting null does nothing, so this also works when no display exists yet. Pointers to the
    // old display are invalid afterwards.
    delete mReticuleDisplay;
    mReticuleDisplay = new ReticuleDisplay();
    mReticuleDisplay->Initialize();
}
