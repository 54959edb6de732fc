/*
 * Starts the renderer, draws each frame and takes both down again. Initialize makes the renderer
 * and, when no scene exists yet, loads a start map; Update then runs one frame from the
 * simulation's views through the scene, effects, interface screens and debug text to Present. A
 * renderer that fails to start is not an error here: later frames find none and skip the drawing.
 * Screenshot requests wait in a static queue, which must be filled before CreateRenderer hands it
 * over. Debug lines gather between frames and are emptied by each Update.
 */
#include "hud/VokDisplayMgr.h"

#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "frame/startup/VokHostOptions.h"
#include "hud/IVokViewEffects.h"
#include "hud/SurfaceImpactClass.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/PngFile.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQPerfLabelRegistry.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/font/KQFontMgr.h"
#include "render/post/KQPostProcessingManager.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/objects/KQBaseObject.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneCamera.h"
#include "state/IVokStateMgr.h"
#include "ui/IVokUIMgr.h"

bool VokDisplayMgr::sHeadless = false;
VokDisplayMgr::PendingScreenshot VokDisplayMgr::sScreenshots[kMaxScreenshots];
std::uint32_t VokDisplayMgr::sScreenshotCount = 0;

void VokDisplayMgr::AddScreenshot(std::uint32_t frame, std::FILE* file, const char* hostPath) {
    if (!file) return;
    // A full queue takes no more: the file goes straight to WritePng with a 0 by 0 picture and no
    // pixels, instead of waiting for a frame.
    if (sScreenshotCount == kMaxScreenshots) {
        plat::WritePng(file, hostPath, 0, 0, nullptr);
        return;
    }
    sScreenshots[sScreenshotCount++] = {frame, file, hostPath};
}

namespace {

// The sample missions' map and its scene environment (sky and grass).
const char* const kStartMap = "kessa_valley.map";
const char* const kStartSceneEnvironment = "kessa_valley_night.sen";

// The view of the start map: from the yard, south of the hut, towards its doorway.
void AimStartCamera(SceneCamera& camera, float width, float height) {
    camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
    // The angle is in radians: 1.0471976 is 60 degrees. A height of zero would divide by zero, so
    // 4:3 is used then.
    camera.SetPerspectiveFov(1.0471976f, height > 0.0f ? width / height : 1.3333334f, 0.1f, 200.0f);
    camera.LookAt(KQVector3(3.5f, -12.0f, 2.0f), KQVector3(6.0f, 0.0f, 1.2f), KQVector3(0.0f, 0.0f, 1.0f));
}

// "ShowFrameCounter", "HideFrameCounter" and "ToggleShowFrameRate": the renderer's frame
// statistics, shown from the next frame.
void ShowFrameCounterCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokDisplayMgr* display = VokDisplayMgr::Get()) display->SetShowFrameCounter(true);
}
void HideFrameCounterCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokDisplayMgr* display = VokDisplayMgr::Get()) display->SetShowFrameCounter(false);
}
void ToggleShowFrameRateCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokDisplayMgr* display = VokDisplayMgr::Get()) display->SetShowFrameCounter(!display->GetShowFrameCounter());
}

// These are static objects, built before any display exists, so each command looks the display up
// when it runs and does nothing without one.
KQConsoleFunction gShowFrameCounterFunction("ShowFrameCounter", ShowFrameCounterCommand, 0, false);
KQConsoleFunction gHideFrameCounterFunction("HideFrameCounter", HideFrameCounterCommand, 0, false);
KQConsoleFunction gToggleShowFrameRateFunction("ToggleShowFrameRate", ToggleShowFrameRateCommand, 0, false);

}  // namespace

VokDisplayMgr* VokDisplayMgr::Create(std::uint32_t displayArgument) {
    return IVokDisplayMgr::Fill<VokDisplayMgr>([=] { return new VokDisplayMgr(displayArgument); });
}

VokDisplayMgr::~VokDisplayMgr() {
    Shutdown();
    // The slot is vacated last, so that code run by Shutdown can still reach this display through
    // it.
    IVokDisplayMgr::Vacate(this);
}

// Only the base manager's status is reported. CreateRenderer answers nothing, so 0 does not mean
// that there is a renderer.
std::int32_t VokDisplayMgr::Initialize() {
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    CreateRenderer();
    return 0;
}

