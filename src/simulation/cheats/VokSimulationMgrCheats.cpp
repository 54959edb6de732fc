// The cheat modes (chicken, paper, mega noggin, helium, slow motion) with their chat
// announcements, the host's modes taken by a joining client, a soldier's burning head and the
// single-player shortcuts to a won or lost mission.
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/objects/ISimHumanControl.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/cheats/SimSkinScales.h"
#include "state/IVokStateMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "state/rules/VokEndOfGame.h"
#include "state/rules/VokRulesMgr.h"
#include "ui/IKQStringTable.h"

namespace {

using Handler = KQGameMessageHandler<VokSimulationMgr>;

// One row per message. Registering and unregistering both walk the same table, so a row added here
// is covered by both.
struct CheatMessage {
    std::uint16_t mID;
    Handler::Method mMethod;
    KQSenderRights mRights = {};  // who besides this console may send it
};
const CheatMessage kCheatMessages[] = {
    {kMsgID_ChickenMode, &VokSimulationMgr::HandleChickenMode, KQSenderRights::Host()},
    {kMsgID_MegaNogginMode, &VokSimulationMgr::HandleMegaNogginMode, KQSenderRights::Host()},
    {kMsgID_PaperMode, &VokSimulationMgr::HandlePaperMode, KQSenderRights::Host()},
    {kMsgID_HeliumMode, &VokSimulationMgr::HandleHeliumMode},
    {kMsgID_SlowMotionMode, &VokSimulationMgr::HandleSlowMotionMode},
    {kMsgID_UpdateClientCheats, &VokSimulationMgr::HandleUpdateClientCheats, KQSenderRights::Host()},
    {kMsgID_TorchActorHead, &VokSimulationMgr::HandleTorchActorHead, KQSenderRights::Host()},
    {kMsgID_AutoWin, &VokSimulationMgr::HandleAutoWin},
    {kMsgID_AutoLose, &VokSimulationMgr::HandleAutoLose},
};

// Table 14 of the string tables: the modes' names and the on and off texts.
constexpr std::int32_t kCheatTable = 14;
// Entries within kCheatTable. Announce joins a mode's entry directly to the on or off entry, so
// 750 followed by 753 says that helium is on.
constexpr std::int32_t kText_Chicken = 748;
constexpr std::int32_t kText_SlowMotion = 749;
constexpr std::int32_t kText_Helium = 750;
constexpr std::int32_t kText_Paper = 751;
constexpr std::int32_t kText_MegaNoggin = 752;
constexpr std::int32_t kText_On = 753;
constexpr std::int32_t kText_Off = 754;
// Factor for the clock, where 1.0 is normal speed: at 0.3, ten real seconds advance the game by
// about three.
constexpr float kSlowMotionScale = 0.3f;
constexpr std::int32_t kEndGameWin = 1;
constexpr std::int32_t kEndGameLose = 2;

KQUnicodeString Text(std::int32_t entry) {
    KQUnicodeString text;
    // Without a string table the text stays empty, and callers go on with it.
    if (const IKQStringTable* strings = IKQStringTable::Get()) strings->GetText(IKQStringTable::MakeId(kCheatTable, entry), text);
    return text;
}

KQSystemIDValue MasterSystem() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems ? systems->GetMasterSystemID(kSystemChannel_Sim) : 0;
}

bool IsMaster() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems && systems->IsMaster(kSystemChannel_Sim);
}

// The simulation's master sent it: from that system when it came over the network, made here
// when this system is the master.
bool FromMaster(const KQGameMessage* msg) { return msg->IsIncoming() ? msg->GetSender() == MasterSystem() : IsMaster(); }

// Needs an existing state manager, as Announce does; neither checks for null.
bool IsMultiplayer() { return IVokStateMgr::Get()->InMultiplayerMode(); }

// The request payload of a mode message: false or missing requests nothing.
bool Requested(const KQGameMessage* msg, const char* who) {
    // The payload is read only once its type is confirmed. A true means "switch over", not "switch
    // on", so sending false never turns a mode off.
    if (!KQHasPayloads(msg, {kClassID_KQBool}, who)) return false;
    return msg->GetPayloadBool(0);
}

