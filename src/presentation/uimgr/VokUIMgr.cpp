#include "presentation/uimgr/VokUIMgr.h"

#include <cstdio>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/debug/KQFatalError.h"
#include "core/files/KQModSystem.h"
#include "core/memory/KQMemoryLog.h"
#include "core/memory/KQXMemTracker.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/perf/IKQPerfLabels.h"
#include "hud/IVokDisplayMgr.h"
#include "hud/IVokUIDataMgr.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/online/LiveEngine.h"
#include "platform/online/LiveTitlePlugins.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokSceneContainer.h"
#include "presentation/shell/VokShellClassFactory.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"
#include "render/debug/KQDebugDraw.h"
#include "render/font/KQFontMgr.h"
#include "render/shader/KQShaderDevice.h"
#include "scene/camera/KQCamera.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "ui/KQStrMgr.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQRootContainer.h"

namespace {

void WriteLine(const char* prefix, const char* text) { KQChannelLine(0, prefix, text); }

// A step of the start-up in the memory log.
void Step(const char* label) { KQWriteMemoryLogLine(label); }

// The child managers' failures end the start-up with their code.
std::int32_t ChildFailed(const char* name, std::int32_t status) {
    KQChannelLine(0, "VokUIMgr::Initialize() : Could not initialize ", name);
    return status;
}

// Our engine, made once for the process (the input and Live managers hold it), the
// console's accounts read from u:\\liveaccounts.txt.
ILiveEngine* MakeOurLiveEngine(const char* pageFile, std::uint32_t language) {
    static plat::LiveEngine* engine = nullptr;
    if (!engine) {
        char store[512] = {};
        plat::MapPath("u:\\liveaccounts.txt", plat::PathUse::Read, store, sizeof store);
        plat::LiveEngine* made = nullptr;
        if (plat::CreateLiveEngine(pageFile, language, store, [](const char* line) { KQChannelLine(0, line); },
                                   &made) != 0)
            return nullptr;
        engine = made;
    }
    return engine;
}

VokUIMgr::LiveEngineMaker gLiveEngineMaker = &MakeOurLiveEngine;

// A failed call of the Live UI start, in the renderer's failure form.
#define KQ_LIVE_CHECK(expr) KQ_FAIL_ASSERT(static_cast<plat::GfxResult>(expr))

}  // namespace

VokUIMgr* VokUIMgr::Create() {
    return IVokUIMgr::Fill<VokUIMgr>([] { return new VokUIMgr(); });
}

VokUIMgr::VokUIMgr() {
    mChatColors[0] = KQColor(1.0f, 0.0f, 0.0f, 1.0f);
    mChatColors[1] = KQColor(1.0f, 1.0f, 0.0f, 1.0f);
    mChatColors[2] = KQColor(0.0f, 1.0f, 0.0f, 1.0f);
    mChatColors[3] = KQColor(0.0f, 0.0f, 1.0f, 1.0f);
}

VokUIMgr::~VokUIMgr() {
    UnregisterMessageHandlers();
    // The Live pages' layer goes before the display and its device.
    mFontRenderer.SetBackBuffer(nullptr);
    mLiveUIBackBuffer.Release();
    IVokUIMgr::Vacate(this);
    // The string tables are the UI manager's from its initialisation on.
    KQStrMgr::Destroy();
    delete KQRootContainer::Get();
    VokShellClassFactory::Uninstall();
    ReleaseShellMovies();
    // The managers it started, in the order they go (each while it is still the one
    // installed).
    if (mEffects && mEffects == IVokEffectsMgr::Get()) delete mEffects;
    KQFontMgr::Destroy();
    if (mDisplay && mDisplay == IVokDisplayMgr::Find()) delete mDisplay;
    if (mSound && mSound == IVokSoundMgr::Get()) delete mSound;
    if (mUIData && mUIData == IVokUIDataMgr::Get()) delete mUIData;
    ResetChat();
    // The engine outlives this manager: it keeps neither plug-in.
    if (mLiveEngine) {
        mLiveEngine->SetUIPlugin(nullptr);
        mLiveEngine->SetAudioPlugin(nullptr);
    }
    delete mLiveUIPlugin;
}

