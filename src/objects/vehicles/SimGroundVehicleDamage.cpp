// The ground vehicle's damage: which part a round or a blast struck, hits on wheels, engine
// blocks and gas tanks, when the vehicle is destroyed, the announcements (kMsgID_VehicleDamaged
// from the simulation's master), the riders a lethal blast kills, and the burning or broken
// look every console shows.
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQIntersect.h"
#include "core/math/KQLine3.h"
#include "core/math/KQRandom.h"
#include "data/equipment/CombatModelFile.h"
#include "data/equipment/ExplosionData.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/VehicleFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/soldier/SimHuman.h"
#include "objects/vehicles/IVehicleDamageEvents.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "render/IKQNode.h"
#include "scene/node/KQNode.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "sim/objects/ISimHumanControl.h"
#include "sound/controllers/KQAudioController.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/druvo/DruvoAccess.h"
#include "simulation/druvo/DruvoRecords.h"
#include "simulation/forces/ISimForceAI.h"
#include "simulation/groundvehicle/GroundVehicleActions.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace {

// The status record's event kind and the attacker's id.
constexpr std::uint32_t kStatusKindAt = 12;
// Both offsets index the same status record: SendStatus writes the event kind as unsigned and the
// attacker as signed, because an attacker of -1 has to fit.
constexpr std::uint32_t kStatusValueAt = 48;
constexpr std::uint32_t kStatus_ShotDestroyed = 8;
constexpr std::uint32_t kStatus_Shot = 5;
constexpr std::uint32_t kStatus_BlastDestroyed = 9;
constexpr std::uint32_t kStatus_Blast = 6;
// The explosion kind that destroys any vehicle it strikes hard enough (an anti-tank missile).
constexpr std::int32_t kAntiTankExplosion = 2;
// Where the burning wreck's fire stands on the body, and how long it burns (milliseconds).
const KQVector3 kBurningOffset(2.5f, 0.0f, 2.0f);
// In milliseconds, so the wreck burns for 100 seconds.
constexpr float kBurningDuration = 100000.0f;
constexpr float kDirectHitEffectOffset = 0.2f;

// Null while no data manager is installed. Callers have to cope: a gunshot then counts as
// ineffective, and a blast is measured against a threshold of 0.
const CombatModelFile* CombatModel() {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetCombatModel() : nullptr;
}

// Gives -1 for a null object, so a status can still be sent when nobody is known to have caused
// the hit.
std::int32_t IDOf(const VokSimController* object) {
    return object ? static_cast<std::int32_t>(object->GetGameObjectID()) : -1;
}

void SendStatus(std::uint32_t vehicleID, std::uint32_t kind, std::int32_t attacker) {
    DruvoRecord record = DruvoStatusRecord(static_cast<std::int32_t>(vehicleID));
    record.PutU32(kStatusKindAt, kind);
    record.PutS32(kStatusValueAt, attacker);
    DruvoAccess::Get().SendNotification(record);
}

void SendVehicleDamaged(std::uint32_t vehicleID, std::uint32_t hit, std::uint16_t flags, const KQVector3& point,
                        const KQVector3& vector) {
    // The payload order (vehicle, hit, flags, point, vector) and the casts, which fix the type of
    // each number, are the message's layout; a change here needs the same change wherever
    // kMsgID_VehicleDamaged is read.
    KQSendMessage(kMsgID_VehicleDamaged, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(vehicleID));
        msg->AddPayload(static_cast<unsigned int>(hit));
        msg->AddPayload(static_cast<unsigned short>(flags));
        msg->AddPayload(point);
        msg->AddPayload(vector);
    });
}

// The team that answers for a hit: the soldier's, else the controller's that caused it.
bool SameTeam(const VokSimController& vehicle, const VokSimController* soldier, const VokSimController* cause) {
    // The soldier goes before the controller, so a soldier firing from a vehicle is judged by his
    // own team. With neither, the answer is false and the hit does not count as friendly.
    const VokSimController* responsible = soldier ? soldier : cause;
    return responsible && responsible->GetTeam() == vehicle.GetTeam();
}

}  // namespace

