// The simulation manager's explosions: the probes and effect message of a detonation, radial,
// directional and through-wall blasts (each object and room once per explosion serial), the
// alerts, the queue of general explosions, and the host's side of throwing, launching and
// placing items, taking over objects and kits; the small services for scripts and soldiers.
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQLine3.h"
#include "core/math/KQPlane.h"
#include "core/math/KQQuat.h"
#include "core/object/KQPrimitives.h"
#include "data/equipment/ExplosionData.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/ProjectileFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "scene/node/KQNode.h"
#include "sim/constants/SimConstants.h"
#include "sim/IVokScriptMgr.h"
#include "sim/effects/DisplaySceneExplosionEffectData.h"
#include "sim/objects/ISimGun.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/explosions/ISimObjectCreation.h"
#include "simulation/forces/ISimForceAI.h"
#include "simulation/shots/SimCombatChecks.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

using namespace sim_combat;

namespace {

// The id a message carries when there is no source or no direct hit. The handlers test for it
// before the lookup, so that a missing object raises an assertion and an intended "none" does not.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint32_t kGroundProbeMask = 0x25F81;
constexpr std::uint32_t kWaterProbeMask = 0x25F80;
constexpr std::uint32_t kBlastMask = 0x101;
constexpr std::int32_t kWaterSurface = 91;
constexpr std::int32_t kShallowWaterSurface = 90;
constexpr float kMaxEffectDepth = 2.0f;
constexpr float kHearingDistanceSquared = 10000.0f;  // 100 m
constexpr float kDemoPointDistanceSquared = 25.0f;   // 5 m
// Doubles as the limit on indices: the searches through the demolition points stop before 255, so
// a real index cannot be mistaken for "none".
constexpr std::uint8_t kNoDemoPoint = 255;
// The hand-held item type of a demolition charge.
constexpr std::int32_t kDemolitionChargeType = 1;
constexpr std::int32_t kLauncherMotionType = 4;
// How far a thrown or placed item may start from the source's muzzle, and the fastest throw
// a peer may ask for.
constexpr float kMaxItemReach = 3.0f;
constexpr float kMaxLaunchSpeed = 1000.0f;

const KQVector3 kDown(0.0f, 0.0f, -1.0f);
const KQVector3 kUp(0.0f, 0.0f, 1.0f);

// The fallback keeps the frame calculations working before the constants exist.
KQVector3 XAxis() { return SimConstants::Get() ? SimConstants::Get()->GetXAxis() : KQVector3(1.0f, 0.0f, 0.0f); }

// Without a scene this answers false, the same as a ray that meets nothing, so callers may read
// hit only after true.
bool Cast(const KQVector3& from, const KQVector3& direction, float length, const VokSimController* ignore,
          std::uint32_t mask, SimCastRayResult& hit) {
    const SimScene* scene = SimScene::Get();
    return scene && scene->CastRay(KQLine3(from, direction), hit, length, ignore, mask, true);
}

bool Finite(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether the object's bounds meet the blast sphere.
bool MeetsBlast(const VokSimController& object, const KQVector3& position, float radius) {
    const KQBoundingSphere blast(position, radius);
    // The node's own bounding sphere is preferred. Without a node the object counts as a sphere of
    // its collision radius: a blast radius of 5 and a collision radius of 0.5 reach centres up to
    // 5.5 m away, compared as squares to spare the root.
    if (const KQNode* node = object.GetNode()) return node->GetBoundingSphere().Intersects(blast);
    const float reach = radius + object.GetCollisionRadius();
    return (object.GetWorldPosition() - position).LengthSquared() <= reach * reach;
}

// The rotation of an explosion's frame (x forward) to the direction.
KQQuat ExplosionFrame(const KQVector3& direction) {
    // The turn is made in two steps, first level and then up or down, so that a zone's width stays
    // horizontal. One direct rotation from the x axis could roll the zone about its own direction.
    KQVector3 level(direction.x, direction.y, 0.0f);
    // A direction straight up or down has no level part to normalise, so it is used as it is: for
    // (0, 0, -1) the first rotation does the whole turn and the second has nothing left to do. A
    // zero direction ends up on the x axis.
    if (std::fabs(direction.x) < 1e-6f && std::fabs(direction.y) < 1e-6f) level = KQVector3(direction.x, 0.0f, direction.z);
    if (level.IsZero()) level = XAxis();
    level.Normalize();
    KQQuat horizontal, vertical;
    horizontal.FromTwoVectors(XAxis(), level);
    vertical.FromTwoVectors(level, direction);
    // The level rotation must act first, since the second one starts from the level direction.
    // Swapping the factors would turn the zone the wrong way.
    return vertical * horizontal;
}

// The six corners of a zone laid along the frame at the position.
void ZoneCorners(const ExplosionZone& zone, const KQQuat& frame, const KQVector3& position, KQVector3 (&c)[6]) {
    const float nw = zone.mNearHalfWidth, nh = zone.mNearHalfHeight, fw = zone.mFarHalfWidth, fh = zone.mFarHalfHeight;
    const float l = zone.mLength;
    // Local x runs along the blast, y across it and z up. Corners 0 to 3 are the near rectangle;
    // of the far one just two opposite corners are kept, because a side plane needs two near
    // corners and one far corner.
    const KQVector3 local[6] = {{0.0f, -nw, -nh}, {0.0f, nw, -nh}, {0.0f, nw, nh}, {0.0f, -nw, nh}, {l, -fw, -fh}, {l, fw, fh}};
    for (int i = 0; i < 6; ++i) c[i] = frame.Rotate(local[i]) + position;
}

// The planes are the left, top, right and bottom sides, in that order. Their corners wind the same
// way, so the normals agree on which side is inside. ApplyBlastThroughWalls relies on this: it
// takes a point as inside when no plane distance is negative, and swapping two corners would turn
// one side around.
void SidePlanes(const KQVector3 (&c)[6], KQPlane (&planes)[4]) {
    KQPlaneFromPoints(planes[0], c[0], c[4], c[3]);
    KQPlaneFromPoints(planes[1], c[3], c[5], c[2]);
    KQPlaneFromPoints(planes[2], c[1], c[2], c[5]);
    KQPlaneFromPoints(planes[3], c[0], c[1], c[4]);
}

// The plane through corners 0-2-1, turned so that the point one metre ahead is in front.
KQPlane FrontPlane(const KQVector3 (&c)[6], const KQVector3& position, const KQVector3& direction) {
    KQPlane plane;
    KQPlaneFromPoints(plane, c[0], c[2], c[1]);
    // Negating the normal and D together keeps the plane where it is and exchanges its sides.
    if (plane.DistanceTo(position + direction) < 0.0f) plane = KQPlane(-plane.GetNormal(), -plane.GetD());
    return plane;
}

// A null room raises the assertion and is then skipped, which is why a blast that has no room by
// design must not come through here.
void SendRoomSerial(KQSimRoom* room, std::uint32_t serial) {
    KQASSERT_TEXT(room, "curRoom");
    if (room) room->SetExplosionSerial(static_cast<std::int32_t>(serial));
}

}  // namespace

// --- Probes and the effect message

void VokSimulationMgr::SendExplosionEffect(const KQVector3& point, const KQVector3& direction,
                                           const ExplosionData* record, std::uint16_t roomID, bool projectileWater) {
    SimCastRayResult ground;
    // Anything met within 1 m below counts as ground and gives the effect its surface. Otherwise
    // the detonation is in the air and the surface is sent as 0.
    const bool onGround = Cast(point, kDown, 1.0f, nullptr, kGroundProbeMask, ground);
    bool airborne = !onGround;
    const std::int32_t surface = onGround ? ground.mSurfaceProperty : 0;
    SimCastRayResult water;
    bool underwater = false;
    float depth = 0.0f;
    // The ray goes up: meeting a water surface overhead means that the point lies under it, and
    // the length of the ray is the depth. Shallow water counts just for projectiles. Being under
    // water overrides the airborne state found above.
    if (Cast(point, kUp, 10000.0f, nullptr, kWaterProbeMask, water) &&
        (water.mSurfaceProperty == kWaterSurface || (projectileWater && water.mSurfaceProperty == kShallowWaterSurface))) {
        underwater = true;
        airborne = false;
        depth = (water.mPoint - point).Length();
    }
    // At 2 m or deeper no effect message goes out, while at 1.5 m it does and carries 1.5 as the
    // water distance. The return ends the effect alone; the callers go on with their blast.
    if (underwater && depth >= kMaxEffectDepth) return;
    KQVector3 unit = direction.IsZero() ? kUp : direction.Normalized();
    KQSendMessage(kMsgID_DisplaySceneExplosionEffect, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
        DisplaySceneExplosionEffectData* data = DisplaySceneExplosionEffectData::Create();
        data->SetPosition(point);
        data->SetCollisionNormal(unit);
        data->SetVisualType(record ? record->GetVisualType() : 0);
        data->SetSurfaceProperty(static_cast<std::uint32_t>(surface));
        // An id of 256 or more is sent as room 0.
        data->SetRoomID(roomID < 256 ? roomID : 0);
        data->SetInAir(airborne ? 1 : 0);
        if (underwater) data->SetWaterDistance(depth);
        out->AddPayload(static_cast<KQObject*>(data));
        // Released after AddPayload, so that the data still exists when it is handed to the
        // message.
        data->Release();
    });
}

