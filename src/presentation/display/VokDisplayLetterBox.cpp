// The display manager's messages: the letter box (the cut scenes' message switches it, and
// the soldiers' hand updaters read it to keep their weapons in their hands while it shows),
// the mission's command map, which the display hands to the command map's view, the game
// state's changes, the fill mode, the action interface, focus, fog, the loading steps and
// the message lines of the chat.
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/IKQSystemDirectory.h"
#include "presentation/display/VokDisplayMgr.h"
#include "presentation/hud/HUDLayout.h"
#include "render/KQSceneShaderSettings.h"
#include "state/IVokStateMgr.h"
#include "ui/IKQStringTable.h"

namespace {

using Handler = KQGameMessageHandler<VokDisplayMgr>;

// What the host (the master of the simulation channel) or this console may tell the display.
constexpr std::uint16_t kHostMessages[] = {kMsgID_ToggleRendererFillMode, kMsgID_ToggleActionInterface,
                                           kMsgID_Focus,  kMsgID_Activate, kMsgID_SetFog, kMsgID_SetLetterBoxMode,
                                           kMsgID_LoadCommandMap, kMsgID_UpdateProgressSync,
                                           kMsgID_ResetProgressSync};
constexpr std::uint16_t kLocalMessages[] = {kMsgID_GameStateRequest, kMsgID_GameStateChanged, kMsgID_Reset,
                                            kMsgID_DisplayMessage};

// Room of a line of the chat display.
constexpr std::uint32_t kChatLineRoom = 127;

}  // namespace

std::int32_t VokDisplayMgr::RegisterMessageHandlers() {
    Handler::Register(this, kMsgID_GameStateRequest, &VokDisplayMgr::OnGameStateRequest);
    Handler::Register(this, kMsgID_GameStateChanged, &VokDisplayMgr::HandleGameStateChanged);
    Handler::Register(this, kMsgID_Reset, &VokDisplayMgr::OnReset);
    const KQSenderRights host = KQSenderRights::Host();
    Handler::Register(this, kMsgID_ToggleRendererFillMode, &VokDisplayMgr::OnToggleFillMode, host);
    Handler::Register(this, kMsgID_ToggleActionInterface, &VokDisplayMgr::OnToggleActionInterface, host);
    Handler::Register(this, kMsgID_Focus, &VokDisplayMgr::OnFocus, host);
    Handler::Register(this, kMsgID_Activate, &VokDisplayMgr::OnFocus, host);
    Handler::Register(this, kMsgID_SetFog, &VokDisplayMgr::OnSetFog, host);
    Handler::Register(this, kMsgID_SetLetterBoxMode, &VokDisplayMgr::OnSetLetterBoxMode, host);
    Handler::Register(this, kMsgID_LoadCommandMap, &VokDisplayMgr::OnLoadCommandMap, host);
    Handler::Register(this, kMsgID_UpdateProgressSync, &VokDisplayMgr::OnUpdateProgressSync, host);
    Handler::Register(this, kMsgID_ResetProgressSync, &VokDisplayMgr::OnResetProgressSync, host);
    // A message line may come from any console: its payloads are checked.
    Handler::Register(this, kMsgID_DisplayMessage, &VokDisplayMgr::OnDisplayMessage, KQSenderRights::Anyone());
    mHandlersRegistered = true;
    return 0;
}

void VokDisplayMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) {
        for (std::uint16_t id : kHostMessages) messages->UnregisterProcessor(id, this);
        for (std::uint16_t id : kLocalMessages) messages->UnregisterProcessor(id, this);
    }
}