// --- Explosion damage locations

KQVector3 SimGroundVehicle::GetExplosionDamageLocation(std::uint32_t index) const {
    // Index 0 keeps the box centre. For 1 and 2 the local x is replaced rather than shifted: a box
    // from x = -3 to 3 has an extent of 6, so the points lie at x = 18 and x = -18, with the
    // centre's y and z.
    KQASSERT(index < kNumExplosionDamageLocations && "index < 3");
    const KQBoundbox& box = GetBoundingBox();
    KQVector3 point = (box.GetMin() + box.GetMax()) * 0.5f;
    const float extent = box.GetMax().x - box.GetMin().x;
    if (index == 1) point.x = kExplosionLocationReach * extent;
    if (index == 2) point.x = -kExplosionLocationReach * extent;
    return LocalToWorld(point);
}

// --- Gunshots

void SimGroundVehicle::ApplyGunshot(const GunshotHit& hit, float& scale) {
    // Returning here leaves the caller's scale as it was, while a hit that is taken sets it to
    // zero further down.
    if (!IsVulnerable() || IsDisabled()) return;
    const bool wasDead = IsDead();
    // The hit word is packed, so the model index has to be unpacked before comparing. The ranges
    // do not overlap: 1 to 16 are wheels, 17 to 25 engines, 26 to 34 gas tanks, and 35 is the
    // treads. Location 20, for instance, is an engine hit.
    const std::uint32_t location = UnpackModelIndex(hit.mLocation);
    const bool wheelHit = location >= kFirstWheelLocation && location < kFirstWheelLocation + kMaxWheels;
    const bool engineHit = location >= kFirstEngineLocation && location < kFirstGasTankLocation;
    const bool gasTankHit = location >= kFirstGasTankLocation && location < kLocationTreads;
    std::uint16_t flags = kDamage_Gunshot;

    IVokDataMgr* data = IVokDataMgr::Get();
    const GunFile* gun = data ? data->GetGun(hit.mItemDataID) : nullptr;
    KQASSERT((!gun || hit.mRange <= gun->GetMaxRange()) && "distance <= gun.GetMaxRange()");
    // The gun's coefficient at this range times the scale the caller passed in. An unknown gun
    // gives 0, which does no damage but still stops the round and leaves a hole.
    const float energy = (gun ? gun->ComputeKillCoefficient(hit.mRange) : 0.0f) * scale;
    // The round stops in the vehicle.
    scale = 0.0f;
    const CombatModelFile* combat = CombatModel();
    // Either way is enough: the round carries the energy needed against heavy vehicles, or this
    // vehicle's armour is below the heavy level. Without a combat model no round is effective.
    const bool effective = combat && (energy >= combat->GetKillEnergyToDamageHeavyVehicle() ||
                                      combat->GetHeavyVehicleArmorLevel() > GetArmorLevel());

    if (energy > 0.0f && gasTankHit && effective) {
        // Tank hits add up over several rounds, whichever tank they strike. The limit has to be
        // passed, not just met: two hits of 6500 make exactly 13000 and do nothing yet, and the
        // next one sets it off.
        mGasTankDamage += energy;
        if (mGasTankDamage > kGasTankExplosionEnergy) {
            flags |= kDamage_Destroyed | kDamage_GasTank;
            // This mark decides the look of the death: with it ShowDestruction breaks the vehicle
            // apart, without it the hull stays and burns. It has to be set before the damage is
            // announced.
            SetDestructionStarted(true);
            SetLastAttacker(hit.mShooter ? hit.mShooter->GetGameObjectID() : kNoAttacker);
        }
    }

    // The bullet hole moves with the part struck; the treads take none that shows.
    KQNode* node = GetNode();
    // Each part moves on its own, so a hole tied to the vehicle's node would slide off a turning
    // turret. Component 0 serves as the turret and 1 as the barrel; the node becomes null if the
    // turret lacks that component.
    if (location == kLocationChassis) node = dynamic_cast<KQNode*>(mBody);
    if (location == kLocationTurret || location == kLocationBarrel) {
        const SimTurret* turret = GetTurret(0);
        const std::uint32_t component = location == kLocationTurret ? 0 : 1;
        node = turret && component < turret->GetNumComponents() ? turret->GetComponentNode(component) : nullptr;
    }
    if (location == kLocationTreads) node = nullptr;
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) {
        // Packs two values into 16 bits, the prop index above and the low byte of the room below:
        // prop 3 in room 5 gives 0x0305.
        const auto surface = static_cast<std::uint16_t>((UnpackPropIndex(hit.mLocation) << 8) | (GetRoomID() & 0xFFu));
        effects->AddBullethole(hit.mPoint, hit.mNormal, surface, node, location != kLocationTreads ? 1 : 0);
    }

    if (effective) {
        // An effective round without energy ends here, before any status is sent. This happens on
        // weak armour, where the armour test passes whatever the energy.
        if (energy <= 0.0f) return;
        if (engineHit) SetDamageEnergy(GetDamageEnergy() + energy);
        if (mVehicleData && GetDamageEnergy() > mVehicleData->GetKillEnergyForDeath()) flags |= kDamage_Destroyed;
        if (wheelHit) {
            flags |= kDamage_Wheel;
            // DamageWheel counts from 0 while the hit locations start at 1, so location 3 damages
            // wheel 2.
            DamageWheel(static_cast<std::int32_t>(location - kFirstWheelLocation));
        }
    }

    if (!IsDead()) {
        SendStatus(GetGameObjectID(), (flags & kDamage_Destroyed) ? kStatus_ShotDestroyed : kStatus_Shot,
                   IDOf(hit.mShooter));
    }
    // Both bits are needed for an immediate death. A burst gas tank gives 0x02 + 0x01 + 0x20 =
    // 0x23 and passes; engine damage gives 0x03, fails the test and goes to the countdown below.
    if ((flags & (kDamage_Destroyed | kDamage_GasTank)) == (kDamage_Destroyed | kDamage_GasTank)) {
        SendVehicleDamaged(GetGameObjectID(), hit.mLocation, flags, hit.mPoint, hit.mNormal);
        // The announcement may itself mark the vehicle dead, so the score relies on the state
        // saved at the start. Shots into a wreck earn nothing.
        if (!wasDead) {
            SimHuman* killer = SimHuman::ResponsibleSoldier(hit.mShooter);
            if (IVokRulesMgr* rules = IVokRulesMgr::Get())
                rules->ScoreVehicleHit(this, killer, true, SameTeam(*this, killer, hit.mShooter), 0);
            NotifyVehicleAI(true);
        }
    } else if ((flags & kDamage_Destroyed) && !IsDying() && !IsDead()) {
        // Engine damage: the death is announced when the countdown ends; further fire
        // neither postpones it nor, on a dead hull, starts it again.
        SetDying(true, kDyingTime);
    }
}