// --- 829: a projectile detonates (on the master, which sends it to its own console)

void VokSimulationMgr::HandleDetonateProjectile(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleDetonateProjectile";
    // Payloads: 0 the projectile, 1 the source, 2 the object hit directly; the last two may be
    // kNone.
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt}, kWho)) return;
    VokSimController* projectile = FindController(msg->GetPayloadUInt(0));
    if (!projectile) return;
    const bool isProjectile = projectile->IsSimProjectile();
    KQASSERT_TEXT(isProjectile, "(dynamic_cast< SimProjectile* > (obj))");
    const ExplosionData* record = isProjectile ? projectile->GetExplosionRecord() : nullptr;
    if (!isProjectile || !KQVERIFY_TEXT(record, "projectileFile")) return;
    KQChannelLine(0, "VokSimulationMgr: ", ObjectName{projectile}, " detonates by kMsgID_DetonateProjectile (829) at ",
                  projectile->GetPosition().x, " ", projectile->GetPosition().y, " ", projectile->GetPosition().z);
    const KQVector3 velocity = projectile->GetVelocity();
    const KQVector3 p = projectile->GetPosition();
    // The travel direction is needed later for the blast through walls. A projectile at rest, or
    // one with a velocity that is not finite, is treated as falling.
    const KQVector3 travel = velocity.IsZero() || !Finite(velocity) ? kDown : velocity.Normalized();
    SendExplosionEffect(p, projectile->GetCollisionNormal(), record, projectile->GetRoomID(), true);
    // The count serves as the serial of this explosion and must rise before a blast runs. The
    // blasts skip objects whose last serial equals it, so with the old number those hit by the
    // previous explosion would be passed over.
    ++mExplosionCount;
    const std::uint32_t sourceID = msg->GetPayloadUInt(1);
    const std::uint32_t hitID = msg->GetPayloadUInt(2);
    VokSimController* source = sourceID != kNone ? FindController(sourceID) : nullptr;
    VokSimController* directHit = hitID != kNone ? FindController(hitID) : nullptr;
    // An id that names no object raises the assertion but does not stop the detonation: it goes on
    // without a source or direct hit.
    if (sourceID != kNone) KQASSERT_TEXT(source, "sourceController");
    if (hitID != kNone) KQASSERT_TEXT(directHit, "directHitController");
    KQSimRoom* room = projectile->GetRoom();
    KQVector3 wallDirection = travel;
    // Outside a room there is no damage, but the effect has already been sent and the projectile
    // is still deleted below.
    if (!room) {
        KQChannelLine(0, kWho, " - projectile ", ObjectName{projectile}, " is in no room, no blast");
    } else if (record->IsDirectional()) {
        // A directional charge acts along the way the projectile points, which may differ from the
        // way it flies. A radial one keeps the travel direction for the wall test.
        wallDirection = projectile->GetWorldPose().mRotation.Rotate(XAxis());
        BuildDirectionalExplosionZones(projectile, source, directHit, room, p, wallDirection, record);
    } else {
        ApplyRadialExplosion(projectile, source, directHit, room, p, record);
    }
    // Comes after the main blast and uses the same serial, so soldiers already marked with it are
    // not hit a second time through the wall.
    if (room && record->GetDamageThroughWalls() > 0.0f)
        ApplyBlastThroughWalls(projectile, source, p, wallDirection, record->GetDamageThroughWalls());
    // Sent after the blasts, which still take the projectile as the object to leave out.
    KQSendMessage(kMsgID_DeleteGameObject, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned int>(projectile->GetGameObjectID()));
    });
    // The last argument tells the kinds apart: 0 for a projectile, 1 for a placed explosive.
    // Without a source nobody is alerted, since the alert compares teams with it.
    if (source) AlertHumansNearExplosion(source, p, 0);
}

