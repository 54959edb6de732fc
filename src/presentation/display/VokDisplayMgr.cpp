/*
 * Brings up the renderer, the cameras and the HUD parts, and then draws frames: BeginScene opens
 * the renderer's frame, DrawViews draws the views through DrawScene, and EndScene puts the debug
 * text on top and presents. The renderer is reached through KQRenderer::Get, and these frame
 * methods return early while it is missing or not initialised. One scene camera serves the
 * players' views and the start map's view, so DrawScene aims it anew for each view and puts back
 * the clip planes that the start view changes. Screenshot requests wait in a static table until
 * their picture begins. Loading progress travels as messages: a sync request is sent, and the
 * handler counts the step and has the loading screen redrawn.
 */
#include "presentation/display/VokDisplayMgr.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQMathhelp.h"
#include "core/memory/KQMemoryLog.h"
#include "data/surfaces/VokSurfacePropertiesMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/perf/IKQPerfLabels.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "assets/anim/BoneList.h"
#include "assets/character/CharacterLoader.h"
#include "assets/character/MotionManager.h"
#include "core/debug/KQAssertText.h"
#include "hud/IVokUIDataMgr.h"
#include "frame/startup/VokHostOptions.h"
#include "hud/IVokViewEffects.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/PngFile.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQPerfLabelRegistry.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/KQSceneShaderSettings.h"
#include "render/font/KQFontMgr.h"
#include "render/resources/KQModelManager.h"
#include "render/post/KQPostProcessingManager.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/objects/KQBaseObject.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneCamera.h"
#include "scene/sky/KQSky.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "state/VokConstants.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/component/KQRootContainer.h"

// The console's switch of the objective markers and cylinders (VokDisplayCommands.cpp).
extern bool gShowObjectiveIndicators;

bool VokDisplayMgr::sHeadless = false;
// Only the first sScreenshotCount entries are in use. Their order means nothing, because a request
// that is taken out is replaced by the last one.
VokDisplayMgr::PendingScreenshot VokDisplayMgr::sScreenshots[kMaxScreenshots];
std::uint32_t VokDisplayMgr::sScreenshotCount = 0;
std::uint32_t VokDisplayMgr::sGameFrame = 0;
std::uint32_t VokDisplayMgr::sFramePictures = 0;

// Takes over the open file: it ends either with the renderer or in WritePng. Only the pointer to
// hostPath is stored, so the text must stay valid until the request is handed over or closed. A
// null file is ignored.
void VokDisplayMgr::AddScreenshot(std::uint32_t frame, std::uint32_t picture, std::FILE* file, const char* hostPath) {
    if (!file) return;
    // With all 16 places taken, the file is given to WritePng with no size and no pixels, the same
    // ending that CloseScreenshotsNeverTaken gives a request whose picture never came.
    if (sScreenshotCount == kMaxScreenshots) {
        plat::WritePng(file, hostPath, 0, 0, nullptr);
        return;
    }
    sScreenshots[sScreenshotCount++] = {frame, picture, file, hostPath};
}

void VokDisplayMgr::RequestDueScreenshots(KQRenderer& renderer) {
    KQDirect3DRenderer* device = dynamic_cast<KQDirect3DRenderer*>(&renderer);
    // The index moves on only past entries that stay. With three requests and a match at 0, entry
    // 2 is copied into place 0, the count drops to 2 and place 0 is looked at again; stepping on
    // at once would skip the moved request.
    for (std::uint32_t i = 0; i < sScreenshotCount;) {
        if (!device || sScreenshots[i].frame != sGameFrame || sScreenshots[i].picture != sFramePictures) {
            ++i;
            continue;
        }
        // The match is made on the game's frame and picture numbers, but the renderer is told its
        // own frame count, which runs ahead of the game's when the loading screen draws several
        // pictures in one frame.
        device->RequestScreenshot(renderer.GetFrameCount(), sScreenshots[i].file, sScreenshots[i].path);
        sScreenshots[i] = sScreenshots[--sScreenshotCount];
    }
}

// Requests already handed to the renderer have left the table, so their files are not closed a
// second time here. Zeroing the count makes a repeated call do nothing.
void VokDisplayMgr::CloseScreenshotsNeverTaken() {
    for (std::uint32_t i = 0; i < sScreenshotCount; ++i)
        plat::WritePng(sScreenshots[i].file, sScreenshots[i].path, 0, 0, nullptr);
    sScreenshotCount = 0;
}

