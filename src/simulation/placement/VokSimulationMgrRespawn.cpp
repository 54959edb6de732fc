// The respawn of soldiers and vehicles: requested on the master, applied on every system (a
// soldier hidden while down shown again where he comes back); the protection and countdown
// timers, the respawn-zone view and the removal of demolition and laze points by index.
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/KQPlayerID.h"
#include "sim/IVokScriptMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/ISimHumanRespawn.h"
#include "sim/objects/ISimVehicleRespawn.h"
#include "sim/payloads/SimHumanInitData.h"
#include "sim/payloads/TeamMemberInfo.h"
#include "sim/respawn/IEnemyRespawnHost.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/forces/ISimForceAI.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"

namespace {

constexpr KQMessageRoute kToAllNow = KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true);

VokSimController* ControllerOf(std::uint32_t id) { return sim_lookup::GetVokSimController(id); }

// The soldier of that id with its respawn state; null (with a line) when there is none.
VokSimController* SoldierOf(std::uint32_t id, const char* who) {
    // All three tests are needed: the id may be unknown, may belong to something other than a
    // soldier, or the object may lack the respawn interface. Passing them is what allows
    // RespawnState to dereference its cast.
    VokSimController* soldier = ControllerOf(id);
    if (soldier && soldier->IsSimHuman() && dynamic_cast<ISimHumanRespawn*>(soldier)) return soldier;
    KQChannelLine(0, who, " - no soldier ", id, ", ignored");
    return nullptr;
}

// The cast is dereferenced unchecked, so call this only on a soldier that came from SoldierOf or
// has been tested for the interface, as RespawnFromDeath does.
ISimHumanRespawn& RespawnState(VokSimController* soldier) { return *dynamic_cast<ISimHumanRespawn*>(soldier); }

// A message that arrived from another console must come from the system that owns the soldier.
bool FromOwner(const KQGameMessage* msg, const VokSimController* soldier, const char* who) {
    // The owner is turned into a player id with index 0, because the right belongs to the owning
    // system and not to one of its players. soldier must not be null; callers test it first.
    return KQMaySend(msg, KQSenderRight::OwnerOf(KQPlayerID::Make(soldier->GetOwner(), 0).GetByte()), who);
}

bool OnMaster(const char* who) {
    // Without a system directory the answer is also false, so master-only handlers do nothing
    // until one exists.
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    if (systems && systems->IsMaster(kSystemChannel_Sim)) return true;
    KQChannelLine(0, who, " - handled on the master of the simulation only, ignored");
    return false;
}

const VokGameInfo* GameInfo() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Null when there is no state manager or no game description; the callers then use 0 for the
    // timer they wanted.
    return state ? state->GetGameDescription() : nullptr;
}

// Payload 0 (an unsigned id) and a nested message of the expected id at payload 1.
KQGameMessage* NestedInit(KQGameMessage* msg, std::uint16_t initID, std::uint32_t& id, const char* who) {
    // Both payloads are fetched with a type check, and id is written only once everything has
    // passed, so a caller must not use it after a null result. The nested message still belongs to
    // the outer one and the handlers do not release it.
    const KQObject* idLoad = msg->GetPayloadChecked(0, kClassID_KQUInt);
    auto* init = dynamic_cast<KQGameMessage*>(const_cast<KQObject*>(msg->GetPayloadChecked(1, kClassID_KQGameMessage)));
    if (!idLoad || !init || init->GetMessageID() != initID) {
        // The result is dropped because the failure is already known here. The line after it
        // covers the case where both payloads have the right type but the nested message has
        // another id.
        KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQGameMessage}, who);
        if (idLoad && init) KQChannelLine(0, who, " - the nested message is not ", initID, ", ignored");
        return nullptr;
    }
    id = idLoad->GetUInt();
    return init;
}

}  // namespace