// --- 864: a placed explosive detonates

void VokSimulationMgr::RecordExplosiveUse(const VokSimController& soldier) {
    IVokRulesMgr::Get()->CountItemUse(soldier.GetSimHumanInterfaceConst(), IVokRulesMgr::kItemUse_Item);
}

void VokSimulationMgr::NotifyFireTeamOfPlayer(const VokSimController& soldier, bool shooting) {
    ISimForceAI* ai = ISimForceAI::Get();
    // The fire teams think on the simulation's master only; a client's copy of the soldier
    // has no AI to tell.
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    if (!ai || !systems || !systems->IsMaster(kSystemChannel_Sim)) return;
    const std::uint32_t id = soldier.GetGameObjectID();
    // The flag picks which of the two events the AI hears about. An answer of false raises the
    // assertion and has no other effect here.
    const bool told = shooting ? ai->NotifyPlayerStartedShooting(id) : ai->NotifyPlayerThrewItem(id);
    KQVERIFY_TEXT(told, "humanAI");
}

void VokSimulationMgr::HandleDetonateExplosive(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleDetonateExplosive";
    // Payloads: 0 the explosive, 1 the source or kNone. There is no direct hit for a placed
    // explosive, so the blasts below get null for it.
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt}, kWho)) return;
    VokSimController* explosive = FindController(msg->GetPayloadUInt(0));
    if (!explosive) return;
    const bool isExplosive = explosive->IsSimExplosive();
    KQASSERT(isExplosive);
    const ExplosionData* record = isExplosive ? explosive->GetExplosionRecord() : nullptr;
    if (!isExplosive || !KQVERIFY_TEXT(record, "itemFile")) return;
    const KQVector3 p = explosive->GetPosition();
    const KQVector3 facing = explosive->GetWorldPose().mRotation.Rotate(XAxis());
    // The effect takes the explosive's own facing in place of a collision normal. The false keeps
    // a shallow water surface above it from counting as water.
    SendExplosionEffect(p, facing, record, explosive->GetRoomID(), false);
    ++mExplosionCount;
    const std::uint32_t sourceID = msg->GetPayloadUInt(1);
    VokSimController* source = sourceID != kNone ? FindController(sourceID) : nullptr;
    // The use is counted at detonation and not when the item is placed, and just for a soldier who
    // is still alive at that moment.
    if (source && source->IsSimHuman() && !source->IsDead()) RecordExplosiveUse(*source);
    KQSimRoom* room = explosive->GetRoom();
    // Out of play while its own blast runs, then back to what it was.
    const std::uint32_t previousState = explosive->GetStateValue();
    explosive->SetStateValue(VokSimController::kStateValue_OutOfPlay);
    if (!room) {
        KQChannelLine(0, kWho, " - explosive ", ObjectName{explosive}, " is in no room, no blast");
    } else if (record->IsDirectional()) {
        BuildDirectionalExplosionZones(explosive, source, nullptr, room, p, facing, record);
        // Unlike a projectile's blast, a placed explosive reaches through walls only when its
        // record is directional.
        if (record->GetDamageThroughWalls() > 0.0f)
            ApplyBlastThroughWalls(explosive, source, p, facing, record->GetDamageThroughWalls());
    } else {
        ApplyRadialExplosion(explosive, source, nullptr, room, p, record);
    }
    // The branches above all come through here, so the state is also restored when there was no
    // room and no blast.
    explosive->SetStateValue(previousState);
    KQSendMessage(kMsgID_DeleteGameObject, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned int>(explosive->GetGameObjectID()));
    });
    if (source) AlertHumansNearExplosion(source, p, 1);
}

// A blast without an object or source behind it: no effect message, no alert, and damage credited
// to nobody. The serial is used up even if the room turns out not to exist.
void VokSimulationMgr::DetonateExplosion(const ExplosionData* record, const KQVector3& position, std::uint16_t roomID) {
    if (!record) return;
    ++mExplosionCount;
    SimScene* scene = SimScene::Get();
    KQSimRoom* room = scene ? scene->GetRoomByID(static_cast<short>(roomID)) : nullptr;
    if (!room) {
        KQChannelLine(0, "VokSimulationMgr::DetonateExplosion - no room ", roomID, ", no blast");
        return;
    }
    if (record->IsDirectional()) {
        // With no object to take a facing from, a directional record is pointed straight down.
        BuildDirectionalExplosionZones(nullptr, nullptr, nullptr, room, position, kDown, record);
        if (record->GetDamageThroughWalls() > 0.0f)
            ApplyBlastThroughWalls(nullptr, nullptr, position, kDown, record->GetDamageThroughWalls());
    } else {
        ApplyRadialExplosion(nullptr, nullptr, nullptr, room, position, record);
    }
}

void VokSimulationMgr::ApplyExplosionAt(const ExplosionData* record, float x, float y, float z, std::uint16_t roomID) {
    DetonateExplosion(record, KQVector3(x, y, z), roomID);
}

// --- Blasts