namespace {

// The sample missions' map and its scene environment (sky and grass).
const char* const kStartMap = "kessa_valley.map";
const char* const kStartSceneEnvironment = "kessa_valley_night.sen";

// The view of the start map: from the yard, south of the hut, towards its doorway.
void AimStartCamera(SceneCamera& camera, float width, float height) {
    camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
    // A viewport without height would divide by zero, so 4:3 stands in for the ratio. The planes
    // set here, 0.1 and 200, belong to this view alone; DrawScene saves the camera's own planes
    // before the call and restores them afterwards.
    camera.SetPerspectiveFov(1.0471976f, height > 0.0f ? width / height : 1.3333334f, 0.1f, 200.0f);
    camera.LookAt(KQVector3(3.5f, -12.0f, 2.0f), KQVector3(6.0f, 0.0f, 1.2f), KQVector3(0.0f, 0.0f, 1.0f));
}

// The labels of the start-up trace of Initialize.
void InitializeCheckpoint(const char* step) {
    // A step name too long for the buffer is cut by snprintf, which still ends the label with a
    // terminator.
    char label[96];
    std::snprintf(label, sizeof label, "VokDisplayMgr::Initialize: %s", step);
    KQWriteMemoryLogLine(label);
}

constexpr float kSceneFieldOfView = 0.785398f;

}  // namespace

VokDisplayMgr* VokDisplayMgr::Create(std::uint32_t displayArgument) {
    return IVokDisplayMgr::Fill<VokDisplayMgr>([=] { return new VokDisplayMgr(displayArgument); });
}

// The surface table is made here and not in Initialize, so it does not depend on the renderer
// starting; the destructor gives it back.
VokDisplayMgr::VokDisplayMgr(std::uint32_t displayArgument) : mDisplayArgument(displayArgument) {
    SetWindow(displayArgument);
    VokSurfacePropertiesMgr::Create();
}

// Also handles a manager whose Initialize stopped early: the pointers are then still null, and
// deleting null does nothing. Shutdown comes first so that the message handlers are gone before
// the objects they work on.
VokDisplayMgr::~VokDisplayMgr() {
    Shutdown();
    mLoadCharacterManager.Clear();
    delete mSceneCamera;
    mSceneCamera = nullptr;
    delete mScreenCamera;
    mScreenCamera = nullptr;
    delete mCommandMap;
    mCommandMap = nullptr;
    delete mLetterBoxBars;
    mLetterBoxBars = nullptr;
    delete mReticuleDisplay;
    mReticuleDisplay = nullptr;
    delete mChat;
    mChat = nullptr;
    mObjectiveIndicators.Release();
    UnloadStartMap();
    // The surfaces go back before the renderer that keeps them; the renderer goes last, once
    // the managers that hold its models have let them go.
    ReleaseGlobTextures();
    CloseScreenshotsNeverTaken();
    // The renderer deleted is the one KQRenderer::Get returns, including one that was already
    // there when CreateRenderer ran.
    if (KQRenderer* renderer = KQRenderer::Get()) {
        renderer->Shutdown();
        delete renderer;
    }
    VokSurfacePropertiesMgr::Destroy();
    // The slot behind IVokDisplayMgr::Get is given up last, so code that runs during the teardown
    // above can still find this manager through it.
    IVokDisplayMgr::Vacate(this);
}

// The order matters: the display flag is an input of CreateRenderer, the cameras take their
// viewport from the screen size the renderer reports, and SetGamma has an effect only once the
// renderer is initialised. A non-zero status of the base class is passed on unchanged, and no
// renderer is made then.
std::int32_t VokDisplayMgr::Initialize(bool forceFlagOff) {
    InitializeCheckpoint("start");
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    // The options: the display flag is on unless the run serves automatically or the caller
    // (the editor) turns it off.
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Without a state manager only the caller decides: Initialize(false) then gives true and
    // Initialize(true) gives false.
    mDisplayFlag = !(state && state->IsLaunchFlagSet(kLaunchFlag_AutoServe)) && !forceFlagOff;
    // A provisional size; CreateRenderer replaces it with the size the device it starts really
    // has.
    SetScreenSize(640, 480);
    InitializeCheckpoint("InitializeDataFromOptions");
    // The window is the platform layer's, made with the renderer's device.
    InitializeCheckpoint("CreateGameWindow");
    if (!CreateRenderer()) return -1;
    InitializeCheckpoint("CreateRenderer");
    CreateCameras();
    RecreateReticuleDisplay();
    mThreat.Initialize(this);
    mActionPanel.Initialize(this);
    mWeaponPanel.Initialize();
    mFriendlyMarkers.Initialize();
    mObjectiveMarkers.Initialize();
    // The command map and the chat box are made only when absent, so a second Initialize keeps the
    // existing ones and their contents.
    if (!mCommandMap) mCommandMap = new CommandMap(ICommandMapView::Make());
    if (!mChat) {
        mChat = new ChatDisplay();
        mChat->InitBackground();
    }
    InitializeCheckpoint("CreateSceneCamera");
    InitializeCheckpoint("CreateScreenCamera");
    if (VokStateMgr* manager = VokStateMgr::Get()) SetGamma(manager->GetPlatformOptions().GetGammaSetting());
    return 0;
}