void VokUIMgr::SetLiveEngineMaker(LiveEngineMaker maker) { gLiveEngineMaker = maker ? maker : &MakeOurLiveEngine; }

void VokUIMgr::StartLiveUI() {
    MemoryTagScope tag(21);
    // 1. The back buffer's layer, kept by the font renderer.
    KQRenderer* renderer = KQRenderer::Get();
    plat::GfxDevice* device = KQGetRenderDevice();
    const plat::GfxResult back =
        device && renderer ? mLiveUIBackBuffer.Acquire(device, renderer->GetScreenWidth(), renderer->GetScreenHeight())
                           : plat::kGfxErrNotAvailable;
    KQ_FAIL_ASSERT(back);
    mFontRenderer.SetBackBuffer(mLiveUIBackBuffer.IsValid() ? &mLiveUIBackBuffer : nullptr);
    // 2. The page file and the font.
    KQModSystem* mods = KQModSystem::Get();
    KQString pages, font;
    const bool found = mods && mods->FindFile(KQString("tavrin.uix"), &pages) && mods->FindFile(KQString("chrswfte.ttf"), &font);
    if (!found) KQASSERT(0 && "Failed to find UIX plugin files");
    // 3. The font; 4. the UI plug-in with the font renderer.
    KQ_LIVE_CHECK(found ? KQOpenTrueTypeFont(font.CStr(), mFontRenderer) : plat::TrueTypeFont::kFailed);
    KQ_LIVE_CHECK(plat::CreateLiveUIPlugin(&mFontRenderer, &mLiveUIPlugin));
    // 5. The engine from the page file's full path and language 1.
    char host[1024] = {};
    const bool mapped = found && plat::MapPath(pages.CStr(), plat::PathUse::Read, host, sizeof host);
    mLiveEngine = mapped ? gLiveEngineMaker(host, 1) : nullptr;
    KQ_LIVE_CHECK(mLiveEngine ? 0 : plat::TrueTypeFont::kFailed);
    // 6. The plug-ins; 7. the engine to the input and Live managers.
    if (mLiveEngine) {
        KQ_LIVE_CHECK(mLiveEngine->SetUIPlugin(mLiveUIPlugin));
        KQ_LIVE_CHECK(mLiveEngine->SetAudioPlugin(&mAudioPlugin));
    }
    if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetUIXEngine(mLiveEngine);
    if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get()) online->SetUIX(mLiveEngine);
    // 8. Started, whatever failed.
    mLiveUIStarted = 1;
}

void VokUIMgr::OnUIXInput(KQGameMessage* msg) {
    constexpr const char* kWho = "VokUIMgr::OnUIXInput";
    KQASSERT_TEXT(mLiveEngine && mLiveUIPlugin, "false");
    if (!KQHasPayloads(msg, {kClassID_KQULong}, kWho)) return;
    const std::uint32_t flags = msg->GetPayloadChecked(0, kClassID_KQULong)->GetULong();
    // Without an engine there is nothing to draw.
    if ((flags & 1u) && mLiveEngine) mLiveUIDrawRequest = 1;
}

void VokUIMgr::DrawLiveUI() {
    if (!mLiveUIDrawRequest) return;
    if (mLiveEngine && mLiveUIBackBuffer.IsValid()) {
        KQSetVertexShaderProgram(nullptr, nullptr, 0);
        KQSetPixelShaderDefinition(nullptr);
        mLiveUIBackBuffer.Clear();
        mLiveEngine->Render(&mLiveUIBackBuffer.GetSurface());
        mLiveUIBackBuffer.Present();
    }
    mLiveUIDrawRequest = 0;
}

