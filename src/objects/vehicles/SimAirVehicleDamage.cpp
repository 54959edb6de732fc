// The damage of helicopters and jets: gunshots and explosions decided where the hit is found,
// kMsgID_VehicleDamaged from the simulation's master carrying the outcome to every console,
// the helicopter's four seconds of burning after a fatal gunshot, its fireball and the
// passengers a destroying blast reaches, and the reports to the rules manager and the AI.
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "data/equipment/ExplosionData.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/VehicleFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "human/soldier/SimHuman.h"
#include "objects/vehicles/IVehicleDamageEvents.h"
#include "objects/vehicles/SimHelicopter.h"
#include "objects/vehicles/SimJet.h"
#include "platform/physics/PhysBody.h"
#include "scene/node/KQNode.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/forces/ISimForceAI.h"
#include "sound/controllers/KQAudioController.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace air_damage {

// The bits combine. A fatal blast that leaves the damage energy at 0 goes out as kDestroyed |
// kExplosion | kFatal, 0x0D. ApplyVehicleDamage acts on kDestroyed, so kFatal alone brings nothing
// down.
constexpr std::uint16_t kDestroyed = 0x01;
constexpr std::uint16_t kGunshot = 0x02;
constexpr std::uint16_t kExplosion = 0x04;
constexpr std::uint16_t kFatal = 0x08;
// The explosion kinds that bring an air vehicle down (a jet only the second).
constexpr std::int32_t kHeavyExplosion = 1;
constexpr std::int32_t kAntiTankExplosion = 2;
constexpr const char* kFireball = "propane_tank_explosion";

// The payload has no field names, so a reader has to take the five values in this order and at
// these widths. The point is the round's impact or the blast's centre, depending on the flags.
void SendVehicleDamaged(std::uint32_t vehicleID, std::uint32_t hit, std::uint16_t flags, const KQVector3& point,
                        const KQVector3& direction) {
    KQSendMessage(kMsgID_VehicleDamaged, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(vehicleID));
        msg->AddPayload(static_cast<unsigned int>(hit));
        msg->AddPayload(static_cast<unsigned short>(flags));
        msg->AddPayload(point);
        msg->AddPayload(direction);
    });
}

// The vehicle's AI hears of every hit (its helicopter or jet AI makes the soldiers below run).
void NotifyVehicleAI(std::uint32_t vehicleID, bool destroyed = true) {
    // The default is a destroyed vehicle, so a caller that reports a mere hit has to pass false.
    if (ISimForceAI* ai = ISimForceAI::Get()) ai->NotifyVehicleDamaged(vehicleID, destroyed);
}

// The team that answers for a hit: the soldier's, else the controller's that caused it.
bool SameTeam(const VokSimController& vehicle, const VokSimController* soldier, const VokSimController* cause) {
    // With neither a soldier nor a cause the answer is false, so a hit nobody answers for does not
    // count as friendly.
    const VokSimController* responsible = soldier ? soldier : cause;
    return responsible && responsible->GetTeam() == vehicle.GetTeam();
}

// The round's kill energy at its range, logged; 0 for a gun the data does not know.
float KillEnergy(const GunshotHit& hit, float scale) {
    IVokDataMgr* data = IVokDataMgr::Get();
    const GunFile* gun = data ? data->GetGun(hit.mItemDataID) : nullptr;
    KQASSERT((!gun || hit.mRange <= gun->GetMaxRange()) && "distance <= gun.GetMaxRange()");
    const float energy = gun ? gun->ComputeKillCoefficient(hit.mRange) * scale : 0.0f;
    KQChannelLine(0, "Air vehicle hit with kill energy ", energy);
    // A NaN or an infinity becomes 0 here because the callers add the excess to the stored damage
    // energy, and a NaN added once would stay there through every later sum.
    return std::isfinite(energy) ? energy : 0.0f;
}