// Brings a soldier back in the unit he belonged to: his place in the company is copied into a
// record, a respawn point is found, and RespawnHuman does the sending. HandleRespawnRequest calls
// it once the rules and the timer allow.
bool VokSimulationMgr::RespawnFromDeath(VokSimController* soldier) {
    if (!soldier || !dynamic_cast<ISimHumanRespawn*>(soldier)) return false;
    ISimHumanRespawn& state = RespawnState(soldier);
    const ISimHumanRespawn::Unit unit = state.GetUnit();
    RespawnRecord record;
    record.mHuman = soldier;
    record.mCompany = unit.mCompany;
    record.mPlatoon = unit.mPlatoon;
    record.mFireTeam = unit.mFireTeam;
    record.mMember = unit.mMember;
    record.mPlatoonLeader = state.IsPlatoonLeader();
    // Marks the soldier as respawning before anything is sent; HandleRespawnHuman takes the mark
    // off when the new life has been set up.
    state.SetRespawning(true);
    FindRespawnPoint(state.GetRespawnZoneID(), unit.mCompany, record.mPosition, record.mFacing);
    // The zone picked by the player counts for one respawn. It must be cleared after
    // FindRespawnPoint has read it, or the choice would be lost before use.
    state.SetRespawnZoneID(ISimHumanRespawn::kNoRespawnZone);
    return RespawnHuman(record);
}

// Takes unit, position and facing from the caller, so no respawn point is searched for here. An id
// that matches no object leaves mHuman null, which RespawnHuman refuses.
bool VokSimulationMgr::RespawnEnemySoldier(const EnemyRespawnSoldier& soldier) {
    VokSimulationMgr* sim = Get();
    // Negative ids must be turned away before the cast to unsigned, which would make 4294967295
    // out of -1.
    if (!sim || soldier.mObjectID < 0) return false;
    RespawnRecord record;
    record.mHuman = ControllerOf(static_cast<std::uint32_t>(soldier.mObjectID));
    record.mCompany = static_cast<std::uint32_t>(soldier.mCompany);
    record.mPlatoon = static_cast<std::uint32_t>(soldier.mPlatoon);
    record.mFireTeam = static_cast<std::uint32_t>(soldier.mTeam);
    record.mMember = static_cast<std::uint32_t>(soldier.mMember);
    record.mAllegiance = soldier.mAllegiance;
    record.mPosition = soldier.mPosition;
    record.mFacing = soldier.mFacing;
    record.mPlatoonLeader = false;
    return sim->RespawnHuman(record);
}