void VokSimulationMgr::ApplyRadialExplosion(VokSimController* detonating, VokSimController* source,
                                            VokSimController* directHit, KQSimRoom* room, const KQVector3& position,
                                            const ExplosionData* record) {
    SendRoomSerial(room, mExplosionCount);
    if (!room || !record) return;
    const std::int32_t serial = static_cast<std::int32_t>(mExplosionCount);
    // Walks the list of this one room, so objects listed in other rooms are out of reach of a
    // radial blast.
    for (std::uint32_t i = 0; i < room->GetNumControllers(); ++i) {
        IVokSimController* listed = room->GetController(i);
        VokSimController* c = listed ? listed->GetVokSimController() : nullptr;
        // The serial test keeps an object from being damaged twice by one explosion. The
        // detonating object is left out, and may be null when there is none.
        if (!c || c == detonating || !c->CanBeDamaged() || c->GetLastExplosionSerial() == serial) continue;
        // The object hit directly takes damage even when its bounds fall outside the blast radius.
        if (!MeetsBlast(*c, position, record->GetBlastRadius()) && c != directHit) continue;
        c->ApplyExplosionToLocations(source, c == directHit, room, position, record, serial);
    }
}

void VokSimulationMgr::BuildDirectionalExplosionZones(VokSimController* detonating, VokSimController* source,
                                                      VokSimController* directHit, KQSimRoom* room,
                                                      const KQVector3& position, const KQVector3& direction,
                                                      const ExplosionData* record) {
    if (!record) return;
    // A zero direction cannot be normalised and would leave the zones without an axis, so it
    // becomes straight down.
    const KQVector3 unit = direction.IsZero() ? kDown : direction.Normalized();
    const KQQuat frame = ExplosionFrame(unit);
    KQVector3 front[6], back[6];
    ZoneCorners(record->GetFrontZone(), frame, position, front);
    ZoneCorners(record->GetBackZone(), frame, position, back);
    KQPlane frontPlanes[4], backPlanes[4];
    SidePlanes(front, frontPlanes);
    SidePlanes(back, backPlanes);
    // Lies at the near end of the front zone with its positive side ahead, so it separates what is
    // in front of the charge from what is behind it.
    const KQPlane dividing = FrontPlane(front, position, unit);
    // The directional blast proper; a blast of no room (a launcher's back blast) has no room to mark.
    if (room) SendRoomSerial(room, mExplosionCount);
    const std::int32_t serial = static_cast<std::int32_t>(mExplosionCount);
    // A coarse test with the larger of the two radii, so that it loses nothing the other zone
    // could reach. The zone planes travel on with each object for the finer decision.
    const float radius = std::max(record->GetBlastRadius(), record->GetBackBlastRadius());
    const auto blast = [&](VokSimController* c) {
        if (!c || c == detonating || !c->CanBeDamaged() || c->GetLastExplosionSerial() == serial) return;
        if (!MeetsBlast(*c, position, radius) && c != directHit) return;
        c->ApplyShapedExplosionToLocations(source, c == directHit, room, position, 0, dividing, frontPlanes, backPlanes,
                                           record, serial);
    };
    if (room) {
        for (std::uint32_t i = 0; i < room->GetNumControllers(); ++i) {
            IVokSimController* listed = room->GetController(i);
            blast(listed ? listed->GetVokSimController() : nullptr);
        }
    } else {
        // No room (the back blast of a launcher): every damageable object is a candidate.
        for (VokSimController* c = GetFirstController(); c && c != GetTail(); c = c->GetNext()) blast(c);
    }
}

// Works in three steps: find the wall ahead, find the next surface beyond its face, then treat
// that surface as a new small explosion whose strength comes from its material. Soldiers in its
// front zone with a clear line to the exit point are hit.
void VokSimulationMgr::ApplyBlastThroughWalls(VokSimController* detonating, VokSimController* source,
                                              const KQVector3& position, const KQVector3& direction, float multiplier) {
    if (direction.IsZero() || multiplier <= 0.0f) return;
    const KQVector3 unit = direction.Normalized();
    // The multiplier sets how thick a wall may be: 4 gives 2 m in total for the way to the wall
    // and through it. If the wall is met at 1.2 m, 0.8 m remain for the second ray.
    const float length = 0.5f * multiplier;
    SimCastRayResult wall;
    if (!Cast(position, unit, length, detonating, kBlastMask, wall)) return;
    const float remaining = length - wall.mDistance;
    if (remaining <= 0.0f) return;
    SimCastRayResult exit;
    // Starts 2 cm inside the wall, otherwise the ray would meet the face it has just found. If
    // nothing is met within the remaining length, the blast stays in the wall.
    if (!Cast(wall.mPoint + unit * 0.02f, unit, remaining, detonating, kBlastMask, exit)) return;
    // Moved 2 cm off the exit surface, so that the rays to the soldiers do not begin in the wall.
    const KQVector3 exitPoint = exit.mPoint + exit.mNormal * 0.02f;
    IVokDataMgr* data = IVokDataMgr::Get();
    // The record belongs to the material at the exit point, not to the weapon. A surface without
    // one lets nothing through.
    const ExplosionData* record = data ? data->GetSurfaceExplosionData(static_cast<std::uint32_t>(exit.mSurfaceProperty)) : nullptr;
    if (!record) return;
    const KQQuat frame = ExplosionFrame(unit);
    KQVector3 corners[6];
    ZoneCorners(record->GetFrontZone(), frame, exitPoint, corners);
    KQPlane planes[5];
    KQPlane sides[4];
    SidePlanes(corners, sides);
    for (int i = 0; i < 4; ++i) planes[i] = sides[i];
    // The fifth plane closes the near end of the zone, so points behind the exit surface are not
    // inside.
    planes[4] = FrontPlane(corners, exitPoint, unit);
    // The way through the wall is taken off the zone's length before scaling: length 3, exit
    // distance 0.5 and multiplier 2 give a reach of 5 m. The distance is counted from the second
    // ray's start.
    const float reach = (record->GetFrontZone().mLength - exit.mDistance) * multiplier;
    if (reach <= 0.0f) return;
    const float reach2 = reach * reach;
    const std::int32_t serial = static_cast<std::int32_t>(mExplosionCount);
    // Goes through the soldiers of the whole simulation, not those of one room, as the far side of
    // a wall may be another room. Other objects are not damaged this way.
    for (VokSimController* c : mSoldiers) {
        // Checked once per soldier and before his locations, so that the first location hit does
        // not shut out the others.
        if (c->GetLastExplosionSerial() == serial) continue;
        if ((c->GetWorldPosition() - exitPoint).LengthSquared() > reach2) continue;
        // Tells ApplyExplosion which call is the first for this soldier. It stays true past
        // locations that are out of reach, outside the zone or covered, and turns false after the
        // first that is hit.
        bool first = true;
        for (std::uint32_t i = 0; i < c->GetNumberOfExplosionDamageLocations(); ++i) {
            const KQVector3 at = c->GetExplosionDamageLocation(i);
            const KQVector3 toAt = at - exitPoint;
            const float d2 = toAt.LengthSquared();
            if (d2 > reach2) continue;
            bool inside = true;
            for (const KQPlane& plane : planes) inside = inside && plane.DistanceTo(at) >= 0.0f;
            if (!inside) continue;
            const float d = std::sqrt(d2);
            // A location exactly at the exit point has no direction to cast along, and dividing by
            // its distance would fail; it counts as uncovered.
            if (d > 0.0f) {
                const KQVector3 line = toAt * (1.0f / d);
                SimCastRayResult block;
                // The soldier himself is ignored by the ray, or his own body would cover his
                // locations. Anything else in between protects this location but not the remaining
                // ones.
                if (Cast(exitPoint + line * 0.001f, line, d, c, kBlastMask, block)) continue;
            }
            std::uint32_t location = 0;
            c->SetExplosionLocationBone(i, location);
            c->ApplyExplosion(source, record, location, false, true, true, true, planes, d, exitPoint, -unit, first);
            first = false;
        }
    }
}

