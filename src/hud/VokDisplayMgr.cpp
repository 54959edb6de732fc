#include "hud/VokDisplayMgr.h"

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "frame/startup/VokHostOptions.h"
#include "platform/gfx/GfxDevice.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQPerfLabelRegistry.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "scene/portal/KQSampleScene.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneCamera.h"
#include "state/IVokStateMgr.h"

bool VokDisplayMgr::sHeadless = false;

namespace {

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

KQConsoleFunction gShowFrameCounterFunction("ShowFrameCounter", ShowFrameCounterCommand, 0, false);
KQConsoleFunction gHideFrameCounterFunction("HideFrameCounter", HideFrameCounterCommand, 0, false);
KQConsoleFunction gToggleShowFrameRateFunction("ToggleShowFrameRate", ToggleShowFrameRateCommand, 0, false);

}  // namespace

VokDisplayMgr* VokDisplayMgr::Create(std::uint32_t displayArgument) {
    return IVokDisplayMgr::Fill<VokDisplayMgr>([=] { return new VokDisplayMgr(displayArgument); });
}

VokDisplayMgr::~VokDisplayMgr() {
    Shutdown();
    IVokDisplayMgr::Vacate(this);
}

std::int32_t VokDisplayMgr::Initialize() {
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    CreateRenderer();
    return 0;
}

void VokDisplayMgr::CreateRenderer() {
    if (KQRenderer::Get()) return;
    KQPerfLabelRegistry::Instance();
    const VokHostOptions& options = VokGetHostOptions();
    plat::SetVideoFlags(options.videoFlags);
    if (plat::GetGfxBackend() != plat::GfxBackend::Recording) {
        plat::SetGfxBackend(!sHeadless && plat::HasDisplay() ? plat::GfxBackend::Window : plat::GfxBackend::Headless);
    }

    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    if (!renderer) return;
    IVokStateMgr* state = IVokStateMgr::Get();
    const bool stencil = state && state->IsLaunchFlagSet(kLaunchFlag_Stencil);
    if (!renderer->Initialize(GetWindow(), RendererFlags(stencil), "white.kqb")) {
        KQChannelWarning(0, "VokDisplayMgr: the renderer could not start; no pictures are drawn");
        delete renderer;
        return;
    }
    SetScreenSize(static_cast<std::int32_t>(renderer->GetScreenWidth()),
                  static_cast<std::int32_t>(renderer->GetScreenHeight()));
    if (options.showStatistics) mShowFrameCounter = true;
    if (options.screenshotPath) renderer->RequestScreenshot(options.screenshotFrame, options.screenshotPath);
    // No map loader exists yet: the view shows the sample scene made by code.
    KQSampleScene::Build();
}

void VokDisplayMgr::Update() {
    KQManager::Update();
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || !renderer->IsInitialized()) return;
    renderer->SetShowStatistics(mShowFrameCounter);
    {
        KQPixEvent event("VokUIMgr::BeginScene");
        renderer->BeginFrame(true, true, 0);
    }
    if (Scene* scene = Scene::Get()) {
        // One player's view of the whole screen.
        static SceneCamera camera;
        KQSampleScene::AimCamera(camera, static_cast<float>(renderer->GetScreenWidth()),
                                 static_cast<float>(renderer->GetScreenHeight()));
        camera.SetScene(scene);
        camera.DetermineVisibility();
        scene->Draw(&camera);
    }
    renderer->Present();
}

void VokDisplayMgr::Shutdown() {
    KQSampleScene::Destroy();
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