// Runs the whole respawn from the sending side: the soldier's placed charges are deleted, an init
// message is wrapped in a respawn message to all systems, he is enabled if he was hidden, put back
// in his fire team, and his AI is reset. The new position reaches him through HandleRespawnHuman,
// not through a direct call.
bool VokSimulationMgr::RespawnHuman(const RespawnRecord& record) {
    // dynamic_cast of a null pointer gives null, so an empty record is caught by the test below
    // without a separate check.
    auto* state = dynamic_cast<ISimHumanRespawn*>(record.mHuman);
    if (!record.mHuman || !state) {
        KQChannelLine(0, "VokSimulationMgr::RespawnHuman - No SimHuman passed in");
        return false;
    }
    const std::uint32_t id = record.mHuman->GetGameObjectID();
    // The soldier's placed charges do not outlive the life that placed them.
    for (VokSimController* c = mHead.GetNext(); c && c != &mTail; c = c->GetNext()) {
        // Three conditions keep other objects out: it must be an explosive, be a placed one, and
        // name this soldier as its placer. Charges placed by others stay.
        if (!c->IsSimExplosive() || !c->IsPlacedExplosive() || c->GetPlacerID() != id) continue;
        const std::uint32_t explosive = c->GetGameObjectID();
        KQSendMessage(kMsgID_DeleteGameObject, kToAllNow,
                      [explosive](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(explosive)); });
    }
    KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimHuman);
    if (!init) return false;
    SimHumanInitData* data = SimHumanInitData::Create();
    data->SetStartPosition(record.mPosition);
    data->SetCompanyID(static_cast<std::int32_t>(record.mCompany));
    data->SetPlatoonID(static_cast<std::int32_t>(record.mPlatoon));
    data->SetFireTeamID(static_cast<std::int32_t>(record.mFireTeam));
    data->SetMemberIndex(static_cast<std::int32_t>(record.mMember));
    data->SetStartFacing(record.mFacing);
    // No control flags: the soldier keeps whose he is (a player's, his squad's, the enemy's)
    // through his respawn; marked, they would make every soldier brought back an AI of no side.
    data->SetAllegiance(static_cast<std::uint16_t>(record.mAllegiance));
    // The new life carries a count one higher than the last. The cast keeps the low eight bits, so
    // 255 is followed by 0.
    data->SetRespawnCount(static_cast<std::uint8_t>(state->GetRespawnCount() + 1));
    init->AddPayload(static_cast<KQObject*>(data));
    // The message now carries the data, so the reference taken by Create is given up here; nothing
    // below may use data any more.
    data->Release();
    // The outer message carries the soldier's id first and the init message second, the layout
    // that NestedInit checks on arrival.
    KQSendMessage(kMsgID_RespawnHuman, kToAllNow, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<KQObject*>(init));
    });
    // Released only after the send, because the lambda above adds init to the outgoing message
    // while KQSendMessage runs.
    init->Release();
    // A soldier hidden while down (a generated one starts so) is shown and enabled where he
    // comes back, as a script's show does: left disabled he would stand unseen and never act.
    if (record.mHuman->IsDisabled())
        KQSendMessage(kMsgID_EnableController, kToAllNow, [id](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(id));
            msg->AddPayload(0.0f);
        });
    const bool ai = record.mHuman->IsAIControlled();
    const ISimHuman* human = record.mHuman->GetSimHumanInterfaceConst();
    // An AI soldier is entered in his team with the undefined player id, as is one without the
    // human interface.
    const std::uint8_t player = ai || !human ? kPlayerID_Undefined : human->GetPlayerID();
    TeamMemberInfo* info = TeamMemberInfo::Create();
    info->SetGameObjectID(id);
    info->SetCompany(record.mCompany);
    info->SetPlatoon(record.mPlatoon);
    info->SetFireTeam(record.mFireTeam);
    info->SetMemberIndex(record.mMember);
    info->SetPlayer(player);
    info->SetRespawned(true);
    info->SetPlayerControlled(!ai);
    // Leadership is given back only to a soldier under player control; an AI that held the mark
    // returns as an ordinary member.
    info->SetPlatoonLeader(record.mPlatoonLeader && !ai);
    SendAddHumanToFireTeam(info);
    ISimForceAI* forceAI = ISimForceAI::Get();
    // Without a force AI this step is skipped and the respawn counts as done. When the reset fails
    // the result is false, yet the messages above have already gone out, so false does not mean
    // that nothing happened.
    if (forceAI && !forceAI->ResetHumanAI(id)) {
        KQChannelLine(0, "VokSimulationMgr::RespawnHuman - No AI for SimHuman. Respawn incomplete.");
        return false;
    }
    return true;
}

