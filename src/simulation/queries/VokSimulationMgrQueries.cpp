// The simulation manager's small queries (spotting distance, views, observing, the sphere
// cast, the support projectile, the cheats, the AI's text and the kind of an object by id)
// and the small handlers of physics activation, navigation-mesh sections, alertness and
// supply points.
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "data/equipment/ProjectileFile.h"
#include "data/mission/MissionFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "state/IVokNetworkMgr.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysWorld.h"
#include "sim/VokObjectMgr.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/explosions/ISimObjectCreation.h"
#include "simulation/forces/ISimForceAI.h"
#include "simulation/forces/ISimInventoryMaker.h"
#include "simulation/queries/ISimSupplyPoints.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/shots/SimCombatChecks.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/physics/ISimBodyOwner.h"
#include "world/scene/SimScene.h"

using namespace sim_combat;

namespace {

// Same value that FindInRange answers when nothing is in reach. The handlers test for it apart
// from the count, so index 255 is refused even on a map with more than 255 points.
constexpr std::uint8_t kNoSupplyPoint = 255;
// The lobby configuration in which CanObserveAnyone turns away players who did not start as
// observers.
constexpr std::int32_t kLobbyTeam = 4;
// What DropSupportProjectile answers when it gives up before anything is created.
constexpr std::uint32_t kNoProjectile = 0xFFFF;
// A message with 128 pairs, that is 256 payloads, is still handled; one with 129 is dropped whole.
constexpr std::uint32_t kMaxAlertPairs = 128;
// The navigation mesh's sections are numbered 1 to 10.
constexpr std::uint8_t kFirstNavSection = 1;
// Both ends are valid, so 0 and 11 are the nearest numbers refused.
constexpr std::uint8_t kLastNavSection = 10;

// Shared by the two section handlers so that they accept the same range. who is the calling
// handler's name for the log line; false tells the caller to drop the message.
bool ValidNavSection(std::uint8_t section, const char* who) {
    if (section >= kFirstNavSection && section <= kLastNavSection) return true;
    KQChannelLine(0, who, " - section ", static_cast<unsigned>(section), " out of range, ignored");
    return false;
}

}  // namespace

// The scale is applied after the range check, so the answer can exceed the checked limit: a base
// of 100 gives 130 with mSpottingScale on, and a base of 190 gives 247. TestLineOfFire uses the
// result as the farthest distance at which it still names a target.
float VokSimulationMgr::GetSpottingDistance() const {
    // Both limits are exclusive and hold for the unscaled distance only.
    KQASSERT_TEXT(mSpottingDistance > 20.0f && mSpottingDistance < 200.0f,
                  "mSpottingDistance > 20.0f && mSpottingDistance < 200.0f");
    return mSpottingScale ? mSpottingDistance * 1.3f : mSpottingDistance;
}

// Answers the origin when the view has no camera, or when a camera outside modes 0 and 1 has no
// target. A caller cannot tell that from a real position at the origin.
KQVector3 VokSimulationMgr::GetViewPosition(std::uint32_t view) const {
    KQVector3 position(0.0f, 0.0f, 0.0f);
    KQASSERT_TEXT(view < kMaxSplitScreenViews, "playerNdx < kMaxSplitScreenViews");
    const SimCamera* camera = GetSimCamera(view);
    KQASSERT_TEXT(camera, "mSimCamera[playerNdx]");
    if (!camera) return position;
    // In these two modes the camera's own place is the answer. In the others it is the place the
    // target looks from, which need not be where the camera stands.
    if (camera->GetCameraMode() == 0 || camera->GetCameraMode() == 1) return camera->GetPosition();
    if (const IVokSimController* target = camera->GetTarget()) position = target->GetViewPosition();
    return position;
}