// Makes only the cameras that are missing but sets the projection of both again. It reads the
// screen size, so it belongs after the renderer's start. DrawScene calls it too when it finds no
// scene camera.
void VokDisplayMgr::CreateCameras() {
    const std::int32_t width = GetScreenWidth();
    const std::int32_t height = GetScreenHeight();
    const KQViewportRect viewport{0, 0, width, height};
    if (!mSceneCamera) mSceneCamera = new SceneCamera();
    mSceneCamera->SetViewport(viewport);
    mSceneCamera->SetPerspectiveFov(kSceneFieldOfView, static_cast<float>(width) / static_cast<float>(height), 0.1f,
                                    1000.0f);
    mSceneCamera->UpdateMatrices();
    if (!mScreenCamera) mScreenCamera = new KQCamera();
    mScreenCamera->SetViewport(viewport);
    mScreenCamera->SetFieldOfView(kSceneFieldOfView);
    mScreenCamera->SetNearPlane(1.0f);
    mScreenCamera->SetFarPlane(1000.0f);
    mScreenCamera->UpdateMatrices();
}

// Returns true at once when a renderer exists, leaving the backend, the screen size and the start
// map as they are. Otherwise the video flags and the backend are settled before the renderer is
// created.
bool VokDisplayMgr::CreateRenderer() {
    if (KQRenderer::Get()) return true;
    KQPerfLabelRegistry::Instance();
    const VokHostOptions& options = VokGetHostOptions();
    plat::SetVideoFlags(options.videoFlags);
    const plat::GfxBackend backend = plat::GetGfxBackend();
    // A Recording or Null backend chosen beforehand is kept. Otherwise a window needs both a run
    // that is not headless and a display; a headless run settles on Headless without asking for
    // the display.
    if (backend != plat::GfxBackend::Recording && backend != plat::GfxBackend::Null) {
        plat::SetGfxBackend(!sHeadless && plat::HasDisplay() ? plat::GfxBackend::Window : plat::GfxBackend::Headless);
    }

    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    if (!renderer) return false;
    KQChannelLine(0, "VokDisplayMgr::CreateRenderer: created KQDirect3DRenderer");
    IVokStateMgr* state = IVokStateMgr::Get();
    const bool stencil = state && state->IsLaunchFlagSet(kLaunchFlag_Stencil);
    // No display of this machine presents in fields.
    const bool interlaced = false;
    // With the display flag on, no stencil and no interlacing, the flags are 8 + 0x01 + 0x40 =
    // 0x49; the stencil option makes that 0x59.
    if (!renderer->Initialize(GetWindow(), RendererFlags(stencil, mDisplayFlag, interlaced), "white.kqb")) {
        KQChannelWarning(0, "VokDisplayMgr: the renderer could not start; no pictures are drawn");
        // The half-started renderer is deleted here, and false makes Initialize return -1.
        delete renderer;
        return false;
    }
    KQChannelLine(0, "VokDisplayMgr::CreateRenderer: gRenderer initialized");
    SetScreenSize(static_cast<std::int32_t>(renderer->GetScreenWidth()),
                  static_cast<std::int32_t>(renderer->GetScreenHeight()));
    // The option can only switch the counter on; a counter already switched on stays on without
    // it.
    if (options.showStatistics) mShowFrameCounter = true;
    // Needs the started renderer, since it fetches a surface from it. Its outcome does not count:
    // a start map that fails to load leaves an empty view but not a failed start.
    LoadStartMap();
    return true;
}

// Does nothing when a scene exists already. The environment is loaded first, then the map, and the
// sky and near-field definitions only once the map is there.
void VokDisplayMgr::LoadStartMap() {
    if (Scene::Get()) return;
    PortalRenderer* portal = PortalRenderer::Get();
    if (!portal) {
        portal = PortalRenderer::Create();
        // Remembered so that UnloadStartMap destroys the portal renderer only when it was made
        // here.
        mOwnsPortalRenderer = true;
    }
    const SceneEnvFile& environment = portal->LoadEnvironment(KQString(kStartSceneEnvironment));
    // The colour grades the remap pass looks its rows up in, as a mission's environment
    // hands them over: without them it would look every pixel up in the blank default surface.
    KQRenderer* renderer = KQRenderer::Get();
    KQPostProcessingManager* post = renderer ? renderer->GetPostProcessingManager() : nullptr;
    // An environment that names no bitmap, or one whose surface cannot be had, leaves the
    // post-processing manager's remap texture as it was.
    if (post && environment.GetRemapBitmap().LengthGreaterThanZero()) {
        KQComPtr<IKQSurface> surface = renderer->GetSurface(environment.GetRemapBitmap().CStr(), kMemoryBlock_Effects);
        if (surface.Get()) post->SetRemapTexture(surface);
    }
    if (!portal->LoadMap(KQString(kStartMap), 0)) {
        KQChannelWarning(0, "VokDisplayMgr: the start map ", kStartMap, " did not load; the view stays empty");
        return;
    }
    portal->CreateSky();
    portal->LoadNearFieldDefinitions();
}