// The vehicle counterpart of RespawnHuman. The facing is worked out from the two points: from (0,
// 0) a look-at of (0, -5) gives minus a quarter turn, and a look-at equal to the position gives 0.
// Ids that are not vehicles with the respawn facts are dropped without a log line.
void VokSimulationMgr::RespawnVehicle(std::uint32_t vehicleID, const KQVector3& position, const KQVector3& lookAt) {
    VokSimController* vehicle = ControllerOf(vehicleID);
    const auto* facts = dynamic_cast<const ISimVehicleRespawn*>(vehicle);
    if (!vehicle || !vehicle->IsSimVehicle() || !facts) return;
    // The signed angle from the x axis to the look-at point, so that a point below the
    // axis turns the vehicle the other way.
    const float facing = std::atan2(lookAt.y - position.y, lookAt.x - position.x);
    KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimVehicle);
    if (!init) return;
    // Payloads are addressed by index, so the order and the casts to int and unsigned are part of
    // the message's format; change them only together with the code that reads them.
    init->AddPayload(vehicle->GetActorName());
    init->AddPayload(facts->GetVehicleFileName());
    init->AddPayload(position);
    init->AddPayload(static_cast<int>(facts->GetAwarenessNumber()));
    init->AddPayload(static_cast<unsigned int>(facts->GetCompanyIndex()));
    init->AddPayload(static_cast<unsigned int>(facts->GetIndexInCompany()));
    init->AddPayload(facing);
    KQSendMessage(kMsgID_RespawnVehicle, kToAllNow, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(vehicleID));
        msg->AddPayload(static_cast<KQObject*>(init));
    });
    init->Release();
    ISimForceAI* ai = ISimForceAI::Get();
    // A failed AI restart is just logged. The respawn message has been sent by then and the
    // vehicle still comes back.
    if (ai && !ai->RestartVehicleAI(vehicleID))
        KQChannelLine(0, "VokSimulationMgr::RespawnVehicle - No AI for SimVehicle. Respawn incomplete.");
}

// --- Message processors

void VokSimulationMgr::HandleRespawnRequest(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleRespawnRequest";
    // The master test comes first, so other systems leave the message alone before reading any
    // payload.
    if (!msg || !OnMaster(kWho)) return;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const VokGameInfo* info = GameInfo();
    const KQClockMgr* clock = KQClockMgr::Get();
    const float now = clock ? clock->GetCurrentTime() : 0.0f;
    // Every payload is one soldier's id, so a single message can ask for several. A payload of the
    // wrong type ends the handling, while an unknown soldier, a sender who does not own him or a
    // refusal by the rules skips that soldier alone. Those handled earlier in the loop stay
    // respawned.
    for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
        const KQObject* load = msg->GetPayloadChecked(i, kClassID_KQUInt);
        if (!load) {
            KQHasPayloads(msg, {kClassID_KQUInt}, kWho);
            return;
        }
        VokSimController* soldier = SoldierOf(load->GetUInt(), kWho);
        if (!soldier || !FromOwner(msg, soldier, kWho)) continue;
        // Without a rules manager nobody is held back here; the ownership test above and the timer
        // below still apply.
        if (rules && !rules->CanRespawn(static_cast<std::int32_t>(load->GetUInt()))) continue;
        const float minimum = info ? info->GetMinRespawnTimer() : 0.0f;
        // Measures the time since the soldier's state last changed its stamp. With a minimum of 5
        // and a stamp of 100, a request at 103 is dropped and one at 105 passes. A request that
        // comes too early is not stored, so it has to be sent again.
        if (now - RespawnState(soldier).GetStateTimeStamp() >= minimum) RespawnFromDeath(soldier);
    }
}