// Two sources decide this: the camera while the view is observing, and the soldier the camera is
// led by otherwise. Without a camera, a leader or a soldier behind the leader's id the answer is
// false.
bool VokSimulationMgr::IsViewFirstPerson(std::uint32_t view) const {
    const SimCamera* camera = GetSimCamera(view);
    KQASSERT_TEXT(view < kMaxSplitScreenViews && camera, "playerNdx < kMaxSplitScreenViews && mSimCamera[playerNdx]");
    if (!camera) return false;
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (state && state->InObserverMode(view)) return camera->IsFirstPerson();
    // A player's own view is first person while his soldier looks out of his own eyes.
    const ISimCameraLeader* leader = camera->GetLeader();
    // The leader is known here only by id, so the soldier is looked up anew on each call and may
    // be null.
    const VokSimController* followed = leader ? sim_lookup::GetSimHuman(leader->GetCameraLeaderID()) : nullptr;
    const ISimHuman* soldier = followed ? followed->GetSimHumanInterfaceConst() : nullptr;
    return soldier && soldier->IsFirstPersonView();
}

// An unknown player may observe nobody. For a known one, having started as an observer is tested
// first and wins over the lobby configuration.
bool VokSimulationMgr::CanObserveAnyone(std::uint8_t player) const {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    const VokPlayerInfo* info = network ? network->GetPlayerInfo(KQPlayerID(player)) : nullptr;
    if (!info) {
        // The id is logged as its low six bits, a colon and its top two bits: 197 appears as 5:3,
        // since 197 = 3 * 64 + 5.
        KQChannelLine(0, "VokSimulationMgr::CanObserveAnyone: Player ID ", player & 0x3F, ":", player >> 6,
                      " is not in my list of players.");
        return false;
    }
    if (info->StartedAsObserver()) return true;
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokGameInfo* game = state ? state->GetGameDescription() : nullptr;
    // Without a state manager or a game description there is nothing to forbid observing, so the
    // answer is true.
    return !(game && game->GetLobbyConfig() == kLobbyTeam);
}

// Sweeps a sphere from start to end. hitPosition is written only on a hit; hitController may be
// null when the caller does not need the object.
bool VokSimulationMgr::SphereCast(const KQVector3& start, const KQVector3& end, KQVector3& hitPosition, float radius,
                                  const VokSimController* ignore, VokSimController** hitController,
                                  std::uint32_t shapeKeyMask, std::uint32_t excludeMask) const {
    // Cleared before the first early return, so that a miss never leaves the caller with an object
    // from an earlier cast.
    if (hitController) *hitController = nullptr;
    const SimScene* scene = SimScene::Get();
    const plat::phys::World* world = scene && scene->GetPhysics() ? scene->GetHavokWorld() : nullptr;
    KQASSERT_TEXT(world, "SimScene::Get()->GetHavokWorld()");
    if (!world) return false;
    const float from[3] = {start.x, start.y, start.z};
    const float to[3] = {end.x, end.y, end.z};
    const ISimBodyOwner* ignored = ignore;
    plat::phys::SweepHit hit;
    if (!world->SweepSphere(from, to, radius, shapeKeyMask, 0, ignored, hit, excludeMask)) return false;
    // A body may have no owner. The cast still counts as a hit then, so true with a null
    // hitController means that something without a controller was struck.
    if (hitController && hit.body) {
        auto* owner = static_cast<ISimBodyOwner*>(hit.body->GetOwner());
        *hitController = owner ? owner->GetVokSimController() : nullptr;
    }
    // This is a point on the line from start to end, not one on the struck surface. With start at
    // x = 0, end at x = 10 and a fraction of 0.25 it lies at x = 2.5.
    hitPosition = start + (end - start) * hit.fraction;
    return true;
}

// Places the mission's projectile above the target and sends it straight down. The height is half
// the initial velocity, so at constant speed the fall takes half a time unit whatever the
// projectile: with v = 40 it starts 20 above the target, moves at 40 downwards, and 120 is passed
// as the 3 * v argument.
std::uint32_t VokSimulationMgr::DropSupportProjectile(std::uint32_t owner, const KQVector3& target) {
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    // A mission that names no such projectile has no support to drop; this is a normal case and is
    // not logged.
    if (!mission || mission->GetLoneWolfProjectile().IsEmpty()) return kNoProjectile;
    const std::uint16_t index = data->GetProjectileIndex(mission->GetLoneWolfProjectile());
    const ProjectileFile* file = data->GetProjectile(index);
    // The index is not tested itself; an index without a file behind it ends here.
    if (!file) return kNoProjectile;
    const float v = file->GetInitialVelocity();
    ISimObjectCreation* creation = Creation();
    if (!creation) return kNoProjectile;
    return creation->CreateProjectile(index, target + KQVector3(0.0f, 0.0f, 0.5f * v), KQVector3(0.0f, 0.0f, -v), owner,
                                      3.0f * v, 0);
}