// The map is unloaded from whichever portal renderer exists, but the portal renderer itself goes
// only if LoadStartMap made it. Clearing the flag keeps a later call from destroying one that
// somebody else made.
void VokDisplayMgr::UnloadStartMap() {
    if (PortalRenderer* portal = PortalRenderer::Get()) portal->UnloadMap();
    if (mOwnsPortalRenderer) PortalRenderer::Destroy();
    mOwnsPortalRenderer = false;
}

// The view's field of view is across the screen, as the camera's is.
void VokDisplayMgr::AimPlayerCamera(KQCamera& camera, const VokPlayerView& view, float width, float height) {
    AimPlayerCamera(camera, view, KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
}

// SetPerspectiveFov takes the clip planes as well, so the camera's own are read back and passed in
// again to keep them. The ratio comes from the pane: 640 by 240 gives about 2.67. The matrices are
// left to the caller, and DrawScene updates them right after.
void VokDisplayMgr::AimPlayerCamera(KQCamera& camera, const VokPlayerView& view, const KQViewportRect& viewport) {
    camera.SetViewport(viewport);
    const float width = static_cast<float>(viewport.width);
    const float height = static_cast<float>(viewport.height);
    camera.SetPerspectiveFov(view.mFieldOfView, height > 0.0f ? width / height : 1.3333334f, camera.GetNearPlane(),
                             camera.GetFarPlane());
    camera.LookAt(view.mFrom, view.mTo, view.mUp);
}

// The display's per-frame work is drawing; the surface table's mixed rubble changes with the
// sound manager's update.
void VokDisplayMgr::Update() { KQManager::Update(); }

void VokDisplayMgr::BeginScene() {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || !renderer->IsInitialized()) {
        // EndScene, which normally draws and clears the debug text, also returns early without a
        // renderer. Without this reset the table would fill up and keep old lines until a renderer
        // appeared.
        mDebugLineCount = 0;
        return;
    }
    KQPixEvent event("VokUIMgr::BeginScene");
    renderer->SetShowStatistics(mShowFrameCounter);
    // A sky covers the whole picture: the target is cleared only without one.
    const Scene* scene = Scene::Get();
    const bool clearTarget = !scene || !scene->GetSky();
    renderer->BeginFrame(true, clearTarget, 0);
    // Counted before the requests are looked at, so the first picture after BeginGameFrame is
    // number 1, as AddScreenshot numbers them.
    ++sFramePictures;
    if (sScreenshotCount != 0) RequestDueScreenshots(*renderer);
    mDrawnDebugLines = 0;
}

void VokDisplayMgr::EndScene() {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || !renderer->IsInitialized()) return;
    // Drawn after the views and before Present, so the text lies over the finished picture.
    DrawDebugText(*renderer);
    renderer->Present();
}

void VokDisplayMgr::DrawViews() {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || !renderer->IsInitialized()) return;
    // The simulation's cameras update, hand their views over and draw each (DrawCamera).
    IVokViewDrawer* views = GetViewDrawer();
    // Zeroed before the views draw and tested afterwards: if it is still 0, no view counted itself
    // and the start map's view fills the screen.
    mViewsDrawn = 0;
    if (views) views->DrawViews();
    // Until a camera has a place to show, the whole screen shows the start map's view.
    if (mViewsDrawn == 0) {
        const IVokStateMgr* state = IVokStateMgr::Get();
        UpdateReticuleTarget(state ? state->GetFirstActivePlayerNdx() : 0);
        DrawScene(*renderer, nullptr, KQViewportRect{0, 0, GetScreenWidth(), GetScreenHeight()});
    }
    if (views) views->AfterViewsDrawn();
}

void VokDisplayMgr::DrawStartView() {
    KQRenderer* renderer = KQRenderer::Get();
    if (renderer && renderer->IsInitialized())
        DrawScene(*renderer, nullptr, KQViewportRect{0, 0, GetScreenWidth(), GetScreenHeight()});
}