// The impact of a round on the vehicle's node, by the surface the round struck.
void ImpactEffect(const VokSimController& vehicle, std::uint32_t location, const KQVector3& point,
                  const KQVector3& direction, KQNode* node) {
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) {
        // The prop index sits above the room's low byte: prop 3 in room 2 gives 0x0302. The cast
        // to 16 bits keeps the low eight bits of the prop index.
        const auto surface =
            static_cast<std::uint16_t>((vehicle.UnpackPropIndex(location) << 8) | (vehicle.GetRoomID() & 0xFFu));
        effects->AddBullethole(point, direction, surface, node, 1);
    }
}

// The outcome of a blast on an air vehicle, shared by both kinds once their own part is done.
void ReportExplosion(SimVehicle& vehicle, VokSimController* source, const ExplosionData* explosion,
                     std::uint32_t location, bool fatal, bool wasDead, const KQVector3& centre,
                     const KQVector3& direction) {
    // The flags are read from the vehicle's damage energy, so a caller that brings the vehicle
    // down must set that energy to 0 before it calls this.
    std::uint16_t flags = kExplosion;
    if (vehicle.GetDamageEnergy() <= 0.0f) flags |= kDestroyed;
    if (fatal) flags |= kFatal;
    std::uint32_t hit = location;
    // The packing goes into a copy of the location, which then carries the low byte of the blast's
    // visual type to the receivers.
    SimVehicle::PackTypeBits(static_cast<std::uint32_t>(explosion->GetVisualType()) & 0xFFu, hit);
    SendVehicleDamaged(vehicle.GetGameObjectID(), hit, flags, centre, direction);
    SimHuman* responsible = SimHuman::ResponsibleSoldier(source);
    const bool friendly = SameTeam(vehicle, responsible, source);
    // Compares the state the caller sampled before the blast with the state after the message was
    // sent. A vehicle that was dead already gives false, so a wreck is not credited to anyone
    // again.
    const bool killed = !wasDead && vehicle.IsDead();
    if (killed && responsible) {
        vehicle.SetLastAttacker(responsible->GetGameObjectID());
        if (IVehicleDamageEvents* events = IVehicleDamageEvents::Get())
            events->NotifyVehicleDestroyed(responsible->GetGameObjectID(), vehicle.GetGameObjectID());
    }
    // A blast that does not kill is scored too, and so is one without a responsible soldier, who
    // is then passed as null. Blasts on a wreck are not scored.
    if (!wasDead)
        if (IVokRulesMgr* rules = IVokRulesMgr::Get()) rules->ScoreVehicleHit(&vehicle, responsible, killed, friendly, 1);
    NotifyVehicleAI(vehicle.GetGameObjectID(), (flags & kDestroyed) != 0);
}

// A blast is fatal when it struck directly or its energy passes the vehicle's armour.
bool IsFatal(const SimVehicle& vehicle, const ExplosionData& explosion, bool shaped, bool inFront, bool inCone,
             bool direct, float distance) {
    // A shaped charge picks one of four energy sets: 0 in front, 1 behind, and 2 more inside the
    // cone, so a hit from behind inside the cone uses set 3. A blast that is not shaped uses set
    // 0.
    const std::uint32_t set = shaped ? (inFront ? 0u : 1u) + (inCone ? 2u : 0u) : 0u;
    const float energy = explosion.GetKillEnergy(set, distance);
    const VehicleFile* file = vehicle.GetVehicleData();
    // A direct hit needs neither a valid energy nor the vehicle's data. Without that data no other
    // blast is fatal, and an energy equal to the armour's limit is not enough.
    return direct || (std::isfinite(energy) && file && energy > file->GetMinKillEnergyToDamage());
}

// A blast is taken at all only by a vulnerable vehicle that is not disabled, and with its data.
bool TakesBlast(const SimVehicle& vehicle, const ExplosionData* explosion, bool first) {
    // True also promises that the explosion is not null, which lets both ApplyExplosion methods
    // dereference it without a test of their own.
    if (!vehicle.IsVulnerable() || vehicle.IsDisabled()) return false;
    KQASSERT(first && "firstDamage");
    return explosion != nullptr;
}

}  // namespace air_damage