VokSimController* VokSimulationMgr::GetPlayerHuman(std::uint32_t view) const {
    return sim_lookup::GetLocalPlayerSimHuman(view);
}

VokSimController* VokSimulationMgr::GetObservedHumanObject(std::uint32_t view) const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // The view is checked before it is used to ask the state manager, so an out-of-range view
    // answers null.
    return state && view < kMaxSplitScreenViews ? FindController(state->GetFollowedHumanID(view)) : nullptr;
}

IVokSimController* VokSimulationMgr::GetObservedHuman(std::uint32_t view) const { return GetObservedHumanObject(view); }

// --- Objects by id: an id without an object answers the empty text or false.

KQString VokSimulationMgr::GetAIBehaviorString(std::uint32_t id) const {
    const VokSimController* object = FindController(id);
    if (!object) {
        KQChannelLine(0, "Invalid objId in GetAIBehaviorString!");
        return KQString();
    }
    KQString text = object->GetActorName();
    text += ": ";
    // Only soldiers get the AI's part, appended to the text by the AI itself. Any other object
    // answers just its name and the colon.
    if (object->IsSimHuman())
        if (const ISimForceAI* ai = ISimForceAI::Get()) ai->DescribeHumanAIBehavior(id, text);
    return text;
}

// Answers the first match in the order of mSoldiers. Without an AI no soldier can be under script
// control, so the first entry is taken.
VokSimController* VokSimulationMgr::FindFirstUnscriptedHuman() const {
    const ISimForceAI* ai = ISimForceAI::Get();
    for (VokSimController* soldier : mSoldiers)
        if (!ai || !ai->IsHumanAIScriptControlled(soldier->GetGameObjectID())) return soldier;
    return nullptr;
}

// The simulation builds no inventory itself but asks whoever fills the maker slot; with the slot
// empty the answer is null.
Inventory* VokSimulationMgr::CreateInventory() const {
    const ISimInventoryMaker* maker = ISimInventoryMaker::Get();
    return maker ? maker->CreateInventory() : nullptr;
}

// As in the three queries after it, false covers both an object controlled otherwise and an id
// without an object. Callers that must tell these apart have to look the id up themselves.
bool VokSimulationMgr::IsControllerAIControlled(std::uint32_t id) const {
    const VokSimController* object = FindController(id);
    return object && object->IsAIControlled();
}

bool VokSimulationMgr::IsControllerPlayerControlled(std::uint32_t id) const {
    const VokSimController* object = FindController(id);
    return object && object->IsPlayerControlled();
}

bool VokSimulationMgr::IsControllerLocalPlayerControlled(std::uint32_t id) const {
    const VokSimController* object = FindController(id);
    return object && object->IsLocalPlayerControlled();
}

bool VokSimulationMgr::IsControllerPlayerAlly(std::uint32_t id) const {
    const VokSimController* object = FindController(id);
    return object && object->IsPlayerAlly();
}

// Locking puts every existing camera into view mode 0 at once. Unlocking only clears the flag: the
// modes the cameras had before are not kept and do not come back.
void VokSimulationMgr::SetViewModeLock(bool on) {
    mViewModeLock = on;
    if (!on) return;
    for (SimCamera* camera : mSimCamera)
        if (camera) camera->SetViewMode(0);
}

// --- Small handlers