// Draws one view in fixed stages: aim the camera, publish it as the current one, update the
// effects, find what is visible, draw the scene and its effects, and then the screen effects. A
// null view means the start map's view, which has no soldier and therefore no objective
// indicators. Without a scene nothing is drawn.
void VokDisplayMgr::DrawScene(KQRenderer& renderer, const VokPlayerView* view, const KQViewportRect& viewport) {
    (void)renderer;
    Scene* scene = Scene::Get();
    if (!scene) return;
    if (!mSceneCamera) CreateCameras();
    SceneCamera& camera = *mSceneCamera;
    float startPlanes[2] = {0.0f, 0.0f};
    {
        static KQPerfLabel label("DrawCamera_Update3DScene");
        KQPerfScope scope(label);
        if (view) {
            AimPlayerCamera(camera, *view, viewport);
        } else {
            // The start map's view has planes of its own; the players' views keep theirs.
            startPlanes[0] = camera.GetNearPlane();
            // Saved before AimStartCamera overwrites them. The camera is shared, and
            // AimPlayerCamera keeps whatever planes it finds, so without the restore at the end
            // the players' views would be cut off at 200.
            startPlanes[1] = camera.GetFarPlane();
            AimStartCamera(camera, static_cast<float>(viewport.width), static_cast<float>(viewport.height));
        }
        // The matrices and the scene must be in place before the effects update and
        // DetermineVisibility, which both work from this camera.
        camera.UpdateMatrices();
        camera.SetScene(scene);
    }
    mCurrentCamera = &camera;
    // From here until both are cleared below, GetCurrentCamera and the player index getters answer
    // for this view. A return added in between would leave them pointing at a view that is over.
    mInView = true;
    IVokViewEffects* effects = IVokViewEffects::Get();
    if (effects) effects->UpdateEffects(&camera);
    const ISimHuman* soldier = view ? FindPlayerSoldier(mCurrentPlayerNdx, nullptr) : nullptr;
    // Placing happens even when the console has switched the indicators off; the switch is tested
    // only where they are drawn.
    if (soldier) PlaceObjectiveIndicators(*soldier);
    {
        static KQPerfLabel label("DrawCamera_Draw3DScene");
        KQPerfScope scope(label);
        KQPixEvent event("VokDisplayMgr::Draw3DScene");
        camera.DetermineVisibility();
        if (effects) effects->UpdateNightVisionState();
        // The fog covers the scene and its world effects, not the sky's sun glare after
        // them, and again the last effects.
        if (mFogEnabled) SetFogEnable(true);
        scene->Draw(&camera);
        if (soldier && gShowObjectiveIndicators) mObjectiveIndicators.Draw(&camera);
        if (effects) effects->DrawEffects(&camera);
        if (mFogEnabled) SetFogEnable(false);
        if (KQSky* sky = scene->GetSky()) sky->DrawAfterScene(&camera);
        if (effects) effects->DrawViewEnd();
        if (mFogEnabled) SetFogEnable(true);
        if (effects) effects->DrawLastEffects(&camera);
        // Each switch-on above has its switch-off, so fog is off again for the colour remap, the
        // screen effects and whatever is drawn next.
        if (mFogEnabled) SetFogEnable(false);
        if (effects) effects->DrawColorRemap(&camera);
    }
    // The screen effects open the 2D layer of the view.
    if (effects) effects->DrawScreenEffects(&camera, nullptr, view && view->mSightView);
    mCurrentCamera = nullptr;
    mInView = false;
    if (!view) {
        camera.SetNearPlane(startPlanes[0]);
        camera.SetFarPlane(startPlanes[1]);
    }
}

// Copies the text, so the caller may reuse its buffer at once. Null text and lines beyond the 22nd
// are ignored.
void VokDisplayMgr::ShowDebugText(const char* text) {
    if (!text || mDebugLineCount >= kMaxDebugLines) return;
    char* line = mDebugLines[mDebugLineCount++];
    std::strncpy(line, text, kDebugLineLength - 1);
    // strncpy adds no terminator when the text fills the space it is given. A text of 200
    // characters is cut to its first 127 and ended here.
    line[kDebugLineLength - 1] = '\0';
}

// The 22 rows run from y = 30 to y = 30 + 20 x 21 = 450, which fits a screen 480 pixels high.
// Clearing the count starts the next frame with an empty list.
void VokDisplayMgr::DrawDebugText(KQRenderer& renderer) {
    if (mDebugLineCount == 0) return;
    // Down the left of the screen, 20 pixels a line, in white.
    for (std::uint32_t i = 0; i < mDebugLineCount; ++i)
        renderer.DrawText(50, 30 + 20 * static_cast<std::int32_t>(i), 0xFFFFFFFFu, mDebugLines[i], 1.0f);
    if (KQFontMgr* fonts = KQFontMgr::Get()) fonts->Flush();
    mDebugLineCount = 0;
}