void VokDisplayMgr::CreateRenderer() {
    // A renderer that already exists is kept as it is, and then neither the screenshots nor the
    // start map are handled here.
    if (KQRenderer::Get()) return;
    KQPerfLabelRegistry::Instance();
    const VokHostOptions& options = VokGetHostOptions();
    plat::SetVideoFlags(options.videoFlags);
    const plat::GfxBackend backend = plat::GetGfxBackend();
    // A Recording or Null backend chosen beforehand stays. Otherwise a window needs both a display
    // and sHeadless off; with sHeadless on, even a machine with a display gets Headless.
    if (backend != plat::GfxBackend::Recording && backend != plat::GfxBackend::Null) {
        plat::SetGfxBackend(!sHeadless && plat::HasDisplay() ? plat::GfxBackend::Window : plat::GfxBackend::Headless);
    }

    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    if (!renderer) return;
    // The renderer takes the screenshots' files, and closes any it never writes.
    for (std::uint32_t i = 0; i < sScreenshotCount; ++i)
        renderer->RequestScreenshot(sScreenshots[i].frame, sScreenshots[i].file, sScreenshots[i].path);
    // Emptied before the renderer starts, so that a failed start, which deletes the renderer,
    // leaves no entry for a file already handed over.
    sScreenshotCount = 0;
    IVokStateMgr* state = IVokStateMgr::Get();
    const bool stencil = state && state->IsLaunchFlagSet(kLaunchFlag_Stencil);
    if (!renderer->Initialize(GetWindow(), RendererFlags(stencil), "white.kqb")) {
        KQChannelWarning(0, "VokDisplayMgr: the renderer could not start; no pictures are drawn");
        delete renderer;
        return;
    }
    // The renderer's own size replaces the 640 x 480 default, so that later callers of the screen
    // size agree with what is drawn.
    SetScreenSize(static_cast<std::int32_t>(renderer->GetScreenWidth()),
                  static_cast<std::int32_t>(renderer->GetScreenHeight()));
    // The option can only switch the counter on; one already shown stays shown when the option is
    // off.
    if (options.showStatistics) mShowFrameCounter = true;
    LoadStartMap();
}

void VokDisplayMgr::LoadStartMap() {
    if (Scene::Get()) return;
    PortalRenderer* portal = PortalRenderer::Get();
    if (!portal) {
        portal = PortalRenderer::Create();
        // Remembered so that UnloadStartMap destroys only a portal renderer made here, never one
        // that was found.
        mOwnsPortalRenderer = true;
    }
    const SceneEnvFile& environment = portal->LoadEnvironment(KQString(kStartSceneEnvironment));
    // The colour grades the remap pass looks its rows up in, as a mission's environment
    // hands them over: without them it would look every pixel up in the blank default surface.
    KQRenderer* renderer = KQRenderer::Get();
    KQPostProcessingManager* post = renderer ? renderer->GetPostProcessingManager() : nullptr;
    if (post && environment.GetRemapBitmap().LengthGreaterThanZero()) {
        KQComPtr<IKQSurface> surface = renderer->GetSurface(environment.GetRemapBitmap().CStr(), kMemoryBlock_Effects);
        if (surface.Get()) post->SetRemapTexture(surface);
    }
    // Sky and near field follow only a loaded map. After a failure the portal renderer stays, and
    // UnloadStartMap still destroys it if it was made here.
    if (!portal->LoadMap(KQString(kStartMap), 0)) {
        KQChannelWarning(0, "VokDisplayMgr: the start map ", kStartMap, " did not load; the view stays empty");
        return;
    }
    portal->CreateSky();
    portal->LoadNearFieldDefinitions();
}

void VokDisplayMgr::UnloadStartMap() {
    if (PortalRenderer* portal = PortalRenderer::Get()) portal->UnloadMap();
    if (mOwnsPortalRenderer) PortalRenderer::Destroy();
    mOwnsPortalRenderer = false;
}

// The view's field of view is across the screen, as the camera's is.
void VokDisplayMgr::AimPlayerCamera(KQCamera& camera, const VokPlayerView& view, float width, float height) {
    camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
    const float aspect = height > 0.0f ? width / height : 1.3333334f;
    // At 640 x 480 the default 1.5707964 gives 90 degrees across, and so about 74 degrees from top
    // to bottom.
    camera.SetPerspectiveFov(view.mFieldOfView, aspect, 0.25f, 1000.0f);
    camera.LookAt(view.mFrom, view.mTo, view.mUp);
}