void VokSimulationMgr::HandleActivatePhysics(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleActivatePhysics";
    // The payload list is checked before payload 0 is read as an unsigned integer.
    if (!KQHasPayloads(msg, {kClassID_KQUInt}, kWho)) return;
    const std::uint32_t id = msg->GetPayloadUInt(0);
    VokSimController* object = FindController(id);
    if (!object) {
        KQChannelLine(0, "VokSimulationMgr::HandleActivatePhysics(): controller ", id, " does not exist");
        return;
    }
    // What activation means depends on the kind of object: a destructible releases its pieces, a
    // soldier becomes a ragdoll, and anything else is only logged.
    if (object->IsSimDestructible()) {
        object->ActivatePieces();
        return;
    }
    if (!object->IsSimHuman()) {
        KQChannelLine(0, "VokSimulationMgr::HandleActivatePhysics(): controller ", id, " (",
                      object->GetActorName().CStr(), ") is of a type that does not support activating physics");
        return;
    }
    object->ActivateRagdoll();
}

void VokSimulationMgr::HandleActivateNavMeshSection(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleActivateNavMeshSection";
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    // The number is checked before the mesh is looked up, so a bad section is logged even when
    // there is no mesh. A missing scene or mesh is passed over in silence.
    if (!ValidNavSection(msg->GetPayloadUChar(0), kWho)) return;
    const SimScene* scene = SimScene::Get();
    if (NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr) mesh->ActivateSection(msg->GetPayloadUChar(0));
}

void VokSimulationMgr::HandleDeactivateNavMeshSection(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleDeactivateNavMeshSection";
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    // The same two checks as for activation, so a section that can be switched on can also be
    // switched off.
    if (!ValidNavSection(msg->GetPayloadUChar(0), kWho)) return;
    const SimScene* scene = SimScene::Get();
    if (NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr) mesh->DeactivateSection(msg->GetPayloadUChar(0));
}

void VokSimulationMgr::HandleUpdateAlertness(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleUpdateAlertness";
    // The payloads are a flat list of id, level, id, level. The division drops an odd one at the
    // end: five payloads make two pairs and the fifth is not read.
    const std::uint32_t pairs = msg->GetPayloadCount() / 2;
    if (pairs > kMaxAlertPairs) {
        KQChannelLine(0, kWho, " - ", pairs, " pairs, ignored");
        return;
    }
    for (std::uint32_t i = 0; i < pairs; ++i) {
        // Pair i lies at 2 * i and 2 * i + 1, so the second pair, i = 1, is read from payloads 2
        // and 3.
        const KQObject* id = msg->GetPayloadChecked(2 * i, kClassID_KQUInt);
        const KQObject* level = msg->GetPayloadChecked(2 * i + 1, kClassID_KQInt);
        // A payload of the wrong type ends the whole message, but the pairs before it have already
        // been applied. An unknown id, below, costs only its own pair.
        if (!id || !level) {
            KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQInt}, kWho);
            return;
        }
        VokSimController* soldier = FindController(id->GetUInt());
        // Only soldiers have an alert level.
        if (!soldier || !soldier->IsSimHuman()) continue;
        soldier->SetAlertLevel(level->GetInt());
    }
}

void VokSimulationMgr::HandleRequestSupplyPointUsage(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleRequestSupplyPointUsage";
    // Only the server decides on requests. It marks nothing as used here: it checks the request
    // and tells every system to start, and the marking follows in HandleSupplyPointUsed.
    if (!IsServer()) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUChar}, kWho)) return;
    const std::uint32_t id = msg->GetPayloadUInt(0);
    const std::uint8_t index = msg->GetPayloadUChar(1);
    VokSimController* soldier = FindController(id);
    if (!soldier || !soldier->IsSimHuman()) {
        KQChannelLine(0, "VokSimulationMgr::HandleRequestSupplyPointUsage(): human ", id, " does not exist");
        return;
    }
    // The right to send is judged against the soldier's owner, so the soldier has to be found
    // first.
    if (!KQMaySend(msg, OwnerOfObject(*soldier), kWho)) return;
    if (!AreObjectUpdatesActive()) {
        KQChannelLine(0, "VokSimulationMgr::HandleRequestSupplyPointUsage(): sim not yet active");
        return;
    }
    if (soldier->IsDead()) {
        KQChannelLine(0, "VokSimulationMgr::HandleRequestSupplyPointUsage(): could not use supply point, human ",
                      soldier->GetActorName().CStr(), " is out-of-action.");
        return;
    }
    const ISimSupplyPoints* points = ISimSupplyPoints::Get();
    // The slot is tested before the count is asked for; the order of the conditions matters.
    if (index == kNoSupplyPoint || !points || index >= points->GetCount()) {
        KQChannelLine(0, "VokSimulationMgr::HandleRequestSupplyPointUsage(): could not use supply point, point index ",
                      static_cast<unsigned>(index), " is bad.");
        return;
    }
    KQSendMessage(kMsgID_StartUsingSupplyPoint, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned int>(id));
        out->AddPayload(static_cast<unsigned char>(index));
    });
}