// The countdown of engine damage has run out: every console hears of the death.
void SimGroundVehicle::OnDyingEnd() {
    // No particular round is being answered here, so the message carries location 0, the vehicle's
    // own position and a fixed x axis. The gas tank bit stays out.
    SendVehicleDamaged(GetGameObjectID(), 0, kDamage_Destroyed | kDamage_Gunshot, GetVehiclePosition(),
                       KQVector3(1.0f, 0.0f, 0.0f));
    KQChannelLine(0, "SimGroundVehicle: ", GetActorName().CStr(), " died of its damage");
    NotifyVehicleAI(true);
}

// The vehicle's AI hears of the damage (nothing while no AI is installed).
void SimGroundVehicle::NotifyVehicleAI(bool destroyed) {
    if (ISimForceAI* ai = ISimForceAI::Get()) ai->NotifyVehicleDamaged(GetGameObjectID(), destroyed);
}

// --- Explosions

void SimGroundVehicle::ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location,
                                      bool directHit, bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes,
                                      float distance, const KQVector3& centre, const KQVector3& direction, bool first) {
    (void)conePlanes;
    if (!IsVulnerable()) return;
    // The vehicle takes a blast once, on a single location, so both callers in this file pass
    // true; it is not applied again for each location as it is for riders.
    KQASSERT(first && "firstDamage");
    if (!explosion) return;
    const bool wasDead = IsDead();
    std::uint16_t flags = kDamage_Explosion;
    SimHuman* instigator = SimHuman::ResponsibleSoldier(source);
    // Picks one of four energy tables for a shaped charge: bit 0 means behind the dividing plane,
    // bit 1 inside the cone. In front and inside gives 2, behind and outside gives 1. A plain
    // blast uses 0, whatever inFront and inCone say.
    const std::uint32_t set = shaped ? (inFront ? 0u : 1u) + (inCone ? 2u : 0u) : 0u;
    const float energy = explosion->GetKillEnergy(set, distance);
    if (!(energy > 0.0f)) return;
    const CombatModelFile* combat = CombatModel();
    const float heavy = combat ? combat->GetKillEnergyToDamageHeavyVehicle() : 0.0f;
    const std::int32_t kind = explosion->GetVisualType();
    // Strength alone is not enough: the blast must also be of the anti-tank kind or come from a
    // vehicle. A strong blast of another kind set off by a soldier goes to the chance roll below.
    // With no combat model heavy is 0, so the energy test passes.
    const bool lethal = (directHit || energy > heavy) && (kind == kAntiTankExplosion || (source && source->IsSimVehicle()));
    if (lethal) {
        // Zero is what makes the test below add kDamage_Destroyed to the flags.
        SetDamageEnergy(0.0f);
        // Only the blast that starts the destruction names the attacker here; a later one does not
        // take the place of an earlier one.
        if (!IsDestructionStarted()) {
            SetDestructionStarted(true);
            SetLastAttacker(source ? source->GetGameObjectID() : kNoAttacker);
        }
        if (KQAudioController* audio = GetAudioController()) audio->PlayExplosionSound();
        // The riders are dealt with before the vehicle's own damage is announced.
        KillRiders(source, explosion, centre);
    } else if (Random().UnitFloat() <= CombatModelFile::GetDamageChance(GetArmorLevel(), energy)) {
        SetDamageEnergy(GetDamageEnergy() - kBlastDamage);
    }
    if (GetDamageEnergy() <= 0.0f) flags |= kDamage_Destroyed;
    if (!wasDead) {
        SendStatus(GetGameObjectID(), (flags & kDamage_Destroyed) ? kStatus_BlastDestroyed : kStatus_Blast, IDOf(source));
    }
    std::uint32_t hit = location;
    if (directHit) {
        flags |= kDamage_DirectHit;
        // The explosion kind travels inside the hit word, cut to its low byte; ApplyVehicleDamage
        // takes it out again to choose the effect. It is packed for direct hits only.
        PackTypeBits(static_cast<std::uint32_t>(kind) & 0xFFu, hit);
    }
    SendVehicleDamaged(GetGameObjectID(), hit, flags, centre, direction);
    // Compares the state before and after the announcement, so it is true only if the death was
    // recorded in between. That is why wasDead is read at the top of the method.
    const bool killedNow = !wasDead && IsDead();
    if (killedNow && instigator) {
        SetLastAttackerID(static_cast<std::int32_t>(instigator->GetGameObjectID()));
        if (IVehicleDamageEvents* events = IVehicleDamageEvents::Get())
            events->NotifyVehicleDestroyed(instigator->GetGameObjectID(), GetGameObjectID());
    }
    if (!wasDead) {
        if (IVokRulesMgr* rules = IVokRulesMgr::Get())
            rules->ScoreVehicleHit(this, instigator, killedNow, SameTeam(*this, instigator, source), 1);
        // Follows the flag and not killedNow, so the AI hears of a destroying blast even if the
        // death has not been recorded yet.
        if (flags & kDamage_Destroyed) NotifyVehicleAI(true);
    }
    SetExplosionCenter(centre);
}