// The receiving end of RespawnHuman, which sets the soldier up again from the nested init message.
// Inventory and slot are handled for every soldier; protection, controls and camera only where he
// is controlled by a local player.
void VokSimulationMgr::HandleRespawnHuman(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleRespawnHuman";
    if (!msg) return;
    std::uint32_t id = 0;
    KQGameMessage* init = NestedInit(msg, kMsgID_InitSimHuman, id, kWho);
    if (!init) return;
    VokSimController* soldier = SoldierOf(id, kWho);
    if (!soldier) return;
    ISimHumanRespawn& state = RespawnState(soldier);
    // Comes before the rest so that inventory, protection and the final mark are applied to the
    // newly initialised soldier and not overwritten by it.
    soldier->Initialize(init);
    KQSendMessage(kMsgID_ReplenishInventory, KQMessageRoute::SendScope0(kSystemChannel_Sim),
                  [id](KQGameMessage* out) { out->AddPayload(static_cast<unsigned int>(id)); });
    state.SelectInventorySlot(0);
    if (soldier->IsLocalPlayerControlled()) {
        const VokGameInfo* info = GameInfo();
        const float timer = info ? info->GetInvulnerabilityTimer() : 0.0f;
        // A timer of exactly 0 means no protection: the soldier's two flags are left as they are
        // and no timer is started.
        if (timer != 0.0f) {
            soldier->SetVulnerable(false);
            soldier->SetPotent(false);
            // The timer is stored in one byte, so it is held to 0 through 255 first; 300 becomes
            // 255. Converting a float outside the byte's range is undefined in C++.
            state.SetProtectionTimer(static_cast<std::uint8_t>(std::fmin(std::fmax(timer, 0.0f), 255.0f)));
        }
        const ISimHuman* human = soldier->GetSimHumanInterfaceConst();
        // The player's controller leaves the dead player's controls.
        const std::uint8_t port = human ? human->GetPlayerNdx() : kNoLocalPlayer;
        KQASSERT(kNoLocalPlayer != port && "kInvalidPlayerNdx != guy->GetPlayerNdx()");
        KQASSERT(port < kMaxSplitScreenViews && "port >= 0 && port < kMaxSplitScreenViews");
        // The range is tested again beside the asserts so that a port such as kNoLocalPlayer, used
        // when the human interface is missing, does not reach the input manager.
        if (IVokInputMgr* input = IVokInputMgr::Get(); input && port < kMaxSplitScreenViews)
            input->SetDeadPlayerControls(port, false);
        const std::uint8_t player = human ? human->GetPlayerID() : kPlayerID_Undefined;
        // The message stays on this system, since the camera to hand back is that of a local
        // player.
        KQSendMessage(kMsgID_CinemaCameraReturn, KQMessageRoute::SendLocal(), [player](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned char>(player));
            out->AddPayload(0.0f);
        });
    }
    // Ends the state that RespawnFromDeath began. It stands outside the local-player block because
    // the mark has to go for AI and remote soldiers too.
    state.SetRespawning(false);
}

// The receiving end of RespawnVehicle: the nested init message is replayed on the existing
// vehicle. An id that is unknown here or is no vehicle is ignored without a log line.
void VokSimulationMgr::HandleRespawnVehicle(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleRespawnVehicle";
    if (!msg) return;
    std::uint32_t id = 0;
    KQGameMessage* init = NestedInit(msg, kMsgID_InitSimVehicle, id, kWho);
    if (!init) return;
    VokSimController* vehicle = ControllerOf(id);
    if (vehicle && vehicle->IsSimVehicle()) vehicle->Initialize(init);
}

void VokSimulationMgr::HandleRespawnTimersUpdate(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleRespawnTimersUpdate";
    if (!msg) return;
    // The types are verified before any GetPayloadUInt or GetPayloadUChar call, as those getters
    // are used without a check of their own result.
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUChar, kClassID_KQUChar}, kWho)) return;
    VokSimController* soldier = SoldierOf(msg->GetPayloadUInt(0), kWho);
    if (soldier) RespawnState(soldier).SetRespawnCountdown(msg->GetPayloadUChar(1), msg->GetPayloadUChar(2));
}

// Applies a protection update to one soldier. The timer value is stored and both flags are derived
// from it, so timer and flags change together.
void VokSimulationMgr::HandleInvulnerabilityImpotencyTimerUpdate(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleInvulnerabilityImpotencyTimerUpdate";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUChar}, kWho)) return;
    VokSimController* soldier = SoldierOf(msg->GetPayloadUInt(0), kWho);
    if (!soldier) return;
    const std::uint8_t timer = msg->GetPayloadUChar(1);
    RespawnState(soldier).SetProtectionTimer(timer);
    // Any value above 0 keeps the soldier protected and harmless; 0 switches both flags back on.
    // An update of 0 is thus what ends the protection begun in HandleRespawnHuman.
    soldier->SetVulnerable(timer == 0);
    soldier->SetPotent(timer == 0);
    KQChannelLine(0, "invul and impotent update ", static_cast<int>(timer),
                  timer != 0 ? " invulAndImpantant" : " play ball");
}