std::int32_t VokUIMgr::Initialize(const char*, void*, void*, std::int32_t, bool editor) {
    Step("VokUIMgr::Initialize: Starting");
    LoadStrings();
    Step("VokUIMgr::Initialize: StrMgr loaded");
    std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    Step("VokUIMgr::Initialize: Start");

    KQChannelLine(0, "Initialize() mDisplayMgr");
    // The game manager makes the display with its window; it is this manager's from here on.
    IVokDisplayMgr* display = Display();
    if (!display || !display->GetDisplayManager()) return ChildFailed("mDisplayMgr", 1);
    mDisplay = display;
    if ((status = display->InitializeDisplay(editor)) != 0) return ChildFailed("mDisplayMgr", status);
    Step("VokUIMgr::Initialize: Display manager initialized");

    KQChannelLine(0, "Initialize() mFontMgr");
    KQFontMgr* fonts = KQFontMgr::Create();
    fonts->SetMaxCharacters(512);
    Step("VokUIMgr::Initialize: Font manager initialized");

    KQChannelLine(0, "Initialize() mSoundMgr");
    IVokSoundMgr* sound = IVokSoundMgr::Get();
    mSound = sound;
    if (sound && (status = sound->Initialize()) != 0) return ChildFailed("mSoundMgr", status);
    Step("VokUIMgr::Initialize: Sound manager initialized");

    KQChannelLine(0, "Initialize() mUIDataMgr");
    IVokUIDataMgr* data = IVokUIDataMgr::Get();
    mUIData = data;
    if (data && (status = data->Initialize()) != 0) return ChildFailed("mUIDataMgr", status);
    Step("VokUIMgr::Initialize: UI data manager initialized");

    // The children in their per-frame order.
    AddChild(display->GetDisplayManager());
    if (sound && sound->GetManager()) AddChild(sound->GetManager());
    if (data && data->GetManager()) AddChild(data->GetManager());
    PostInitialize();
    Step("VokUIMgr::Initialize: VokUIMgr initialized");

    IVokEffectsMgr* effects = IVokEffectsMgr::Get();
    mEffects = effects;
    if (effects && (status = effects->Initialize()) != 0) return ChildFailed("VokEffectsMgr", status);
    if (effects && effects->GetManager()) AddChild(effects->GetManager());
    Step("VokUIMgr::Initialize: Effects manager initialized");

    LoadFonts();
    Step("VokUIMgr::Initialize: FontMgr initialized and loaded");
    LoadRootContainer(editor);
    for (std::uint32_t i = 0; i < VokSceneContainer::kMovies; ++i) VokSceneContainer::SetShellMovie(i, &mShellMovies[i]);
    Step("VokUIMgr::Initialize: Root container loaded");

    display->FindManipulationIcon();
    // The chat's colours from the colour tables, once they are loaded.
    if (const KQColorTableMgr* colors = KQColorTableMgr::Get()) {
        if (colors->HasColor(1)) mChatColors[0] = colors->GetColor(1);
        if (colors->HasColor(2)) mChatColors[2] = colors->GetColor(2);
        if (colors->HasColor(6)) mChatColors[1] = colors->GetColor(6);
    }
    return 0;
}

void VokUIMgr::LoadRootContainer(bool editor) {
    static const char kUIResource[] = "game_x.res";
    // The front end fills the factory slot with every class; until then the shell's.
    VokShellClassFactory::Install();
    KQRootContainer* root = VokRootContainer::Create();
    Step("VokUIMgr::Initialize: Root container created");
    if (!root->IsStarted()) root->Initialize();
    Step("VokUIMgr::Initialize: Root container initialized");
    KQModSystem* mods = KQModSystem::Get();
    KQString path;
    if (mods && mods->FindFile(KQString(kUIResource), &path)) {
        WriteLine("VokRootContainer::loading ", path.CStr());
        root->LoadResourceFile(path.CStr(), editor);
    } else {
        KQError(kFatalError_File, "VokRootContainer: Could not find resource file %s", kUIResource);
    }
}

void VokUIMgr::LoadStrings() {
    // The first of the per-language names is the one the game reads.
    static const char kStringResource[] = "strings_x.res";
    static const char kStringText[] = "strings_x.txt";
    KQStrMgr* strings = KQStrMgr::Instance();
    if (!strings) strings = KQStrMgr::Create();
    KQModSystem* mods = KQModSystem::Get();
    KQString path;
    if (mods && mods->FindFile(KQString(kStringResource), &path)) {
        WriteLine("KQStrMgr::loading ", path.CStr());
        // The game's own texts damaged cannot be played without.
        if (!strings->ReadBinary(path.CStr())) KQError(kFatalError_File, "Could not load string resource %s", path.CStr());
    } else {
        KQError(kFatalError_File, "Could not load string resource %s", kStringResource);
    }
    path = "";
    if (mods && mods->FindFile(KQString(kStringText), &path)) {
        WriteLine("KQStrMgr::loading ", path.CStr());
        strings->ReadText(path.CStr());
    } else {
        KQError(kFatalError_File, "Could not load string text resource %s", kStringText);
    }
}