using namespace air_damage;

// --- Helicopter

void SimHelicopter::ApplyGunshot(const GunshotHit& hit, float& scale) {
    // Nothing is sent from here, not even for a fatal round: that round starts the burn, and
    // RunBurn sends the destruction when the time is up. An early return leaves the caller's scale
    // as it was.
    if (!IsVulnerable() || IsDisabled()) return;
    const float energy = KillEnergy(hit, scale);
    // Cleared only after KillEnergy has used it. The caller gets 0 back whether or not the armour
    // held.
    scale = 0.0f;
    const VehicleFile* file = GetVehicleData();
    // Only the part above the armour counts: a round of 80 against a limit of 50 adds 30. Without
    // the vehicle's data the limit is 0 and damage adds up, but the burn below cannot start.
    const float excess = energy - (file ? file->GetMinKillEnergyToDamage() : 0.0f);
    if (excess > 0.0f) {
        SetDamageEnergy(GetDamageEnergy() + excess);
        KQChannelLine(0, "Air vehicle now at ", GetDamageEnergy(), " damage");
        // Every further hit above the armour starts the burn again.
        if (file && GetDamageEnergy() > file->GetKillEnergyForDeath()) {
            // The attacker is noted now because the shooter is no longer at hand when the burn
            // ends.
            SetDying(true, kBurnTime);
            if (hit.mShooter) SetLastAttacker(hit.mShooter->GetGameObjectID());
        }
    }
    ImpactEffect(*this, hit.mLocation, hit.mPoint, hit.mNormal, GetNode());
    NotifyVehicleAI(GetGameObjectID(), false);
}

// Counts the burn down and destroys the helicopter when it runs out. The negated test also turns
// away a NaN step. A timer that lands exactly on 0 still burns until the next step: 0.02 s left
// and a step of 0.03 s ends it, a step of 0.02 s does not.
void SimHelicopter::RunBurn(float dt) {
    if (!IsDying() || !(dt > 0.0f)) return;
    const float left = GetDyingTimer() - dt;
    if (left >= 0.0f) {
        SetDying(true, left);
        return;
    }
    // Cleared before the message goes out, so that a further call returns at the top and the
    // destruction is sent once per burn.
    SetDying(false, 0.0f);
    const KQVector3 at = GetWorldPosition();
    // No single round ends the burn, so the location is 0 and the direction a fixed axis. kGunshot
    // is still set, since ApplyVehicleDamage asserts that a message without it is an explosion.
    SendVehicleDamaged(GetGameObjectID(), 0, kDestroyed | kGunshot, at, KQVector3(1.0f, 0.0f, 0.0f));
    NotifyVehicleAI(GetGameObjectID());
    // A blast during the burn may have blown the helicopter up already; the fireball is then not
    // made twice.
    if (!mDestroyed) BlowUp(at);
}

// Takes the body out of the physics and makes the sound and the fireball. It does not record the
// death, which ApplyVehicleDamage does from the message. Callers test mDestroyed first, as nothing
// in here stops a second fireball.
void SimHelicopter::BlowUp(const KQVector3& position) {
    mDestroyed = true;
    if (mHavokRigidBody && mHavokRigidBody->IsInWorld()) {
        SimScene* scene = SimScene::Get();
        if (SimScenePhysics* physics = scene ? scene->GetPhysics() : nullptr) physics->RemoveRigidBody(mHavokRigidBody);
    }
    if (KQAudioController* audio = GetAudioController()) audio->PlayExplosionSound();
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get())
        effects->CreateNamedComboEffect(kFireball, position, KQVector3(1.0f, 0.0f, 0.0f), nullptr, nullptr, nullptr,
                                        1.0f, 0.0f, 2.0f, 0.0f, 1.0f);
}