// Warns living, enabled soldiers of other teams less than 100 m from the explosion; the source's
// own team hears nothing here. Each one is noted in the awareness manager and then notified, with
// the final flag set for a placed explosive.
void VokSimulationMgr::AlertHumansNearExplosion(VokSimController* source, const KQVector3& position, std::int32_t kind) {
    if (!source || !mAwarenessMgr) return;
    for (VokSimController* c : mSoldiers) {
        if (c->GetTeam() == source->GetTeam() || c->IsDisabled() || c->IsDead()) continue;
        if ((c->GetWorldPosition() - position).LengthSquared() >= kHearingDistanceSquared) continue;
        mAwarenessMgr->NoteExplosionHeard(c->GetGameObjectID(), source->GetGameObjectID(), position, kind);
        NotifyExplosion(c, source, position, kind == 1);
    }
}

// --- General explosions

namespace {

// The number in the next pair of parentheses from text on; false when there is none.
bool NextParenthesised(const char*& text, double& value) {
    const char* open = text ? std::strchr(text, '(') : nullptr;
    if (!open) return false;
    const char* close = std::strchr(open, ')');
    if (!close) return false;
    char* end = nullptr;
    value = std::strtod(open + 1, &end);
    // Moves on past the pair even if it held no number, so the next call reads the next pair. "(3
    // s)" still gives 3, because text after the number is ignored, while "()" gives false.
    text = close + 1;
    return end != open + 1 && end <= close;
}

}  // namespace

bool VokSimulationMgr::CreateGeneralExplosion(const char* text, KQSimRoom* room, const KQVector3& position) {
    const char* at = text;
    double index = -1.0, delay = 0.0;
    const bool haveIndex = NextParenthesised(at, index);
    // The delay is optional. If it is missing or unreadable, negative or infinite, the explosion
    // is due at once.
    if (haveIndex && !NextParenthesised(at, delay)) delay = 0.0;
    if (!std::isfinite(delay) || delay < 0.0) delay = 0.0;
    IVokDataMgr* data = IVokDataMgr::Get();
    const std::uint32_t count = data ? data->GetNumGeneralExplosions() : 0;
    // Compared as a double before the conversion, so a huge number is refused and does not wrap
    // into a valid index. Without a data manager the count is 0 and no index passes. A fraction is
    // cut off later: 2.9 means 2.
    if (!haveIndex || index < 0.0 || index >= static_cast<double>(count)) {
        KQChannelLine(2, "ARTIST_OUT: ", "VokSimulationMgr: Not creating general explosion, invalid index ",
                      haveIndex && std::isfinite(index) ? static_cast<long long>(index) : -1);
        return false;
    }
    const KQClockMgr* clock = KQClockMgr::Get();
    GeneralExplosion entry;
    entry.mDueTime = (clock ? clock->GetCurrentTime() : 0.0f) + static_cast<float>(delay);
    entry.mIndex = static_cast<std::int32_t>(index);
    entry.mPosition = position;
    entry.mRoom = room;
    mGeneralExplosions.Add(entry);
    return true;
}

// Runs what is due and leaves the rest in place. These explosions have neither source nor
// detonating object, and they send no effect message from here.
void VokSimulationMgr::DetonateDueGeneralExplosions() {
    const KQClockMgr* clock = KQClockMgr::Get();
    const float now = clock ? clock->GetCurrentTime() : 0.0f;
    IVokDataMgr* data = IVokDataMgr::Get();
    // The index does not advance in the loop header: after a removal it already stands on the next
    // entry.
    for (std::uint32_t i = 0; i < mGeneralExplosions.Size();) {
        // A copy, because the entry is removed from the queue before its values are used.
        const GeneralExplosion entry = mGeneralExplosions.Get(i);
        if (entry.mDueTime > now) {
            ++i;
            continue;
        }
        mGeneralExplosions.RemoveAt(i);
        ++mExplosionCount;
        const ExplosionData* record = data ? data->GetGeneralExplosionData(static_cast<std::uint32_t>(entry.mIndex)) : nullptr;
        // The blast is radial whatever the record says about direction. An entry without a room or
        // record has left the queue all the same and is not tried again.
        if (record && entry.mRoom) ApplyRadialExplosion(nullptr, nullptr, nullptr, entry.mRoom, entry.mPosition, record);
    }
}

// --- 839: a thrown or launched item (master)