void VokDisplayMgr::OnGameStateRequest(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_GameStateRequest) return;
    if (!KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, "VokDisplayMgr::OnGameStateRequest")) return;
    const std::uint8_t next = IVokStateMgr::GetStatePhase(msg->GetPayloadChecked(0, kClassID_KQULong)->GetULong());
    const std::uint8_t previous = IVokStateMgr::GetStatePhase(msg->GetPayloadChecked(1, kClassID_KQULong)->GetULong());
    const bool leaving = previous == kGameStatePhase_Action && next != kGameStatePhase_Action;
    const bool entering = next == kGameStatePhase_Action && previous != kGameStatePhase_Action;
    if (leaving && mCommandMap) mCommandMap->Reset(false);
    if (leaving) mActionsMenus.Reset(false, false, 0);
    if (leaving) {
        // The HUD of the mission goes; the views are nobody's until the next one.
        ClearPlayerViews();
        ResetHUD();
        // Each mission loads the cylinders afresh.
        mObjectiveIndicators.Release();
    }
    if (entering) {
        const IVokStateMgr* state = IVokStateMgr::Get();
        std::uint32_t players = 0;
        for (std::uint32_t c = 0; c < kMaxViews; ++c) players += state && state->IsPlayerActive(c) ? 1u : 0u;
        HUDSetScreenSize(players > 2 ? GetScreenWidth() / 2 : GetScreenWidth(),
                         players > 1 ? GetScreenHeight() / 2 : GetScreenHeight());
        // A console serving on its own shows no HUD.
        if (!(state && state->IsLaunchFlagSet(kLaunchFlag_AutoServe))) {
            if (mCommandMap) mCommandMap->Reset(true);
            PrepareHUDForPlay();
        }
    }
    // A new phase starts with an empty chat box.
    if (mChat && next != previous) mChat->Reset();
    mActionInterfaceOn = true;
    if (next == kGameStatePhase_PostAction) {
        KQChannelLine(0, "::: turning off action interface");
        mActionInterfaceOn = false;
    }
}

void VokDisplayMgr::OnReset(KQGameMessage*) {
    if (mChat) mChat->Reset();
    mShowNames = false;
    mShowRange = false;
    mShowCameraDebugModel = false;
}

void VokDisplayMgr::OnToggleFillMode(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQBool}, "VokDisplayMgr::OnToggleFillMode") || !msg->GetPayloadBool(0)) return;
    mFillMode = mFillMode == 2 ? 1 : mFillMode == 1 ? 0 : 2;
    SetFillMode(static_cast<std::uint32_t>(mFillMode));
}

void VokDisplayMgr::OnToggleActionInterface(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQBool}, "VokDisplayMgr::OnToggleActionInterface")) return;
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state || !state->InSinglePlayerMode() || !msg->GetPayloadBool(0)) return;
    mActionInterfaceOn = !mActionInterfaceOn;
}

void VokDisplayMgr::OnFocus(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQBool}, "VokDisplayMgr::OnFocus") || !msg->GetPayloadBool(0)) return;
    // The platform's device keeps its state across a loss of focus: nothing to reset.
    Update();
}

void VokDisplayMgr::OnSetFog(KQGameMessage* msg) {
    if (!KQHasPayloads(msg,
                       {kClassID_KQBool, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQFloat,
                        kClassID_KQFloat},
                       "VokDisplayMgr::OnSetFog"))
        return;
    SetFog(msg->GetPayloadBool(0), static_cast<std::int32_t>(msg->GetPayloadUInt(1) & 0xFF),
           static_cast<std::int32_t>(msg->GetPayloadUInt(2) & 0xFF),
           static_cast<std::int32_t>(msg->GetPayloadUInt(3) & 0xFF), msg->GetPayloadFloat(4), msg->GetPayloadFloat(5));
}

void VokDisplayMgr::OnDisplayMessage(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQStr}, "VokDisplayMgr::OnDisplayMessage")) return;
    const std::uint32_t id = msg->GetPayloadUInt(0);
    KQUnicodeString line;
    if (id == 0xFFFFFFFFu) {
        line.Set(msg->GetPayloadString(1));
    } else if (const IKQStringTable* strings = IKQStringTable::Get()) {
        // A string the tables do not hold gives the tables' text for a missing one.
        strings->GetText(static_cast<std::int32_t>(id), line);
    }
    if (line.Length() > kChatLineRoom) line = line.Left(kChatLineRoom);
    AddChatLine(line);
}

void VokDisplayMgr::OnSetLetterBoxMode(KQGameMessage* msg) {
    if (!msg || !msg->HasPayloads({kClassID_KQBool})) return;
    // The band is three quarters of the screen's height.
    SetLetterBox(msg->GetPayloadBool(0), GetScreenWidth(), GetScreenHeight() * 3 / 4);
}

void VokDisplayMgr::OnLoadCommandMap(KQGameMessage* msg) {
    if (!mCommandMap) mCommandMap = new CommandMap(ICommandMapView::Make());
    mCommandMap->LoadMap(msg);
}
