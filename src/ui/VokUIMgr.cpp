/*
 * Loads the interface's strings and fonts, then answers the messages for screens, mouse look and
 * the avatar's sticks. Initialize loads both resources before it hands over to
 * KQManager::Initialize. The handlers are registered with this object's address, so Shutdown and
 * the destructor both take them back, and a flag makes the second attempt do nothing. The
 * mouse-look message sets the switch that decides whether stick messages go on to
 * VokSendAvatarStick.
 */
#include "ui/VokUIMgr.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/debug/KQFatalError.h"
#include "core/files/KQModSystem.h"
#include "render/font/KQFontMgr.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "ui/KQStrMgr.h"
#include "ui/VokAvatarSticks.h"

namespace {
void WriteLine(const char* prefix, const char* text) { KQChannelLine(0, prefix, text); }

// Registration and removal both walk this one list, so an id added here is handled in both places.
constexpr std::uint16_t kStickIDs[] = {kMsgID_AvatarTurn, kMsgID_AvatarLook, kMsgID_AvatarMove, kMsgID_AvatarStep};
}  // namespace

VokUIMgr* VokUIMgr::Create() {
    return IVokUIMgr::Fill<VokUIMgr>([] { return new VokUIMgr(); });
}

// The handlers go first, while the object they point to is still whole. After a Shutdown that step
// finds the flag cleared and returns at once.
VokUIMgr::~VokUIMgr() {
    UnregisterMessageHandlers();
    IVokUIMgr::Vacate(this);
    // The string tables are the UI manager's from its initialisation on.
    KQStrMgr::Destroy();
}

std::int32_t VokUIMgr::Initialize(const char*, void*, void*, std::int32_t, bool) {
    LoadStrings();
    LoadFonts();
    return KQManager::Initialize();
}

void VokUIMgr::LoadStrings() {
    // The first of the per-language names is the one the game reads.
    static const char kStringResource[] = "strings_x.res";
    static const char kStringText[] = "strings_x.txt";
    KQStrMgr* strings = KQStrMgr::Instance();
    // A string manager that already exists is kept and read into; a new one is made only when
    // there is none.
    if (!strings) strings = KQStrMgr::Create();
    KQModSystem* mods = KQModSystem::Get();
    KQString path;
    // Without a mod system no file can be found, so that case ends in the same fatal error as a
    // missing file.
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
        // Missing fonts are only logged, whereas missing string files raise a fatal error.
        KQChannelLine(0, "Could not load font resource ", kFontResource);
    }
}

std::int32_t VokUIMgr::RegisterMessageHandlers() {
    KQGameMessageHandler<VokUIMgr>::Register(this, kMsgID_OpenScreen, &VokUIMgr::OnOpenScreen);
    // This is the one registration that names the sender's rights; the others take the default of
    // Register.
    KQGameMessageHandler<VokUIMgr>::Register(this, kMsgID_CloseAllScreens, &VokUIMgr::OnCloseAllScreens,
                                             KQSenderRights::Host());
    KQGameMessageHandler<VokUIMgr>::Register(this, kMsgID_MouseLook, &VokUIMgr::OnMouseLook);
    for (std::uint16_t id : kStickIDs) KQGameMessageHandler<VokUIMgr>::Register(this, id, &VokUIMgr::OnAvatarStick);
    mHandlersRegistered = true;
    return 0;
}

void VokUIMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    // Cleared before the message manager is asked for, so the flag is off even when there is no
    // manager left to tell.
    mHandlersRegistered = false;
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) {
        messages->UnregisterProcessor(kMsgID_OpenScreen, this);
        messages->UnregisterProcessor(kMsgID_CloseAllScreens, this);
        messages->UnregisterProcessor(kMsgID_MouseLook, this);
        for (std::uint16_t id : kStickIDs) messages->UnregisterProcessor(id, this);
    }
}

void VokUIMgr::Shutdown() {
    if (IsShutdown()) return;
    UnregisterMessageHandlers();
    // The font pages hold their textures: they go while the renderer still exists.
    KQFontMgr::Destroy();
    // The base class shuts down last, after the handlers and fonts are gone.
    KQManager::Shutdown();
}

void VokUIMgr::OnOpenScreen(KQGameMessage* msg) {
    // Payloads: the screen to open it over, the screen's name and a flag.
    if (!msg || msg->GetPayloadCount() < 2) return;
    const char* name = msg->GetPayloadString(1);
    // A null name is stored as "", the same value as before any screen was opened.
    mLastOpenedScreen = name ? name : "";
    WriteLine("UI: open screen ", mLastOpenedScreen.CStr());
}

void VokUIMgr::OnCloseAllScreens(KQGameMessage*) { WriteLine("UI: close all screens", ""); }

void VokUIMgr::OnMouseLook(KQGameMessage* msg) {
    // A message without a bool payload leaves the switch as it was.
    if (msg && msg->GetPayloadChecked(0, kClassID_KQBool)) mMouseLook = msg->GetPayloadBool(0);
}

void VokUIMgr::OnAvatarStick(KQGameMessage* msg) {
    if (mMouseLook) VokSendAvatarStick(msg);
}