void VokSimulationMgr::HandleRequestViewOfSpawnZone(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleRequestViewOfSpawnZone";
    // Choosing a zone changes the soldier's state on the master, where RespawnFromDeath later
    // reads it.
    if (!msg || !OnMaster(kWho)) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQBool}, kWho)) return;
    const bool next = msg->GetPayloadBool(1);
    KQChannelLine(0, "Player requested a view of the ", next ? "next" : "previous", " spawn zone.");
    VokSimController* soldier = SoldierOf(msg->GetPayloadUInt(0), kWho);
    // The ownership test keeps one system from changing the zone choice of another system's
    // soldier.
    if (!soldier || !FromOwner(msg, soldier, kWho)) return;
    ISimHumanRespawn& state = RespawnState(soldier);
    const IVokScriptMgr* scripts = IVokScriptMgr::Get();
    const std::int32_t zone =
        scripts ? scripts->GetNextRespawnZoneID(state.GetUnit().mCompany, state.GetRespawnZoneID(), next)
                : IVokScriptMgr::kInvalidScriptZone;
    // The order of the two tests matters: without a script manager zone is the invalid value, so
    // the first test ends the condition before scripts is dereferenced.
    if (zone == IVokScriptMgr::kInvalidScriptZone || !scripts->FindZone(zone)) {
        KQChannelLine(0, kWho, " - the company has no respawn zone to show");
        return;
    }
    // Stored for two uses: the next request steps on from this zone, and the soldier's next
    // respawn takes place in it.
    state.SetRespawnZoneID(zone);
    // A starting value for zones without a camera: GetRespawnCameraView raises this point and uses
    // it, or replaces it with the camera's own position.
    KQVector3 position = FindRandomNavMeshPoint();
    KQVector3 direction(0.0f, 0.0f, 1.0f);
    GetRespawnCameraView(zone, position, direction);
    const ISimHuman* human = soldier->GetSimHumanInterfaceConst();
    const std::uint8_t player = human ? human->GetPlayerID() : kPlayerID_Undefined;
    KQSendMessage(kMsgID_CinemaCameraSwitch, KQMessageRoute::MasterSend(0), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned char>(player));
        out->AddPayload(position);
        // The second vector is a point to look at, not a direction. A camera at (10, 20, 5) with a
        // facing of 0 sends (11, 20, 5).
        out->AddPayload(position + direction);
        out->AddPayload(0.0f);
        // Addresses the message to the system encoded in the player's id, so the camera switches
        // for the one who asked.
        out->SetDestinationSystem(KQPlayerID(player).mSystemID);
    });
}

namespace {

// Removes the point of payload 0's index; an index past the list is refused.
void DeletePointAt(KQGameMessage* msg, KQArray<KQVector3>& points, const char* who) {
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt}, who)) return;
    const std::uint32_t index = msg->GetPayloadUInt(0);
    // Valid indices end at size - 1, so with 3 points an index of 3 is refused; an empty list
    // refuses every index.
    if (index >= points.Size()) {
        KQChannelLine(0, who, " - no point ", index, " of ", points.Size(), ", ignored");
        return;
    }
    // Positions in the list can change with the removal, so an index looked up earlier must not be
    // reused afterwards.
    points.RemoveAt(index);
}

}  // namespace

// Applies the deletion that DeleteLazePointNear announces. The sender's list changes through this
// handler as well, not at the time of sending.
void VokSimulationMgr::HandleDeleteLazePoint(KQGameMessage* msg) {
    DeletePointAt(msg, mLazePoints, "VokSimulationMgr::HandleDeleteLazePoint");
}

// Shares the checks of DeletePointAt with the laze handler; the two differ in the list they change
// and the name they log.
void VokSimulationMgr::HandleDeleteDemoPoint(KQGameMessage* msg) {
    DeletePointAt(msg, mDemoPoints, "VokSimulationMgr::HandleDeleteDemoPoint");
}

void VokSimulationMgr::HandleActivateObserverMode(KQGameMessage* msg) { (void)msg; }