// Each living rider takes the blast on all his own damage locations, with first set only for
// location 0, so that it counts as one blast. Soldiers are then killed outright, whatever that
// damage came to.
void SimGroundVehicle::KillRiders(VokSimController* source, const ExplosionData* explosion, const KQVector3& centre) {
    for (const SimVehicleSeat& seat : mSeats) {
        if (!seat.mOccupied) continue;
        VokSimController* rider = sim_lookup::GetVokSimController(seat.mRiderID);
        // The seat holds only an ID, so the rider may no longer be found. Dead riders are passed
        // over and are not killed twice.
        if (!rider || rider->IsDead()) continue;
        const std::uint32_t count = rider->GetNumberOfExplosionDamageLocations();
        for (std::uint32_t j = 0; j < count; ++j) {
            const KQVector3 toRider = rider->GetExplosionDamageLocation(j) - centre;
            const float length = toRider.Length();
            // A location exactly at the blast's centre has no direction; the zero vector avoids a
            // division by zero.
            const KQVector3 direction = length > 0.0f ? toRider * (1.0f / length) : KQVector3(0.0f, 0.0f, 0.0f);
            std::uint32_t hit = 0;
            rider->SetExplosionLocationBone(j, hit);
            rider->ApplyExplosion(source, explosion, hit, false, false, true, true, nullptr, length, centre, direction,
                                  j == 0);
        }
        // The vehicle stores its own serial only after ApplyExplosion returns, so it still holds
        // the previous one here: with 7 stored, the rider gets 8.
        rider->SetLastExplosionSerial(GetLastExplosionSerial() + 1);
        if (auto* soldier = dynamic_cast<ISimHumanControl*>(rider)) soldier->Kill();
    }
}