void VokUIMgr::LoadPackageStrings() {
    KQStrMgr* strings = KQStrMgr::Instance();
    KQModSystem* mods = KQModSystem::Get();
    if (!strings || !mods) return;
    for (int n = 0; n < 64; ++n) {
        char name[40];
        KQString path;
        std::snprintf(name, sizeof name, "strings_%d_%s", n, "en.res");
        if (mods->FindFile(KQString(name), &path)) {
            WriteLine("KQStrMgr::loading ", path.CStr());
            strings->ReadBinary(path.CStr());
        }
        std::snprintf(name, sizeof name, "strings_%d_%s", n, "en.txt");
        path = "";
        if (mods->FindFile(KQString(name), &path)) {
            WriteLine("KQStrMgr::loading ", path.CStr());
            strings->ReadText(path.CStr());
        }
    }
}

void VokUIMgr::LoadFonts() {
    static const char kFontResource[] = "font_x.res";
    KQFontMgr* fonts = KQFontMgr::Get() ? KQFontMgr::Get() : KQFontMgr::Create();
    fonts->SetMaxCharacters(512);
    KQModSystem* mods = KQModSystem::Get();
    KQString path;
    if (mods && mods->FindFile(KQString(kFontResource), &path)) {
        WriteLine("KQFontMgr::loading ", path.CStr());
        fonts->Load(path.CStr());
        fonts->LoadFontOverrides();
    } else {
        // Every text of the game is drawn in these fonts.
        KQError(kFatalError_File, "Could not load font resource %s", kFontResource);
    }
}

// --- The frame

IVokDisplayMgr* VokUIMgr::Display() const { return IVokDisplayMgr::Find(); }

bool VokUIMgr::IsMovieScreenVisible() {
    const KQRootContainer* root = KQRootContainer::Get();
    const KQComponent* intro = root ? root->FindChild("INTRO_MOVIE") : nullptr;
    return intro && intro->IsVisible();
}

bool VokUIMgr::IsIntroMoviePlaying() const { return IsSuspended() && IsMovieScreenVisible(); }

void VokUIMgr::Update() {
    static KQPerfLabel label("GameMgr_UIMgr");
    KQPerfScope scope(label);
    DoUpdate();
    // No display of this machine presents in fields: the second pass never runs here.
}

void VokUIMgr::DoFieldPass(KQRunnable* gameManager, KQRunnable* clock) {
    if (gameManager) gameManager->Suspend();
    if (clock) clock->Suspend();
    DoUpdate();
    if (clock) clock->Unsuspend();
    if (gameManager) gameManager->Unsuspend();
}