void VokSimulationMgr::HandleSupplyPointUsed(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleSupplyPointUsed";
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    const std::uint8_t index = msg->GetPayloadUChar(0);
    ISimSupplyPoints* points = ISimSupplyPoints::Get();
    // The no-point value and an empty slot are ignored quietly, while any other index past the end
    // is logged.
    if (index == kNoSupplyPoint || !points) return;
    // Keeps the rule of MarkUsed that the index lies below GetCount.
    if (index >= points->GetCount()) {
        KQChannelLine(0, kWho, " - supply point ", static_cast<unsigned>(index), " out of range, ignored");
        return;
    }
    points->MarkUsed(index);
}

void VokSimulationMgr::HandleCreateSupplyPoint(KQGameMessage* msg) {
    // The message is handed on unread; taking its payloads apart is left to whoever fills the
    // slot.
    if (ISimSupplyPoints* points = ISimSupplyPoints::Get()) points->Create(*msg);
}

void VokSimulationMgr::HandleSetSupplyPointHideShow(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleSetSupplyPointHideShow";
    // The index is a 16-bit number here, unlike the 8-bit one in the usage messages. 255 therefore
    // has no special meaning and is an ordinary index if there are enough points.
    if (!KQHasPayloads(msg, {kClassID_KQUShort, kClassID_KQBool}, kWho)) return;
    const std::uint16_t index = msg->GetPayloadUShort(0);
    ISimSupplyPoints* points = ISimSupplyPoints::Get();
    if (!points) return;
    if (index >= points->GetCount()) {
        KQChannelLine(0, kWho, " - supply point ", index, " out of range, ignored");
        return;
    }
    points->SetShown(index, msg->GetPayloadBool(1));
}

VokSimController* VokSimulationMgr::FindFriendlyInLine(const VokSimController& shooter, const KQVector3& point,
                                                       float radius) const {
    // Each teammate is projected on the line from the shooter's eye to the point. With the eye at
    // the origin, the point at (10, 0, 0) and a radius of 1, a friend at (4, 0.5, 0) has along =
    // 40 and length2 = 100; his distance squared from the line is 0.25, below 1, so he is
    // returned.
    const KQVector3 from = shooter.GetViewPosition();
    const KQVector3 line = point - from;
    const float length2 = line.LengthSquared();
    // Guards the division by length2 below. Written as a negated comparison it also turns away a
    // NaN, which would pass a plain "less than" test.
    if (!(length2 >= 1e-6f)) return nullptr;
    for (VokSimController* other : mSoldiers) {
        if (!other || other == &shooter || other->GetTeam() != shooter.GetTeam() || other->IsOutOfAction() ||
            other->IsDisabled())
            continue;
        // A teammate counts as the single point of his world position, so its height difference to
        // the eye line is part of the distance compared with the radius.
        const KQVector3 v = other->GetWorldPosition() - from;
        const float along = v.Dot(line);
        // Leaves out those behind the eye and those level with or beyond the point. Both values
        // carry the line's length as a factor, so no square root is needed.
        if (along <= 0.0f || along >= length2) continue;
        const KQVector3 off = v - line * (along / length2);
        // The first match in list order is returned, which need not be the one nearest the
        // shooter.
        if (off.LengthSquared() < radius * radius) return other;
    }
    return nullptr;
}
