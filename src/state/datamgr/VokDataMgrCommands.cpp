// The console commands compiled with the data manager: "playerName" renames the local
// players for multiplayer, "toggleVoiceOverSpeakers" moves a player's voice chat between
// the headset and the speakers. Controllers are 0 to 3; another number names no active
// controller.
#include <cstdlib>
#include <string>

#include "core/console/KQConsole.h"
#include "frame/input/IVoiceManager.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "state/IVokRulesMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/player/VokPlayerOptions.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

constexpr std::int32_t kLocalControllers = 4;
constexpr std::uint8_t kSystemChannel_Players = 2;

void Print(const char* text) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

// A controller index of the command line (a word that is no number is 0); an index
// outside 0 to 3 names no slot, so it counts as a controller that is not active.
std::int32_t ReadController(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    return value < 0 || value >= kLocalControllers ? -1 : static_cast<std::int32_t>(value);
}

bool IsActive(const VokStateMgr& state, std::int32_t controller) {
    return controller >= 0 && controller < kLocalControllers &&
           state.IsPlayerActive(static_cast<std::uint32_t>(controller));
}

void RequestNameUpdate(std::uint8_t playerID, const std::u16string& name) {
    KQSendMessage(kMsgID_RequestPlayerNameUpdate, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(playerID));
        msg->AddPayload(name.c_str());
    });
}

void RenamePlayer(VokStateMgr& state, std::uint32_t controller, const std::u16string& name) {
    VokPlayerInfo& player = state.GetLocalPlayerInfo(controller);
    player.SetName(name.c_str());
    if (state.InMultiplayerMode()) RequestNameUpdate(static_cast<std::uint8_t>(player.GetPlayerID()), name);
}

void PlayerNameCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (argc <= 1) {
        Print("playerName will reset the user's Multiplayer name\n");
        Print("Usage:  playerName parm1 parm2\n");
        Print("parm1 - player name, no spaces\n");
        Print("parm2 - controller, optional");
        return;
    }
    VokStateMgr* state = VokStateMgr::Get();
    if (!state || argc > 3) return;
    std::u16string name;
    for (const char* c = argv[1]; *c; ++c) name += static_cast<char16_t>(static_cast<unsigned char>(*c));
    // The name is also the one later joining controllers take.
    VokStateMgr::SetDefaultPlayerName(name.c_str());
    if (argc == 2) {
        for (std::uint32_t controller = 0; controller < kLocalControllers; ++controller)
            if (state->IsPlayerActive(controller)) RenamePlayer(*state, controller, name);
        return;
    }
    // One controller: renamed when its slot is active; in a multiplayer game the request
    // goes out in any case, with player id 255 for a slot that is not active.
    const std::int32_t controller = ReadController(argv[2]);
    const bool active = IsActive(*state, controller);
    if (active) state->GetLocalPlayerInfo(static_cast<std::uint32_t>(controller)).SetName(name.c_str());
    if (!state->InMultiplayerMode()) return;
    std::uint8_t playerID = 255;
    if (active) state->GetPlayerID(playerID, static_cast<std::uint32_t>(controller));
    RequestNameUpdate(playerID, name);
}

void ToggleVoiceOverSpeakersCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQConsole* console = KQConsole::GetInstancePointer();
    if (argc <= 1) {
        Print("toggleVoiceOverSpeakers toggles voice playback over the speakers from its current setting, for the "
              "indicated controller(s)");
        Print("Usage: toggleVoiceOverSpeakers <controller list> - <controller list> is a list of active controllers");
        return;
    }
    VokStateMgr* state = VokStateMgr::Get();
    if (!state) return;
    for (std::int32_t i = 1; i < argc; ++i) {
        const long index = std::strtol(argv[i], nullptr, 10);
        const std::int32_t controller = ReadController(argv[i]);
        if (!IsActive(*state, controller)) {
            if (console) console->Print("toggleVoiceOverSpeakers: controller is not active - %ld", index);
            continue;
        }
        const std::uint32_t c = static_cast<std::uint32_t>(controller);
        VokPlayerOptions& options = state->GetPlayerOptions(c);
        const bool on = options.mVoiceOverSpeakers == 0;
        options.mVoiceOverSpeakers = on ? 1 : 0;
        if (gVoiceManager) gVoiceManager->SetVoiceOverSpeakers(c, on);
        KQSendMessage(kMsgID_NotifyServerUsingVoiceOverSpeakers, KQMessageRoute::SendAll(kSystemChannel_Players),
                      [&](KQGameMessage* msg) {
            IVokRulesMgr* rules = IVokRulesMgr::Get();
            msg->AddPayload(static_cast<unsigned char>(rules ? rules->GetLocalPlayerID(static_cast<std::uint8_t>(c)).GetByte() : 0));
            msg->AddPayload(on);
        });
        if (console)
            console->Print("toggleVoiceOverSpeakers: voice is now %s over speakers for controller %d",
                           on ? "being played" : "not being played", controller);
    }
}

KQConsoleFunction gPlayerNameFunction("playerName", PlayerNameCommand, 0, false);
KQConsoleFunction gToggleVoiceOverSpeakersFunction("toggleVoiceOverSpeakers", ToggleVoiceOverSpeakersCommand, 0, false);

}  // namespace