// The first damage location the blast reaches (every one when forced) takes the whole blast.
bool SimGroundVehicle::FindBlastLocation(bool forced, const KQVector3& centre, float& distance,
                                         KQVector3& direction) const {
    const SimScene* scene = SimScene::Get();
    // The order matters, since the first location reached ends the search: the centre, then the
    // point ahead, then the one behind.
    for (std::uint32_t i = 0; i < kNumExplosionDamageLocations; ++i) {
        const KQVector3 toPoint = GetExplosionDamageLocation(i) - centre;
        const float d = toPoint.Length();
        const KQVector3 along = d > 0.0f ? toPoint * (1.0f / d) : KQVector3(0.0f, 0.0f, 0.0f);
        // These cases need no ray. A forced blast therefore settles on the box centre, index 0,
        // even with a wall in between.
        bool counts = forced || !scene || d <= 0.0f;
        if (!counts) {
            SimCastRayResult result;
            // The ray is only as long as the distance to the location, so things beyond it do not
            // shield the vehicle; a ray that meets nothing means the way is clear.
            counts = !scene->CastRay(KQLine3(centre, along), result, d, this, kExplosionRayFilter, true);
        }
        if (counts) {
            distance = d;
            // Turned round to point from the vehicle back to the blast. ApplyVehicleDamage relies
            // on this when it moves a direct hit's effect along it. When no location is reached,
            // both outputs stay untouched.
            direction = along * -1.0f;
            return true;
        }
    }
    return false;
}