void SimHelicopter::ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location,
                                   bool forced, bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes,
                                   float distance, const KQVector3& centre, const KQVector3& direction, bool first) {
    (void)conePlanes;
    if (!TakesBlast(*this, explosion, first)) return;
    // Sampled before anything changes, because ReportExplosion needs the old state to tell a kill
    // from a hit on a wreck.
    const bool wasDead = IsDead();
    const bool fatal = IsFatal(*this, *explosion, shaped, inFront, inCone, forced, distance);
    const std::int32_t kind = explosion->GetVisualType();
    // Being fatal is not enough: the blast must also be of kind 1 or 2 or come from a vehicle. Any
    // other fatal blast leaves the damage energy alone and is just reported, as 0x0C when that
    // energy is above 0.
    if (fatal && (kind == kHeavyExplosion || kind == kAntiTankExplosion || (source && source->IsSimVehicle()))) {
        // Zero is what ReportExplosion reads as destroyed, so this has to come before it.
        SetDamageEnergy(0.0f);
        if (!mDestroyed) BlowUp(GetWorldPosition());
        BlastPassengers(source, explosion, centre);
    }
    ReportExplosion(*this, source, explosion, location, fatal, wasDead, centre, direction);
}

// Passes the blast on to each living rider, one damage location at a time, with the distance and
// direction measured anew from the centre to that location.
void SimHelicopter::BlastPassengers(VokSimController* source, const ExplosionData* explosion, const KQVector3& centre) {
    for (const SimVehicleSeat& seat : mSeats) {
        if (!seat.mOccupied) continue;
        VokSimController* rider = sim_lookup::GetVokSimController(seat.mRiderID);
        if (!rider || rider->IsDead()) continue;
        const KQVector3 bone = rider->GetBonePosition(kPassengerBlastBone) - centre;
        // One bone decides for the whole rider: beyond the radius, none of his locations is hit,
        // even one that lies nearer. The squares are compared to save a root.
        if (bone.LengthSquared() > kPassengerBlastRadiusSquared) continue;
        const std::uint32_t count = rider->GetNumberOfExplosionDamageLocations();
        for (std::uint32_t j = 0; j < count; ++j) {
            const KQVector3 toRider = rider->GetExplosionDamageLocation(j) - centre;
            const float length = toRider.Length();
            // A location exactly at the centre has no direction; the zero vector avoids a division
            // by 0.
            const KQVector3 along = length > 0.0f ? toRider * (1.0f / length) : KQVector3(0.0f, 0.0f, 0.0f);
            std::uint32_t hit = 0;
            rider->SetExplosionLocationBone(j, hit);
            // Only location 0 is passed as the first damage, so the rider can tell the later calls
            // as parts of the same blast.
            rider->ApplyExplosion(source, explosion, hit, false, false, true, true, nullptr, length, centre, along,
                                  j == 0);
            rider->SetLastExplosionSerial(GetLastExplosionSerial() + 1);
        }
    }
}

void SimHelicopter::ApplyVehicleDamage(std::uint32_t location, std::uint16_t flags, const KQVector3& point,
                                       const KQVector3& direction) {
    (void)location;
    (void)point;
    (void)direction;
    // A gunshot's impact was made where it was found.
    if (!(flags & kGunshot)) KQASSERT((flags & kExplosion) && "damageFlags & kVehicleApplyExplosionDamageFlag");
    // The time of death is set once: a repeated message, or one that follows Explode, ends here
    // and does not run the sequence again.
    if (mState.IsDead() || !(flags & kDestroyed)) return;
    mState.mTimeOfDeath = KQClockMgr::GameTime();
    RunDestructionSequence();
}

// Stops the weapons and the rotor and plays the sounds. It has no guard of its own, so both
// callers test for death and set the time of death first.
void SimHelicopter::RunDestructionSequence() {
    StopWeapons();
    mBladesOn = false;
    mBladesBlurred = false;
    mRotorRate = 0.0f;
    ShowBlurred(false);
    if (KQAudioController* audio = GetAudioController()) audio->PlayDestroyedSounds();
}