// May run more than once, since the destructor calls it too; the base class's part is skipped once
// it is done. The renderer stays alive here and goes in the destructor.
void VokDisplayMgr::Shutdown() {
    UnregisterMessageHandlers();
    mWeaponPanel.Shutdown();
    if (!IsShutdown()) KQManager::Shutdown();
}

std::int32_t VokDisplayMgr::GetSurfacePropertyValue(std::uint32_t surfaceID) const {
    const VokSurfacePropertiesMgr* surfaces = VokSurfacePropertiesMgr::Get();
    // The id becomes signed on the way, so 0xFFFFFFFF arrives as -1, outside the table's range.
    // Without a table the answer is 0 as well.
    return surfaces ? surfaces->GetPropertyValue(static_cast<std::int32_t>(surfaceID)) : 0;
}

void VokDisplayMgr::DumpMemoryStats() {
    if (KQRenderer* renderer = KQRenderer::Get()) renderer->DisplayObjectManagerMemoryStats();
}

std::uint32_t VokDisplayMgr::GetCurrentPlayerNdx() const {
    if (mInView) return mCurrentPlayerNdx;
    // Outside a view's draw: the first active player.
    const IVokStateMgr* state = IVokStateMgr::Get();
    const std::uint32_t first = state ? state->GetFirstActivePlayerNdx() : 0;
    // Outside a view the result is kept below kMaxViews: an index at or past the limit becomes 0.
    return first < kMaxViews ? first : 0;
}

// Looks the icon up again on each call. Without a root container or the named child, null is
// bound, so the icon of an earlier interface is not held on to. The render node is created before
// the icon is bound.
void VokDisplayMgr::FindManipulationIcon() {
    KQRootContainer* root = KQRootContainer::Get();
    mManipIcon = root ? root->FindChild("MANIP_ICON") : nullptr;
    if (mManipIcon) mManipIcon->CreateRenderNode();
    mManipulationIcon.Bind(mManipIcon);
}

// --- The scene camera

KQCamera* VokDisplayMgr::GetSceneCamera() const { return mSceneCamera; }

// Like the setters below, this does nothing before the scene camera exists, and the value is not
// kept for later.
void VokDisplayMgr::SetAspectRatio(float aspect) {
    if (mSceneCamera) mSceneCamera->SetAspect(aspect);
}

void VokDisplayMgr::SetCameraView(const KQVector3& position, const KQVector3& target, const KQVector3& up) {
    if (mSceneCamera) mSceneCamera->LookAt(position, target, up);
}

void VokDisplayMgr::SetCameraMode(std::int32_t mode) {
    if (mSceneCamera) mSceneCamera->SetViewValue(mode);
}

void VokDisplayMgr::SetFieldOfView(float fieldOfView) {
    // An unchanged field of view skips the work, zoom factor included. The comparison is exact, so
    // even a tiny difference counts as a change.
    if (!mSceneCamera || mSceneCamera->GetFieldOfView() == fieldOfView) return;
    mSceneCamera->SetFieldOfView(fieldOfView);
    const VokConstants* constants = VokConstants::Get();
    mSceneCamera->SetZoomFactor(
        ComputeZoomFactor(fieldOfView, constants ? constants->GetDefaultFieldOfView() : kKQHalfPi));
}

void VokDisplayMgr::SetFog(bool enabled, std::int32_t red, std::int32_t green, std::int32_t blue, float start,
                           float end) {
    mFogEnabled = enabled;
    mFogRed = red;
    mFogGreen = green;
    mFogBlue = blue;
    mFogStart = start;
    mFogEnd = end;
    SetFogColor(KQColor(red, green, blue, 255));
    SetFogRange(start, end);
}

// Switches the fog on whatever it was before. The clip planes set here last: AimPlayerCamera reads
// them back from the camera for each player's view.
void VokDisplayMgr::ApplyEnvironment() {
    PortalRenderer* portal = PortalRenderer::Get();
    if (!portal) return;
    const SceneEnvFile& environment = portal->GetEnvironmentFile();
    const KQColor& fog = environment.GetFogColor();
    // Turns a channel of 0 to 1 into 0 to 255, rounding to the nearest: 0.2 gives 51, and 0.5
    // gives 127.5 and so 128.
    const auto byte = [](float channel) { return static_cast<std::int32_t>(std::lround(channel * 255.0f)); };
    SetFog(true, byte(fog.r), byte(fog.g), byte(fog.b), environment.GetFogNear(), environment.GetFogFar());
    if (mSceneCamera) {
        mSceneCamera->SetNearPlane(environment.GetNearPlane());
        mSceneCamera->SetFarPlane(environment.GetFarPlane());
        mSceneCamera->UpdateMatrices();
    }
}