bool SimGroundVehicle::BlastReachesBox(const KQVector3& centre, float radius) const {
    KQNode* node = GetNode();
    if (!node || radius == 0.0f) return false;
    // The node is brought up to date first, since a stale world transform would put the centre in
    // the wrong place. The centre is then moved into the vehicle's space, where the box is aligned
    // with the axes even if the vehicle is turned.
    node->Update();
    const KQVector3 local = node->GetWorldTransform().InverseTransformPoint(centre);
    const KQBoundbox& box = GetBoundingBox();
    return KQSphereIntersectsBox(local, radius, box.GetMin(), box.GetMax());
}

void SimGroundVehicle::ApplyExplosionToLocations(VokSimController* source, bool forced, KQSimRoom* room,
                                                 const KQVector3& centre, const ExplosionData* explosion,
                                                 std::int32_t serial) {
    (void)room;
    if (!explosion) return;
    // A cheap test before the rays are cast. A forced blast skips it, so it is applied at any
    // distance its energy table still covers.
    if (!forced && !BlastReachesBox(centre, explosion->GetBlastRadius())) return;
    float distance = 0.0f;
    KQVector3 direction;
    if (!FindBlastLocation(forced, centre, distance, direction)) return;
    ApplyExplosion(source, explosion, 0, forced, false, true, true, nullptr, distance, centre, direction, true);
    // Stored only once the blast has been applied; the early returns above leave the old serial in
    // place.
    SetLastExplosionSerial(serial);
}

void SimGroundVehicle::ApplyShapedExplosionToLocations(VokSimController* source, bool forced, KQSimRoom* room,
                                                       const KQVector3& centre, std::int32_t unused,
                                                       const KQPlane& dividingPlane, const KQPlane* frontPlanes,
                                                       const KQPlane* rearPlanes, const ExplosionData* explosion,
                                                       std::int32_t serial) {
    (void)room;
    (void)unused;
    if (!explosion || !frontPlanes || !rearPlanes) return;
    // The vehicle's position alone picks the side, even if its box straddles the plane; a position
    // exactly on the plane counts as front. The side decides both the radius and the set of cone
    // planes.
    const bool front = dividingPlane.DistanceTo(GetVehiclePosition()) >= 0.0f;
    const float radius = front ? explosion->GetBlastRadius() : explosion->GetBackBlastRadius();
    if (!forced && !BlastReachesBox(centre, radius)) return;
    // Inside the cone of the vehicle's side unless one plane has every corner of the box
    // behind it.
    const KQPlane* cone = front ? frontPlanes : rearPlanes;
    const KQBoundbox& box = GetBoundingBox();
    bool inside = true;
    // Goes through the four planes and stops at the first with no corner on its front side. The
    // bits of c pick the corner: c = 5 takes max x, min y and max z. The test is generous: a box
    // just off an edge of the cone may still count as inside.
    for (int k = 0; k < 4 && inside; ++k) {
        bool anyInFront = false;
        for (int c = 0; c < 8 && !anyInFront; ++c) {
            const KQVector3 corner((c & 1) ? box.GetMax().x : box.GetMin().x, (c & 2) ? box.GetMax().y : box.GetMin().y,
                                   (c & 4) ? box.GetMax().z : box.GetMin().z);
            anyInFront = cone[k].DistanceTo(LocalToWorld(corner)) >= 0.0f;
        }
        inside = anyInFront;
    }
    float distance = 0.0f;
    KQVector3 direction;
    if (!FindBlastLocation(forced, centre, distance, direction)) return;
    // A vehicle outside the cone is still hit, but with energy table 0 or 1 in place of 2 or 3.
    ApplyExplosion(source, explosion, 0, forced, true, front, inside, inside ? cone : nullptr, distance, centre,
                   direction, true);
    SetLastExplosionSerial(serial);
}

// --- What every console shows