void VokSimulationMgr::HandleControllerThrewItem(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleControllerThrewItem";
    if (!IsServer()) return;
    // Payloads: 0 the source, 1 the inventory slot, 2 the start, 3 the direction, 4 the speed, 5
    // the range. They come from a peer, so each is checked or limited before it is used.
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQFloat,
                             kClassID_KQFloat},
                       kWho))
        return;
    const std::uint32_t id = msg->GetPayloadUInt(0);
    VokSimController* source = FindController(id);
    if (!source) {
        KQChannelLine(0, "VokSimulationMgr::HandleControllerThrewItem(): source ", id, " does not exist");
        return;
    }
    // The sender must have the rights of the source's owner, so a peer cannot throw items on
    // behalf of someone else's object.
    if (!KQMaySend(msg, OwnerOfObject(*source), kWho)) return;
    if (!AreObjectUpdatesActive()) {
        KQChannelLine(0, "VokSimulationMgr::HandleControllerThrewItem(): sim not yet active");
        return;
    }
    if (IsPostAction()) {
        KQChannelLine(0, "VokSimulationMgr: Got a ControllerThrewItem message for ", source->GetActorName().CStr(),
                      " after transitioning to the after-action screen; ignoring");
        return;
    }
    const std::int8_t slot = msg->GetPayloadChar(1);
    KQVector3 location = msg->GetPayloadFloat3(2);
    KQVector3 direction = msg->GetPayloadFloat3(3);
    float velocity = msg->GetPayloadFloat(4);
    float range = msg->GetPayloadFloat(5);
    IInventoryItem* item = ItemAt(source, slot);
    if (!KQVERIFY_TEXT(item, "item")) return;
    // Must come before the distance check below: a comparison with NaN is false, so such a
    // location would count as being within reach. A zero direction is refused because it cannot be
    // normalised.
    if (!Finite(location) || !Finite(direction) || direction.IsZero() || !std::isfinite(velocity) || !std::isfinite(range)) {
        KQChannelLine(0, kWho, " - a location, direction or speed that is not finite, ignored");
        return;
    }
    direction.Normalize();
    // The throw starts at the source's hand: a location far from its muzzle is refused.
    if ((location - source->GetMuzzlePosition(slot)).LengthSquared() > kMaxItemReach * kMaxItemReach) {
        KQChannelLine(0, kWho, " - location out of reach of ", ObjectName{source}, ", ignored");
        return;
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    std::uint16_t projectile = kNullDataIndex;
    const bool firearm = item->IsFirearm();
    if (item->IsThrownItem()) {
        // Comes before the bookkeeping, so that a refused throw costs no item, counts no use and
        // tells no fire team.
        if (!source->ThrowItem(slot)) {
            KQChannelLine(0, "VokSimulationMgr::HandleControllerThrewItem(): could not throw item");
            return;
        }
        if (source->IsSimHuman()) {
            RecordExplosiveUse(*source);
            if (!source->IsAIControlled()) NotifyFireTeamOfPlayer(*source, false);
        }
        // A count of 0 stays at 0 and does not go negative.
        if (item->GetCount() > 0) item->SetCount(item->GetCount() - 1);
        projectile = item->GetDataIndex();
    } else if (firearm) {
        if (!source->FireWeapon(slot)) {
            KQChannelLine(0, "VokSimulationMgr::HandleControllerThrewItem(): could not throw item");
            return;
        }
        const IFirearm* gun = item->GetFirearmConst();
        // A weapon without a projectile index, or one below 0, gets the null index; a plain cast
        // would turn -1 into a large valid-looking number.
        projectile = gun && gun->GetProjectileIndex() >= 0 ? static_cast<std::uint16_t>(gun->GetProjectileIndex()) : kNullDataIndex;
        if (gun && gun->GetWeaponMotionType() == kLauncherMotionType) {
            const ExplosionData* backBlast = data ? data->GetDirectionalExplosionData() : nullptr;
            if (backBlast) {
                // The back blast is an explosion of its own and needs a new serial, or objects hit
                // by the last explosion would be skipped.
                ++mExplosionCount;
                // Starts 1 m behind the launch point and points backwards. No room is given, so
                // the whole object list is tested. The shooter is passed as the source and not as
                // the detonating object, so he is not left out.
                BuildDirectionalExplosionZones(nullptr, source, nullptr, nullptr, location - direction, -direction, backBlast);
            }
        }
    } else {
        KQChannelLine(0, "VokSimulationMgr::HandleControllerThrewItem(): inventory item not a valid type.");
        return;
    }
    // In this mode the projectile is exchanged whatever was thrown or fired; the item has already
    // been used up as usual.
    if (mChickenMode && data) projectile = data->GetProjectileIndex(KQString("chicken.prj"));
    const ProjectileFile* file = data ? data->GetProjectile(projectile) : nullptr;
    // The speed and range a peer asks for are held to the projectile's own.
    const float launch = file ? file->GetInitialVelocity() : 20.0f;
    // A speed of about zero asks for the projectile's own initial speed, or 20 m/s when its data
    // is not found.
    if (std::fabs(velocity) < 1e-4f) velocity = launch;
    // The upper limit is 1000 m/s unless the projectile's own speed is higher: with a launch speed
    // of 300, a request for 5000 becomes 1000. Negative speeds become 0.
    velocity = std::clamp(velocity, 0.0f, std::max(launch, kMaxLaunchSpeed));
    range = std::clamp(range, 0.0f, 10000.0f);
    KQChannelLine(0, "VokSimulationMgr: ", ObjectName{source}, " threw or launched slot ", static_cast<int>(slot),
                  " by kMsgID_ControllerThrewItem (839) at ", velocity, " m/s");
    if (ISimObjectCreation* creation = Creation())
        creation->CreateProjectile(projectile, location, direction * velocity, id, range, 0);
    else
        KQChannelLine(0, kWho, " - no object creation, projectile ", projectile, " not made");
    // Tells the other systems that a weapon was fired. A soldier's thrown item does not get this
    // message.
    if (source->IsSimVehicle() || firearm) {
        KQSendMessage(kMsgID_ControllerFiredWeapon, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned int>(id));
            out->AddPayload(static_cast<char>(slot));
            out->AddPayload(direction);
        });
    }
}

// --- 865: a placed item (master)