void VokDisplayMgr::AttachCameraToScene() {
    if (mSceneCamera) mSceneCamera->SetScene(Scene::Get());
}

void VokDisplayMgr::UpdateSceneCamera(bool resetViewport) {
    if (!mSceneCamera) return;
    if (resetViewport) {
        const std::int32_t width = GetScreenWidth();
        const std::int32_t height = GetScreenHeight();
        KQViewportRect viewport{0, 0, width, height};
        // A proportion without a positive width cannot be divided by, so the viewport then stays
        // the whole screen.
        if (IsLetterBoxMode() && mLetterBoxAspectWidth > 0) {
            // The band takes the full width and the height its proportion asks for. On a 640 by
            // 480 screen 16:9 gives 640 / 16 x 9 = 360 rows, starting at (480 - 360) / 2 = 60.
            const std::int32_t band = static_cast<std::int32_t>(static_cast<float>(width) /
                                                                static_cast<float>(mLetterBoxAspectWidth) *
                                                                static_cast<float>(mLetterBoxAspectHeight));
            viewport = KQViewportRect{0, (height - band) / 2, width, band};
        }
        mSceneCamera->SetViewport(viewport);
        // A viewport without height keeps the camera's earlier aspect.
        if (viewport.height > 0)
            mSceneCamera->SetAspect(static_cast<float>(viewport.width) / static_cast<float>(viewport.height));
    }
    mSceneCamera->UpdateMatrices();
}

// Resets the far plane, the scene, the view value and the position; the near plane, the field of
// view and the viewport stay. The camera has no scene afterwards, so AttachCameraToScene or a
// DrawScene must come before PrepareCamera.
void VokDisplayMgr::ResetCamera() {
    if (!mSceneCamera) return;
    mSceneCamera->SetFarPlane(1000.0f);
    mSceneCamera->SetScene(nullptr);
    mSceneCamera->SetViewValue(0);
    mSceneCamera->LookAt(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
    mSceneCamera->UpdateMatrices();
}

// Only checks that the camera exists; nothing is advanced here.
void VokDisplayMgr::AdvanceSceneFrame() { KQASSERT_TEXT(mSceneCamera != nullptr, "sceneCamera"); }

void VokDisplayMgr::PrepareCamera() {
    if (!mSceneCamera) return;
    KQASSERT_TEXT(mSceneCamera->GetScene() != nullptr, "mScene");
    // Repeats the asserted condition so that the effects do not get a camera without a scene where
    // the assertion lets the run go on.
    if (!mSceneCamera->GetScene()) return;
    if (IVokViewEffects* effects = IVokViewEffects::Get()) effects->UpdateEffects(mSceneCamera);
}

// The mode and the proportion are stored first because UpdateSceneCamera reads both. Switching off
// takes the same path, which gives the camera the full-screen viewport back.
void VokDisplayMgr::SetLetterBox(bool on, std::int32_t aspectWidth, std::int32_t aspectHeight) {
    SetLetterBoxMode(on);
    mLetterBoxAspectWidth = aspectWidth;
    mLetterBoxAspectHeight = aspectHeight;
    UpdateSceneCamera(true);
    if (on) PlaceLetterBoxBars();
    // A cut scene closes every player's action menu (the pads take the scene's bindings).
    if (on) mActionsMenus.CloseAll();
}

void VokDisplayMgr::DrawDebugLine(const char* text) {
    // Counted before the text is checked, so the first line stands at y = 70 + 15 = 85, and a null
    // text still uses up its row.
    ++mDrawnDebugLines;
    KQRenderer* renderer = KQRenderer::Get();
    if (!text || !renderer || !renderer->IsInitialized()) return;
    // (0.8, 0.3, 0.8) opaque.
    renderer->DrawText(370, 70 + 15 * static_cast<std::int32_t>(mDrawnDebugLines), 0xFFCC4DCCu, text, 1.0f);
}

void VokDisplayMgr::SetGamma(float gamma) {
    // A value that comes before the renderer is initialised is dropped, not stored.
    if (KQRenderer* renderer = KQRenderer::Get(); renderer && renderer->IsInitialized()) renderer->SetGamma(gamma);
}

// --- Loading progress

namespace {

bool InMultiplayerClientMode() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InMultiplayerClientMode();
}

}  // namespace

void VokDisplayMgr::UpdateProgressSync() {
    // A multiplayer client sends nothing. Were clients to send as well, one loading step could be
    // counted more than once.
    if (InMultiplayerClientMode()) return;
    KQSendMessage(kMsgID_UpdateProgressSync, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim));
}