void SimGroundVehicle::ApplyVehicleDamage(std::uint32_t hit, std::uint16_t flags, const KQVector3& point,
                                          const KQVector3& direction) {
    if (IsDisabled()) return;
    // A truck marks itself damaged in the base (streamed with the vehicle).
    if (StopsWithoutDriver()) SetGroundVehicleFlag(true);
    if (flags & kDamage_EngineBlock) {
        KQASSERT(mEngineBlockExists && "mEngineBlockExists");
        mEngineBlockEffectShown = true;
    }
    if (IsDestructionStarted()) {
        // A direct hit's effect is moved 0.2 along the direction, which points away from the
        // vehicle, so it does not start inside the hull. Other hits show it at the point itself.
        const KQVector3 at = (flags & kDamage_DirectHit) ? point + direction * kDirectHitEffectOffset : point;
        KQNode* node = GetNode();
        const auto type = static_cast<std::uint8_t>(TypeBits(hit));
        KQSendMessage(kMsgID_DisplayVehcileExplosionEffect, KQMessageRoute::SendScope0(kSystemChannel_Sim),
                      [&](KQGameMessage* msg) {
                          msg->AddPayload(at);
                          // Sent as a raw pointer, which means something only in this process, so
                          // the message must not leave the console.
                          msg->AddPayload(static_cast<void*>(node));
                          msg->AddPayload(static_cast<unsigned char>(type));
                      });
    }
    // The death time is written once, and the check keeps a repeated message from starting the
    // wreck's look and sounds again.
    if (!mState.IsDead() && (flags & kDamage_Destroyed)) {
        mState.mTimeOfDeath = KQClockMgr::GameTime();
        ShowDestruction(flags, point);
    }
}

// Destroys the vehicle on this console only: it sends no damage message, scores nothing and does
// not tell the AI. A dead vehicle is left alone.
void SimGroundVehicle::TriggerDestruction() {
    if (mState.IsDead()) return;
    mState.mTimeOfDeath = KQClockMgr::GameTime();
    ShowDestruction(kDamage_Explosion, GetWorldPosition());
}

void SimGroundVehicle::ShowDestruction(std::uint16_t flags, const KQVector3& point) {
    (void)flags;
    (void)point;
    StopWeapons();
    // Heard once the sound pieces play them.
    if (KQAudioController* audio = GetAudioController()) audio->PlayDestroyedSounds();
    // Engine damage that runs out its countdown does not set the mark, so it ends here with a
    // burning hull; a burst gas tank or a lethal blast sets it and goes on to the break-up.
    if (!IsDestructionStarted()) {
        // The hull stays where it is, burning.
        if (IVokEffectsMgr* effects = IVokEffectsMgr::Get())
            effects->CreateComboEffect(IVokEffectsMgr::kPreset_Smoke, kBurningOffset, KQVector3(0.0f, 0.0f, 1.0f),
                                       dynamic_cast<KQNode*>(mBody), nullptr, nullptr, 1.0f, 0.0f, kBurningDuration,
                                       0.0f, 1.0f);
        return;
    }
    // The vehicle breaks apart: its own bodies leave the world to its pieces.
    if (SimScenePhysics* physics = SimScene::Get() ? SimScene::Get()->GetPhysics() : nullptr) {
        // The driving action goes first, so that the physics world does not step it with a chassis
        // that has left. The bodies are only taken out of the world here, not deleted, and
        // IsInWorld keeps one from being removed twice.
        if (mGroundVehicleAction) physics->RemoveAction(mGroundVehicleAction.get());
        if (mChassisBody && mChassisBody->IsInWorld()) physics->RemoveRigidBody(mChassisBody);
        for (plat::phys::RigidBody* wheel : mWheelRigidBodies)
            if (wheel && wheel->IsInWorld()) physics->RemoveRigidBody(wheel);
    }
    // Both sides' doors go with the hull: a door body left behind would stand invisible
    // in the wreck's place.
    ReleaseDoorBodies(true);
    ReleaseDoorBodies(false);
    if (HasTreads() && mTreadsNode) mTreadsNode->SetStateFlag(true);
}