void VokSimulationMgr::HandleControllerPlacedItem(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleControllerPlacedItem";
    if (!IsServer()) return;
    // Payloads: 0 the source, 1 the inventory slot, 2 the location, 3 the rotation as x, y, z, w.
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3, kClassID_KQFloat4}, kWho)) return;
    const std::uint32_t id = msg->GetPayloadUInt(0);
    VokSimController* source = FindController(id);
    if (!source) {
        KQChannelLine(0, "VokSimulationMgr::HandleControllerPlacedItem(): source ", id, " does not exist");
        return;
    }
    if (!KQMaySend(msg, OwnerOfObject(*source), kWho)) return;
    if (!AreObjectUpdatesActive()) {
        KQChannelLine(0, "VokSimulationMgr::HandleControllerPlacedItem(): sim not yet active");
        return;
    }
    const std::int8_t slot = msg->GetPayloadChar(1);
    const KQVector3 location = msg->GetPayloadFloat3(2);
    const KQVector4 q = msg->GetPayloadFloat4(3);
    IInventoryItem* item = ItemAt(source, slot);
    if (!KQVERIFY_TEXT(item, "item")) return;
    // The test for finite values stands first, since a NaN distance would not compare as too far.
    if (!Finite(location) || (location - source->GetMuzzlePosition(slot)).LengthSquared() > kMaxItemReach * kMaxItemReach) {
        KQChannelLine(0, kWho, " - location out of reach of ", ObjectName{source}, ", ignored");
        return;
    }
    if (!item->IsHandHeldItem()) {
        KQChannelLine(0, "VokSimulationMgr::HandleControllerPlacedItem(): inventory item not a valid type.");
        return;
    }
    const bool charge = item->GetItemType() == kDemolitionChargeType;
    // A refusal ends the handler here, so neither the explosive nor the script event nor the
    // demolition point message follows.
    if (!source->PlaceItem(slot)) {
        KQChannelLine(0, "VokSimulationMgr::HandleControllerPlacedItem(): could not place item");
        return;
    }
    if (ISimObjectCreation* creation = Creation())
        creation->CreateExplosive(item->GetDataIndex(), location, KQQuat(q.x, q.y, q.z, q.w), id);
    if (!charge) return;
    // A demolition charge tells the mission's script, and takes out the first demolition point
    // closer than 5 m (its index as every system's handler reads it, 32 bits).
    if (IVokScriptMgr* scripts = IVokScriptMgr::Get()) scripts->FireDemoChargePlaced(location);
    // Stops before index 255, the same limit FindNearbyDemoPoint keeps. The list is not changed in
    // this loop; the message carries the index for the receivers to act on.
    for (std::uint32_t i = 0; i < mDemoPoints.Size() && i < kNoDemoPoint; ++i) {
        if ((mDemoPoints.Get(i) - location).LengthSquared() >= kDemoPointDistanceSquared) continue;
        KQSendMessage(kMsgID_DeleteDemoPoint, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned int>(i));
        });
        // One charge takes out one point, the first in list order, even if a later one is closer.
        break;
    }
}

// --- 845: a soldier takes over an object (master)

void VokSimulationMgr::HandleManipulateController(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleManipulateController";
    if (!IsServer()) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt}, kWho)) return;
    const std::uint32_t soldierID = msg->GetPayloadUInt(0);
    const std::uint32_t objectID = msg->GetPayloadUInt(1);
    VokSimController* soldier = FindController(soldierID);
    if (!soldier) {
        KQChannelLine(0, "VokSimulationMgr::HandleManipulateController(): human ", soldierID, " does not exist");
        return;
    }
    // Rights are checked against the soldier who takes over, not against the owner of the object
    // taken.
    if (!KQMaySend(msg, OwnerOfObject(*soldier), kWho)) return;
    VokSimController* object = FindController(objectID);
    if (!object) {
        KQChannelLine(0, "VokSimulationMgr::HandleManipulateController(): controller ", objectID, " does not exist");
        return;
    }
    if (!AreObjectUpdatesActive()) {
        KQChannelLine(0, "VokSimulationMgr::HandleManipulateController(): sim not yet active");
        return;
    }
    if (soldier->IsDead()) {
        KQChannelLine(0, "VokSimulationMgr::HandleManipulateController(): could not manipulate controller, human ",
                      soldier->GetActorName().CStr(), " is out-of-action.");
        return;
    }
    if (object->IsSimGun()) {
        if (object->IsDead())
            KQChannelLine(0, "VokSimulationMgr::HandleManipulateController(): could not manipulate SimGun ",
                          object->GetActorName().CStr(), " because it is out-of-action.");
        // A gun has the last word on who may man it. Objects of other kinds go straight to the
        // message.
        if (!object->CanTarget(soldier)) {
            KQChannelLine(0, "VokSimulationMgr::HandleManipulateController(): could not manipulate gun.");
            return;
        }
    }
    KQSendMessage(kMsgID_ControllerManipulated, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true), [&](KQGameMessage* out) {
        // The order is reversed from the request: the object comes first here and the soldier
        // second.
        out->AddPayload(static_cast<unsigned int>(objectID));
        out->AddPayload(static_cast<unsigned int>(soldierID));
    });
}

// --- 871: a soldier's kit (from the master)

void VokSimulationMgr::HandleSetHumanKit(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleSetHumanKit";
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQStr}, kWho)) return;
    VokSimController* soldier = FindController(msg->GetPayloadUInt(0));
    if (!soldier || !soldier->IsSimHuman()) return;
    const KQString kit(msg->GetPayloadString(1));
    ISimObjectCreation* creation = Creation();
    // A missing creation service is handled like an unknown kit: the message is ignored and the
    // soldier keeps what he has.
    if (!creation || !creation->IsKnownKit(kit)) {
        KQChannelLine(0, kWho, " - unknown kit \"", kit.CStr(), "\", ignored");
        return;
    }
    creation->CreateInventoryForHuman(soldier->GetGameObjectID(), kit, 0);
}

// --- Script and soldier services

void VokSimulationMgr::SendDestructibleMessage(std::uint32_t objectID, const KQVector3& position, float value) {
    VokSimController* object = FindController(objectID);
    if (!object) return;
    // A destructible is told where it was struck and with what value. For other objects both are
    // dropped, and just the id goes out with the order to be destroyed.
    if (object->IsSimDestructible()) {
        KQSendMessage(kMsgID_DestroySimDestructible, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned int>(objectID));
            out->AddPayload(position);
            out->AddPayload(value);
        });
        return;
    }
    KQSendMessage(kMsgID_TriggerControllerDestruction, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned int>(objectID));
    });
}

