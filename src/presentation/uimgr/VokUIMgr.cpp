#include "presentation/uimgr/VokUIMgr.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/debug/KQFatalError.h"
#include "core/files/KQModSystem.h"
#include "render/font/KQFontMgr.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "ui/KQStrMgr.h"
#include "render/KQRenderer.h"
#include "render/shader/KQShaderDevice.h"
#include "ui/VokAvatarSticks.h"
#include "ui/component/KQRootContainer.h"
#include "ui/widgets/KQUIClassFactory.h"
#include "frame/input/IVokInputMgr.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/online/LiveEngine.h"

namespace {
void WriteLine(const char* prefix, const char* text) { KQChannelLine(0, prefix, text); }

constexpr std::uint16_t kStickIDs[] = {kMsgID_AvatarTurn, kMsgID_AvatarLook, kMsgID_AvatarMove, kMsgID_AvatarStep};
// The Live pages over the game, made once for the process (the input and Live managers hold
// it), the console's accounts read from u:\liveaccounts.txt.
void StartLiveUI() {
    static plat::LiveEngine* engine = nullptr;
    if (!engine) {
        char store[512] = {};
        plat::MapPath("u:\\liveaccounts.txt", plat::PathUse::Read, store, sizeof store);
        engine = new plat::LiveEngine(store, [](const char* line) { KQChannelLine(0, line); });
    }
    if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get()) online->SetUIX(engine);
    if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetUIXEngine(engine);
}

}  // namespace

VokUIMgr* VokUIMgr::Create() {
    return IVokUIMgr::Fill<VokUIMgr>([] { return new VokUIMgr(); });
}

VokUIMgr::~VokUIMgr() {
    UnregisterMessageHandlers();
    IVokUIMgr::Vacate(this);
    // The string tables are the UI manager's from its initialisation on.
    KQStrMgr::Destroy();
    delete KQRootContainer::Get();
    KQFrameworkComponentFactory::Uninstall();
}

std::int32_t VokUIMgr::Initialize(const char*, void*, void*, std::int32_t, bool editor) {
    LoadStrings();
    LoadFonts();
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    LoadRootContainer(editor);
    StartLiveUI();
    return 0;
}

void VokUIMgr::LoadRootContainer(bool editor) {
    static const char kUIResource[] = "game_x.res";
    // The front end fills the factory slot with every class; until then the framework's.
    KQFrameworkComponentFactory::Install();
    KQRootContainer* root = KQRootContainer::GetOrCreate();
    if (!root->IsStarted()) root->Initialize();
    KQModSystem* mods = KQModSystem::Get();
    KQString path;
    if (mods && mods->FindFile(KQString(kUIResource), &path)) {
        WriteLine("VokRootContainer::loading ", path.CStr());
        root->LoadResourceFile(path.CStr(), editor);
    } else {
        KQError(kFatalError_File, "VokRootContainer: Could not find resource file %s", kUIResource);
    }
}

void VokUIMgr::Update() {
    KQManager::Update();
    const KQRenderer* renderer = KQRenderer::Get();
    if (renderer && renderer->IsInitialized()) return;  // the display draws the screens
    if (KQRootContainer* root = KQRootContainer::Get()) root->Update();
    if (KQFontMgr* fonts = KQFontMgr::Get()) fonts->Reset();
}

void VokUIMgr::DrawScreens() {
    KQRootContainer* root = KQRootContainer::Get();
    if (!root) return;
    // The screen camera's viewport: the whole screen.
    if (const KQRenderer* renderer = KQRenderer::Get())
        KQComponent::SetUIViewport(static_cast<std::int32_t>(renderer->GetScreenWidth()),
                                   static_cast<std::int32_t>(renderer->GetScreenHeight()));
    // The quads are for the fixed path: a vertex or pixel program the scene left set would
    // take them for its own vertices.
    KQSetVertexShaderProgram(nullptr, nullptr, 0);
    KQSetPixelShaderDefinition(nullptr);
    root->Update();
    if (KQFontMgr* fonts = KQFontMgr::Get()) fonts->Flush();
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

void VokUIMgr::LoadFonts() {
    static const char kFontResource[] = "font_x.res";
    KQFontMgr* fonts = KQFontMgr::Create();
    fonts->SetMaxCharacters(512);
    KQModSystem* mods = KQModSystem::Get();
    KQString path;
    if (mods && mods->FindFile(KQString(kFontResource), &path)) {
        WriteLine("KQFontMgr::loading ", path.CStr());
        fonts->Load(path.CStr());
        fonts->LoadFontOverrides();
    } else {
        KQChannelLine(0, "Could not load font resource ", kFontResource);
    }
}

std::int32_t VokUIMgr::RegisterMessageHandlers() {
    KQGameMessageHandler<VokUIMgr>::Register(this, kMsgID_MouseLook, &VokUIMgr::OnMouseLook);
    for (std::uint16_t id : kStickIDs) KQGameMessageHandler<VokUIMgr>::Register(this, id, &VokUIMgr::OnAvatarStick);
    mHandlersRegistered = true;
    return 0;
}

void VokUIMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) {
        messages->UnregisterProcessor(kMsgID_MouseLook, this);
        for (std::uint16_t id : kStickIDs) messages->UnregisterProcessor(id, this);
    }
}

void VokUIMgr::Shutdown() {
    if (IsShutdown()) return;
    UnregisterMessageHandlers();
    // The quad models hold their textures: they go while the renderer still exists.
    if (KQRootContainer* root = KQRootContainer::Get()) {
        root->UnregisterHandlers();
        root->ReleaseRenderNode();
    }
    // The font pages hold their textures: they go while the renderer still exists.
    KQFontMgr::Destroy();
    KQManager::Shutdown();
}

void VokUIMgr::OnMouseLook(KQGameMessage* msg) {
    if (msg && msg->GetPayloadChecked(0, kClassID_KQBool)) mMouseLook = msg->GetPayloadBool(0);
}

void VokUIMgr::OnAvatarStick(KQGameMessage* msg) {
    if (mMouseLook) VokSendAvatarStick(msg);
}