// The chat line that tells the players the mode is now on or off.
void Announce(std::int32_t mode, bool on, bool everyone) {
    KQUnicodeString text = Text(mode);
    text += Text(on ? kText_On : kText_Off);
    // The line is sent under the master system's first active player, whichever system's request
    // led to it.
    const std::uint8_t player =
        KQPlayerID::Make(MasterSystem(), IVokStateMgr::Get()->GetFirstActivePlayerNdx()).GetByte();
    // Both routes share this filler, so the payload order stays the same. The casts select the
    // payload types and must stay as they are for the receiver to find the expected ones.
    const auto fill = [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned char>(player));
        out->AddPayload(static_cast<char>(0));
        out->AddPayload(text);
        out->AddPayload(static_cast<char>(0));
    };
    // Host modes announce to everyone; helium and slow motion, which are not relayed, use the
    // narrower route.
    if (everyone) {
        KQSendMessage(kMsgID_RemoteTextChat, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), fill);
    } else {
        KQSendMessage(kMsgID_RemoteTextChat, KQMessageRoute::SendScope0(kSystemChannel_Sim), fill);
    }
}

}  // namespace

// Built on the first call and returned by reference, so a change made by a setter here is seen by
// whoever holds the reference.
SkinScaleModes& SimSkinScales() {
    static SkinScaleModes scales;
    return scales;
}

void VokSimulationMgr::RegisterCheatHandlers(VokSimulationMgr* self) {
    for (const CheatMessage& each : kCheatMessages) Handler::Register(self, each.mID, each.mMethod, each.mRights, 0);
}

// Takes the same object that was registered. When the message manager is already gone there is
// nothing left to undo.
void VokSimulationMgr::UnregisterCheatHandlers(VokSimulationMgr* self) {
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    if (!bus) return;
    for (const CheatMessage& each : kCheatMessages) bus->UnregisterProcessor(each.mID, self);
}

// The member is what the next toggle inverts and the shared scale is what the skins are built
// from, so both must change together. SetMegaNogginMode keeps the same pair.
void VokSimulationMgr::SetPaperMode(bool on) {
    mPaperMode = on;
    SimSkinScales().paperMode = on;
}

void VokSimulationMgr::SetMegaNogginMode(bool on) {
    mMegaNogginMode = on;
    SimSkinScales().megaNogginMode = on;
}

// The first three go through their setters because a mode can have effects beyond its flag. Slow
// motion also needs the clock put back, or the game would run on at 0.3. Nothing is sent or
// announced, so other systems keep their modes.
void VokSimulationMgr::ResetCheatModes() {
    SetChickenMode(false);
    SetPaperMode(false);
    SetMegaNogginMode(false);
    mHeliumMode = false;
    mSlowMotionMode = false;
    if (KQClockMgr* clock = KQClockMgr::Get()) clock->SetTimeScale(1.0f);
}

// The mode argument must be the very field that set writes: it is read for the old state before
// the call and for the new state in the announcement.
void VokSimulationMgr::ToggleHostMode(KQGameMessage* msg, bool& mode, void (VokSimulationMgr::*set)(bool),
                                      std::int32_t text, const char* who) {
    if (!msg) return;
    // A message made on a client fails here as well, since a local one counts only on the master.
    if (!FromMaster(msg)) {
        KQChannelLine(0, who, " - msg from unauthorized source");
        return;
    }
    if (!Requested(msg, who)) return;
    // A client only flips its own copy. Relaying and announcing are left to the master, so one
    // request gives one chat line.
    if (IsMultiplayer() && !IsMaster()) {
        (this->*set)(!mode);
        return;
    }
    (this->*set)(!mode);
    // The clients invert theirs; never this system again, whatever the sets say.
    KQSendMessage(msg->GetMessageID(), KQMessageRoute::MasterSend(kSystemChannel_Sim), [](KQGameMessage* out) {
        // The payload must be true, as the clients ignore a false request. If the message also
        // came back here, a mode just turned on would be turned off again.
        out->AddPayload(true);
        out->SetDestinationScope3(kSystemChannel_Sim);
        out->RemoveLocalDestination();
    });
    Announce(text, mode, true);
}