void VokSimulationMgr::SetExplosionDamageAllowed(std::uint32_t objectID, float value) {
    // Nothing is changed here directly: the change travels as a message to the simulation channel,
    // and the id is not checked first.
    KQSendMessage(kMsgID_ObjectAllowExplosionDamage, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned int>(objectID));
        out->AddPayload(value);
    });
}

void VokSimulationMgr::SetGunshotDamageAllowed(std::uint32_t objectID, float value) {
    KQSendMessage(kMsgID_ObjectAllowGunshotDamage, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned int>(objectID));
        out->AddPayload(value);
    });
}

// Picks by rating and not by distance. Among candidates within reach and in a permitted direction
// the highest rating wins, and of equals the first in the object list.
VokSimController* VokSimulationMgr::FindManipulationTarget(VokSimController* soldier, float reach) const {
    if (!soldier) return nullptr;
    VokSimController* best = nullptr;
    std::int32_t bestPriority = 0;
    const KQVector3 from = soldier->GetWorldPosition();
    const KQVector3 facing = soldier->GetFacingDirection();
    for (VokSimController* c = GetFirstController(); c && c != GetTail(); c = c->GetNext()) {
        if (c->IsDisabled() || c == soldier) continue;
        // A gun to man rates 4; a bleeding soldier to treat 5; a soldier whose first slot
        // holds an item, a weapon cache to take from, 2.
        std::int32_t priority = 0;
        const ISimGun* gun = c->GetSimGunInterface();
        if (gun) {
            priority = 4;
        } else if (const ISimHuman* human = c->IsSimHuman() ? c->GetSimHumanInterfaceConst() : nullptr) {
            if (human->IsIncapacitated()) priority = 5;
            else if (c->GetItem(0)) priority = 2;
        }
        // With a gun (4) already found, a nearer second gun is passed over while an incapacitated
        // soldier (5) replaces it. Objects rated 0 drop out here, as the best rating starts at 0.
        if (priority <= bestPriority) continue;
        const KQVector3 offset = c->GetWorldPosition() - from;
        const float d2 = offset.LengthSquared();
        if (d2 >= reach * reach) continue;
        // An anti-aircraft gun is taken from any side; anything else must lie ahead, its
        // direction within about 53 degrees of the facing (one at the soldier's feet counts).
        const bool inCone = d2 <= 0.0f || offset.Dot(facing) > 0.6f * std::sqrt(d2);
        const bool ahead = inCone || (gun && gun->IsAAGun());
        // A computer-controlled soldier may take something less than 1 m away without having
        // turned towards it.
        const bool close = soldier->IsAIControlled() && d2 < 1.0f;
        if (!ahead && !close) continue;
        best = c;
        bestPriority = priority;
    }
    return best;
}

VokSimController* VokSimulationMgr::FindVehicleToEnter(const VokSimController* soldier, float reach) const {
    if (!soldier) return nullptr;
    VokSimController* best = nullptr;
    // Starts at the reach, so the same comparison rejects vehicles too far off and, later, those
    // farther than the best so far. At an equal gap the later one in the list wins.
    float bestGap = reach;
    const KQVector3 from = soldier->GetWorldPosition();
    for (VokSimController* c = GetFirstController(); c && c != GetTail(); c = c->GetNext()) {
        if (c->IsDisabled() || !c->IsSimVehicle() || c->IsDead()) continue;
        // The soldier in the vehicle's own frame (x along its facing, z up), and his gap to
        // the box in x and y.
        const KQVector3 offset = c->GetWorldPosition() - from;
        KQVector3 ahead = c->GetFacingDirection();
        // The height is removed so that a vehicle on a slope is measured in the ground plane. One
        // that points almost straight up or down has no usable heading and is skipped.
        ahead.z = 0.0f;
        const float length = ahead.Length();
        if (length < 1e-4f) continue;
        ahead = ahead * (1.0f / length);
        // The offset runs from the soldier to the vehicle, so both coordinates are negated. A
        // vehicle at x = 10 facing +x with the soldier at x = 6 gives x = -4.
        const float x = -(offset.x * ahead.x + offset.y * ahead.y);
        const float y = -(-offset.x * ahead.y + offset.y * ahead.x);
        const KQBoundbox& box = c->GetBoundingBox();
        // Beyond a side the gap is the distance to it, between the sides it is 0. With x = -4 and
        // a box from -3 to 3 this gives 1.
        const float gx = std::fmax(std::fmax(box.GetMin().x - x, x - box.GetMax().x), 0.0f);
        const float gy = std::fmax(std::fmax(box.GetMin().y - y, y - box.GetMax().y), 0.0f);
        const float gap = std::sqrt(gx * gx + gy * gy);
        // Height has its own, looser limit: the reach plus the top of the box.
        if (gap > bestGap || std::fabs(offset.z) > reach + box.GetMax().z) continue;
        best = c;
        bestGap = gap;
    }
    return best;
}

void VokSimulationMgr::SetDemoPoints(const KQVector3* points, std::uint32_t count) {
    // Replaces the whole list, and null points simply empty it. The order matters, as the position
    // in the list is the index that the messages and searches use.
    mDemoPoints.RemoveAll();
    for (std::uint32_t i = 0; points && i < count; ++i) mDemoPoints.Add(points[i]);
}

std::uint8_t VokSimulationMgr::FindNearbyDemoPoint(const VokSimController* soldier, float distance) const {
    if (!soldier) return kNoDemoPoint;
    const KQVector3 at = soldier->GetWorldPosition();
    // Limits the search to indices 0 to 254, which fit the byte returned and stay apart from
    // kNoDemoPoint.
    const std::uint32_t count = std::min<std::uint32_t>(mDemoPoints.Size(), kNoDemoPoint);
    for (std::uint32_t i = 0; i < count; ++i) {
        const bool near = (mDemoPoints.Get(i) - at).LengthSquared() <= distance * distance;
        KQASSERT_TEXT(i < kNoDemoPoint, "index<kUInt8Max");
        // Answers the first point within the distance, limit included, which need not be the
        // nearest.
        if (near) return static_cast<std::uint8_t>(i);
    }
    return kNoDemoPoint;
}