// Kills the helicopter on this console alone: no message, score or fireball, just the time of
// death and the sequence.
void SimHelicopter::Explode() {
    if (mState.IsDead()) return;
    mState.mTimeOfDeath = KQClockMgr::GameTime();
    RunDestructionSequence();
}

void SimHelicopter::TriggerDestruction() { Explode(); }

// --- Jet

void SimJet::ApplyGunshot(const GunshotHit& hit, float& scale) {
    // A jet has no burn: the round that takes it past its limit destroys it through the message
    // sent below.
    if (!IsVulnerable() || IsDisabled()) return;
    const bool wasDead = IsDead();
    const float energy = KillEnergy(hit, scale);
    scale = 0.0f;
    const VehicleFile* file = GetVehicleData();
    const float excess = energy - (file ? file->GetMinKillEnergyToDamage() : 0.0f);
    bool fatal = false;
    if (excess > 0.0f) {
        SetDamageEnergy(GetDamageEnergy() + excess);
        // The sum decides, not the single round: with a limit of 200, an energy of 180 and an
        // excess of 30 make 210, which is fatal.
        fatal = file && GetDamageEnergy() > file->GetKillEnergyForDeath();
    }
    KQChannelLine(0, "Air vehicle now at ", GetDamageEnergy(), " damage");
    const std::uint16_t flags = fatal ? (kDestroyed | kGunshot) : kGunshot;
    // Sent for a round the armour stopped and for a wreck as well, because the jet's impact effect
    // is made in ApplyVehicleDamage when the message arrives.
    SendVehicleDamaged(GetGameObjectID(), hit.mLocation, flags, hit.mPoint, hit.mNormal);
    if (wasDead) return;
    if (!(flags & kDestroyed)) NotifyVehicleAI(GetGameObjectID(), false);
    SimHuman* responsible = SimHuman::ResponsibleSoldier(hit.mShooter);
    if (IVokRulesMgr* rules = IVokRulesMgr::Get())
        rules->ScoreVehicleHit(this, responsible, (flags & kDestroyed) != 0, SameTeam(*this, responsible, hit.mShooter),
                               0);
    // The AI gets one call per round: a mere hit is told before the score, a destruction after it.
    if (flags & kDestroyed) NotifyVehicleAI(GetGameObjectID());
}

void SimJet::ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location,
                            bool forced, bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes,
                            float distance, const KQVector3& centre, const KQVector3& direction, bool first) {
    (void)conePlanes;
    if (!TakesBlast(*this, explosion, first)) return;
    const bool wasDead = IsDead();
    const bool fatal = IsFatal(*this, *explosion, shaped, inFront, inCone, forced, distance);
    // A heavy blast (kind 1) does not bring a jet down.
    if (fatal && (explosion->GetVisualType() == kAntiTankExplosion || (source && source->IsSimVehicle())))
        SetDamageEnergy(0.0f);
    // Reached whether or not the jet came down. A fatal blast of kind 1 that no vehicle caused
    // goes out without kDestroyed while the damage energy is above 0.
    ReportExplosion(*this, source, explosion, location, fatal, wasDead, centre, direction);
}

void SimJet::ApplyVehicleDamage(std::uint32_t location, std::uint16_t flags, const KQVector3& point,
                                const KQVector3& direction) {
    // The impact comes before the test for death so that rounds still mark a wreck.
    if (flags & kGunshot) {
        ImpactEffect(*this, location, point, direction, GetNode());
    } else {
        KQASSERT((flags & kExplosion) && "damageFlags & kVehicleApplyExplosionDamageFlag");
    }
    if (mState.IsDead() || !(flags & kDestroyed)) return;
    mState.mTimeOfDeath = KQClockMgr::GameTime();
}

// Sets just the time of death; unlike the helicopter, the jet has no sequence to run here.
void SimJet::Explode() {
    if (mState.IsDead()) return;
    mState.mTimeOfDeath = KQClockMgr::GameTime();
}