void VokDisplayMgr::ResetProgressSync() {
    if (InMultiplayerClientMode()) return;
    KQSendMessage(kMsgID_ResetProgressSync, KQMessageRoute::MasterSendAll(kSystemChannel_Sim));
}

void VokDisplayMgr::UpdateProgress(std::uint32_t step) {
    (void)step;  // the loading screen reads the count
    KQSendMessage(kMsgID_UpdateProgress, KQMessageRoute::SendScope0(kSystemChannel_Sim));
    KQSendMessage(kMsgID_UpdateRenderer, KQMessageRoute::SendScope0(kSystemChannel_Sim));
    KQChannelLine(0, "[ progress ] ");
}

// Counts one step and stops at 17. From 0 to 15 the count rises and the loading screen is redrawn;
// from 16 it becomes 17 without a redraw; at 17 nothing changes.
void VokDisplayMgr::OnUpdateProgressSync(KQGameMessage*) {
    if (mProgress <= kMaxProgress - 1) ++mProgress;
    else return;
    if (mProgress > kMaxProgress - 1) return;
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) {
        if (KQManager* manager = sound->GetManager()) manager->Update();
    }
    UpdateProgress(mProgress);
}

// Redraws even when the count was 0 already, so the loading screen starts over visibly.
void VokDisplayMgr::OnResetProgressSync(KQGameMessage*) {
    mProgress = 0;
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) {
        if (KQManager* manager = sound->GetManager()) manager->Update();
    }
    UpdateProgress(0);
}

// --- Dashboard images and characters

const char* VokDisplayMgr::DashboardImageName(std::int32_t kind) {
    switch (kind) {
        case 0: return "dash_dossier.kqb";
        case 1: return "dash_quick-mission.kqb";
        case 2: return "dash_campaign.kqb";
        default: return "dash_kv-logo.kqb";
    }
}

KQComPtr<IKQSurface> VokDisplayMgr::GetDashboardImage(std::int32_t kind) {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || !renderer->IsInitialized()) return nullptr;
    return renderer->GetSurface(DashboardImageName(kind), kMemoryBlock_Interface);
}

bool VokDisplayMgr::LoadCharacter(std::istream& in, const KQString& name) {
    IVokUIDataMgr* data = IVokUIDataMgr::Get();
    const IBoneList* bones = data ? data->GetBoneList() : nullptr;
    return mLoadCharacterManager.LoadCharacter(in, name, bones);
}

// The caller owns the new object; no pointer to it is kept here. Without a UI data manager it is
// returned with no motion bank set.
MotionManager* VokDisplayMgr::CreateMotionManager() {
    MotionManager* motion = new MotionManager();
    if (IVokUIDataMgr* data = IVokUIDataMgr::Get()) motion->SetMotionBank(data->GetMotionBank());
    return motion;
}

bool VokDisplayMgr::LoadDynamicModel(IMotionManager& model, const KQString& name) {
    // A character loaded for the mission goes before a load by name. When one is found its result
    // is final: a failure there does not lead to the load below.
    if (const CharacterLoader* loader = mLoadCharacterManager.FindCharacter(name)) return model.CreateFromLoader(loader);
    IVokUIDataMgr* data = IVokUIDataMgr::Get();
    return model.Load(name, data ? data->GetBoneList() : nullptr);
}

namespace {

IKQModel* FindRendererModel(const KQString& name) {
    KQRenderer* renderer = KQRenderer::Get();
    return renderer ? renderer->GetModelManager().FindModelByName(name.CStr()) : nullptr;
}

}  // namespace

bool VokDisplayMgr::PreloadQOBFromGlob(std::istream& in, const KQString& name) {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return false;
    // The stream has not been read at this point, so it still stands at the start of this model's
    // data. False here means that the name is taken, not that loading failed.
    if (FindRendererModel(name)) {
        KQChannelLine(0, "VokDisplayMgr::PreloadQOBFromGlob: model ", name.CStr(), " is already in system");
        return false;
    }
    return renderer->GetModelManager().LoadModelFromStream(in, name.CStr(), kMemoryBlock_Character) != nullptr;
}

std::int32_t VokDisplayMgr::GetPreloadedModelReferences(const KQString& name) const {
    const IKQModel* model = FindRendererModel(name);
    return model ? model->GetRefCount() : 0;
}

void VokDisplayMgr::ReleasePreloadedModel(const KQString& name) {
    // FindRendererModel returns a model only when a renderer exists, which is why the second Get
    // is used without a check.
    if (IKQModel* model = FindRendererModel(name)) KQRenderer::Get()->ReleaseModel(model);
}

void VokDisplayMgr::ShowSplash() {}