void VokDisplayMgr::Update() {
    KQManager::Update();
    UpdateMixedRubble();
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || !renderer->IsInitialized()) {
        // With nothing to draw them, the lines are dropped; kept, they would fill the buffer and
        // appear stale once a renderer is there.
        mDebugLineCount = 0;
        return;
    }
    renderer->SetShowStatistics(mShowFrameCounter);
    {
        KQPixEvent event("VokUIMgr::BeginScene");
        renderer->BeginFrame(true, true, 0);
    }
    // The simulation's cameras update and hand their views over.
    IVokViewDrawer* views = GetViewDrawer();
    // Runs after BeginFrame and before GetPlayerView below, so the scene is drawn from the view
    // handed over in this same frame.
    if (views) views->DrawViews();
    {
        const IVokStateMgr* state = IVokStateMgr::Get();
        // Picked after the cameras have moved, so that the target matches this frame's aim.
        // Without a state manager, player 0 is asked for.
        UpdateReticuleTarget(state ? state->GetFirstActivePlayerNdx() : 0);
    }
    if (Scene* scene = Scene::Get()) {
        // One player's view of the whole screen: the first player's camera once it has
        // handed a view over, else the start map's.
        static SceneCamera camera;
        const float width = static_cast<float>(renderer->GetScreenWidth());
        const float height = static_cast<float>(renderer->GetScreenHeight());
        const VokPlayerView* view = GetPlayerView();
        if (view) AimPlayerCamera(camera, *view, width, height);
        else AimStartCamera(camera, width, height);
        // Comes after the viewport, projection and look-at are set, and before the visibility and
        // drawing that depend on them.
        camera.UpdateMatrices();
        camera.SetScene(scene);
        mCurrentCamera = &camera;
        IVokViewEffects* effects = IVokViewEffects::Get();
        if (effects) effects->UpdateEffects(&camera);
        camera.DetermineVisibility();
        if (effects) effects->UpdateNightVisionState();
        scene->Draw(&camera);
        if (effects) {
            effects->DrawEffects(&camera);
            effects->DrawLastEffects(&camera);
            effects->DrawViewEnd();
            effects->DrawColorRemap(&camera);
            effects->DrawScreenEffects(&camera, nullptr, view && view->mSightView);
        }
        // The camera counts as current only while its view is drawn; GetCurrentCamera answers null
        // between views.
        mCurrentCamera = nullptr;
    }
    // Called even when there was no scene, because DrawViews has run and what the cameras hid must
    // be shown again.
    if (views) views->AfterViewsDrawn();
    // The open screens of the interface over the views.
    IVokUIMgr::Get()->DrawScreens();
    // Drawn after the interface screens, so that the debug text lies over them.
    DrawDebugText(*renderer);
    renderer->Present();
}

// The text is copied, so the caller's buffer may change afterwards. Once kMaxDebugLines are held,
// further lines are dropped until the next Update.
void VokDisplayMgr::ShowDebugText(const char* text) {
    if (!text || mDebugLineCount >= kMaxDebugLines) return;
    char* line = mDebugLines[mDebugLineCount++];
    std::strncpy(line, text, kDebugLineLength - 1);
    // strncpy writes no terminator when the text fills the whole count, so the last byte is set by
    // hand; longer text is cut.
    line[kDebugLineLength - 1] = '\0';
}

// The first line sits at y 30 and the fourth at 90. The count is emptied at the end, so text must
// be given again each frame to stay visible.
void VokDisplayMgr::DrawDebugText(KQRenderer& renderer) {
    if (mDebugLineCount == 0) return;
    // Down the left of the screen, 20 pixels a line, in white.
    for (std::uint32_t i = 0; i < mDebugLineCount; ++i)
        renderer.DrawText(50, 30 + 20 * static_cast<std::int32_t>(i), 0xFFFFFFFFu, mDebugLines[i], 1.0f);
    if (KQFontMgr* fonts = KQFontMgr::Get()) fonts->Flush();
    mDebugLineCount = 0;
}

// Can run twice, once by call and once from the destructor: the cleared pointer and flags and the
// IsShutdown test keep those steps from repeating. The message handler goes first, so that no
// letter box message reaches a display being taken apart.
void VokDisplayMgr::Shutdown() {
    UnregisterMessageHandlers();
    delete mCommandMapView;
    mCommandMapView = nullptr;
    UnloadStartMap();
    // The surfaces go back before the renderer that keeps them.
    ReleaseGlobTextures();
    if (KQRenderer* renderer = KQRenderer::Get()) {
        renderer->Shutdown();
        delete renderer;
    }
    if (!IsShutdown()) KQManager::Shutdown();
}

void VokDisplayMgr::DumpMemoryStats() {
    if (KQRenderer* renderer = KQRenderer::Get()) renderer->DisplayObjectManagerMemoryStats();
}

void VokDisplayMgr::ShowSplash() {}