void VokUIMgr::DoUpdate() {
    KQPixEvent event("VokUIMgr::DoUpdate");
    if (!mLiveUIStarted) StartLiveUI();
    if (!mDisplayGame) return;
    KQRenderer* renderer = KQRenderer::Get();
    IVokDisplayMgr* display = Display();
    const bool drawing = renderer && renderer->IsInitialized() && display;
    {
        static KQPerfLabel label("UIMgr_BeginFrame");
        KQPerfScope scope(label);
        if (drawing) display->BeginScene();
    }
    KQManager::Update();
    if (!drawing) {
        // Without pictures the root still runs its presses and slides.
        if (KQRootContainer* root = KQRootContainer::Get()) root->Update();
        if (KQFontMgr* fonts = KQFontMgr::Get()) fonts->Reset();
        mDebugSpheres.RemoveAll();
        mDebugLines.RemoveAll();
        mDebugCylinders.RemoveAll();
        return;
    }
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (state && state->InActionPhase() && !IsIntroMoviePlaying()) {
        const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
        if (sim && sim->IsSimulationRunning()) {
            static KQPerfLabel label("UIMgr_RenderUpdate");
            KQPerfScope scope(label);
            KQPixEvent render("VokSimulationMgr::RenderUpdate");
            display->DrawViews();
        } else {
            renderer->Clear(false, true, 0xFF000000u);
        }
    } else if (!state || !state->InActionPhase()) {
        // Outside a mission the start map shows behind the screens; the movies play on black.
        if (IsMovieScreenVisible()) renderer->Clear(false, true, 0xFF000000u);
        else display->DrawStartView();
    }
    {
        static KQPerfLabel label("UIMgr_RootContainer");
        KQPerfScope scope(label);
        if (KQRootContainer* root = KQRootContainer::Get()) {
            // The screen camera's viewport: the whole screen.
            KQComponent::SetUIViewport(static_cast<std::int32_t>(renderer->GetScreenWidth()),
                                       static_cast<std::int32_t>(renderer->GetScreenHeight()));
            // The quads are for the fixed path: a vertex or pixel program the scene left set
            // would take them for its own vertices.
            KQSetVertexShaderProgram(nullptr, nullptr, 0);
            KQSetPixelShaderDefinition(nullptr);
            KQPixEvent rootEvent("VokRootContainer::Update");
            root->Update();
        }
        {
            KQPixEvent itemsEvent("ActionsMenus::DrawMenuItems");
            display->DrawActionMenuItems();
        }
        KQPixEvent fontEvent("KQFontMgr::Draw");
        if (KQFontMgr* fonts = KQFontMgr::Get()) fonts->Flush();
        DrawLiveUI();
    }
    {
        static KQPerfLabel label("UIMgr_EndFrame");
        KQPerfScope scope(label);
        DrawDebugShapes();
        display->EndScene();
    }
}

void VokUIMgr::AddDebugSphere(const KQVector3& centre, std::uint32_t color, float radius) {
    mDebugSpheres.Add(DebugSphere{centre, color, radius});
}

void VokUIMgr::AddDebugLine(const KQVector3& from, const KQVector3& to, std::uint32_t color) {
    mDebugLines.Add(DebugLine{from, to, color});
}

void VokUIMgr::AddDebugCylinder(const KQVector3& base, float radius, float height, std::uint32_t color) {
    mDebugCylinders.Add(DebugCylinder{base, radius, height, color});
}

void VokUIMgr::DrawDebugShapes() {
    const IVokDisplayMgr* display = Display();
    const KQCamera* camera = display ? display->GetSceneCamera() : nullptr;
    if (camera && GetQueuedDebugShapes() != 0) {
        KQDebugDraw draw(camera->GetDebugCamera());
        const KQTransform identity;
        for (const DebugSphere& s : mDebugSpheres) draw.DrawSphere(s.mCentre, s.mRadius, s.mColor, identity);
        for (const DebugLine& l : mDebugLines) draw.DrawLine(l.mFrom, l.mTo, l.mColor, identity);
        for (const DebugCylinder& c : mDebugCylinders)
            draw.DrawCylinder(c.mBase, c.mRadius, c.mHeight, c.mColor, identity);
    }
    mDebugSpheres.RemoveAll();
    mDebugLines.RemoveAll();
    mDebugCylinders.RemoveAll();
}

void VokUIMgr::ReleaseShellMovies() {
    for (std::uint32_t i = 0; i < VokSceneContainer::kMovies; ++i) {
        VokSceneContainer::SetShellMovie(i, nullptr);
        mShellMovies[i].Close();
        mShellMovies[i].ReleaseTextures();
    }
}

void VokUIMgr::Shutdown() {
    if (IsShutdown()) return;
    KQChannelLine(0, "VokUIMgr::Shutdown() IN");
    UnregisterMessageHandlers();
    VokSceneContainer::RequestShellRelease();
    // The quad models hold their textures: they go while the renderer still exists.
    if (KQRootContainer* root = KQRootContainer::Get()) {
        root->UnregisterHandlers();
        root->ReleaseRenderNode();
    }
    // So do the background movies.
    ReleaseShellMovies();
    // The font pages hold their textures: they go while the renderer still exists.
    KQFontMgr::Destroy();
    KQManager::Shutdown();
    KQChannelLine(0, "VokUIMgr::Shutdown() OUT");
}