void VokSimulationMgr::HandleChickenMode(KQGameMessage* msg) {
    ToggleHostMode(msg, mChickenMode, &VokSimulationMgr::SetChickenMode, kText_Chicken,
                   "VokSimulationMgr::HandleChickenMode");
}

void VokSimulationMgr::HandlePaperMode(KQGameMessage* msg) {
    ToggleHostMode(msg, mPaperMode, &VokSimulationMgr::SetPaperMode, kText_Paper, "VokSimulationMgr::HandlePaperMode");
}

void VokSimulationMgr::HandleMegaNogginMode(KQGameMessage* msg) {
    ToggleHostMode(msg, mMegaNogginMode, &VokSimulationMgr::SetMegaNogginMode, kText_MegaNoggin,
                   "VokSimulationMgr::HandleMegaNogginMode");
}

// No master check and no relay: the flag flips on this system alone.
void VokSimulationMgr::HandleHeliumMode(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleHeliumMode";
    if (!msg || !Requested(msg, kWho)) return;
    mHeliumMode = !mHeliumMode;
    Announce(kText_Helium, mHeliumMode, false);
}

void VokSimulationMgr::HandleSlowMotionMode(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleSlowMotionMode";
    // Refused in multiplayer before the payload is looked at, so the time scale of a shared game
    // is left alone.
    if (!msg || IsMultiplayer()) return;
    if (!Requested(msg, kWho)) return;
    mSlowMotionMode = !mSlowMotionMode;
    // The scale follows the flag just flipped: the first request sets 0.3, the second 1.0.
    if (KQClockMgr* clock = KQClockMgr::Get()) clock->SetTimeScale(mSlowMotionMode ? kSlowMotionScale : 1.0f);
    Announce(kText_SlowMotion, mSlowMotionMode, false);
}

// Sets states outright instead of flipping them, so a repeated message changes nothing. This gives
// a client the host's starting point, from which later toggles stay in step. With only paper mode
// on, the payloads are false, true, false.
void VokSimulationMgr::HandleUpdateClientCheats(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleUpdateClientCheats";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQBool, kClassID_KQBool, kClassID_KQBool}, kWho)) return;
    SetChickenMode(msg->GetPayloadBool(0));
    SetPaperMode(msg->GetPayloadBool(1));
    SetMegaNogginMode(msg->GetPayloadBool(2));
}

void VokSimulationMgr::HandleTorchActorHead(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleTorchActorHead";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQBool}, kWho)) return;
    KQChannelLine(0, "Burn Baby Burn");
    VokSimController* soldier = sim_lookup::GetSimHuman(msg->GetPayloadUInt(0));
    // The cast of a null soldier is null too, so the one check below covers both an unknown ID and
    // an object without this interface, and soldier can be used after it.
    auto* control = dynamic_cast<ISimHumanControl*>(soldier);
    if (!control) return;
    // False puts the fire out. True lights a head that is not burning, leaves a living soldier's
    // burning head alone, and puts out a dead soldier's.
    if (!msg->GetPayloadBool(1)) {
        control->SetHeadOnFire(false);
    } else if (!control->IsHeadOnFire()) {
        control->SetHeadOnFire(true);
    } else if (soldier->IsDead()) {
        control->SetHeadOnFire(false);
    }
}

void VokSimulationMgr::EndMissionAt(bool win) {
    if (IsMultiplayer()) return;
    KQChannelLine(0, win ? "Autowin - skipping to after action review..." : "autolose - skipping to after action review...");
    VokRulesMgr* rules = VokRulesMgr::Get();
    // Objectives are completed before the game is ended, so the ending finds them done. Without a
    // rules manager a win still ends the mission, and a loss leaves the objectives as they are.
    if (win && rules) rules->CompleteAllObjectives();
    VokEndGameForReview(win ? kEndGameWin : kEndGameLose, -1, KQString(), true);
}

void VokSimulationMgr::HandleAutoWin(KQGameMessage* msg) {
    // The message itself is the request; its payloads are not read.
    if (msg) EndMissionAt(true);
}

void VokSimulationMgr::HandleAutoLose(KQGameMessage* msg) {
    if (msg) EndMissionAt(false);
}
