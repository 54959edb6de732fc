// The sound manager's shots: the near-miss test of a bullet's line against the nearest
// listener, and the whiz, crack, impact and hit sounds of the three shot messages.
#include <cfloat>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/KQPlayerID.h"
#include "sim/IVokObjectMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/IVokSimController.h"
#include "sim/objects/KQGameObject.h"
#include "sound/VokSoundMgr.h"
#include "sound/controllers/GunshotHitController.h"

namespace {

// Within this of the weapon a listener hears no pass; the closest point must lie beyond 12.
constexpr float kNearWeaponSquared = 5.29f;
constexpr float kDownRangeSquared = 144.0f;
// Squared distances from the listener to the bullet's line: up to 0.5 is a crack, beyond that up
// to 3 a whiz.
constexpr float kCrackSquared = 0.25f;
constexpr float kWhizSquared = 9.0f;
// An impact is heard within 20; its whiz only beyond 15 of the weapon.
constexpr float kNearHitSquared = 400.0f;
constexpr float kHitWhizSquared = 225.0f;
constexpr std::int16_t kLocalHitVolume = -300;
// The highest surface number the two hit handlers accept; the object handler also lets kNoSurface
// through.
constexpr std::uint32_t kLastSurface = 107;

// Null when there is no object manager, no object with the id, or no simulation interface on it;
// the handlers drop the message in each case.
IVokSimController* FindObject(std::uint32_t id) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    KQGameObject* object = objects ? objects->GetGameObject(id) : nullptr;
    return object ? object->GetSimControllerInterface() : nullptr;
}

bool SimulationRunning() {
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    return sim && sim->IsSimulationRunning();
}

// The firer's console may report its own shots.
bool MaySendShot(const KQGameMessage* msg, const IVokSimController& firer, const char* who) {
    // Either right is enough. The second is built from the firer's owner, so the handlers must
    // find the firer before they can ask.
    return KQMaySend(msg,
                     {KQSenderRight::MasterOf(kSystemChannel_Sim),
                      KQSenderRight::OwnerOf(KQPlayerID::Make(firer.GetOwner(), 0).GetByte())},
                     who);
}

bool IsHeavy(const IVokSimController& firer) { return firer.IsSimGun() || firer.HasTurrets(); }

// The angle in radians between the surface normal and the way back to the weapon.
float Incidence(const KQVector3& normal, const KQVector3& hit, const KQVector3& weapon) {
    const KQVector3 back = weapon - hit;
    const float lengths = std::sqrt(back.LengthSquared() * normal.LengthSquared());
    // Written as a negation so that NaN is caught along with zero. A zero normal therefore gives
    // an angle of 0, which the object handler relies on when it has no normal.
    if (!(lengths > 0.0f)) return 0.0f;
    float c = (back.x * normal.x + back.y * normal.y + back.z * normal.z) / lengths;
    // Rounding can carry the cosine just past 1, where acos returns NaN. Example: normal (0,1,0)
    // and back (3,4,0) give 4 / 5 = 0.8, about 0.64 radians.
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    return std::acos(c);
}

// NaN fails every ordered comparison and would slip past the distance tests below, so the handlers
// turn such vectors away first.
bool Finite(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Projects the listener onto the line. Weapon at the origin, fire (2,0,0), listener (20,0,2):
// along is 40, divided by 4 gives 10, closest is (20,0,0) and the result 4, a whiz. The line has
// no far end, so the caller must account for where the bullet stopped. The first two early returns
// leave closest untouched, which is why callers preset it to the weapon.
float VokSoundMgr::NearMissDistance(const KQVector3& weapon, const KQVector3& fire, const KQVector3& listener,
                                    bool strictlyAhead, KQVector3& closest) {
    const KQVector3 toListener = listener - weapon;
    if (toListener.LengthSquared() <= kNearWeaponSquared) return -1.0f;
    const float along = toListener.x * fire.x + toListener.y * fire.y + toListener.z * fire.z;
    // The flag decides whether exactly 0 goes on. If it does, closest falls on the weapon and the
    // down-range test still returns -1.
    if (strictlyAhead ? along < 0.0f : along <= 0.0f) return -1.0f;
    const float fireSquared = fire.LengthSquared();
    // Dividing by the squared length makes the result independent of the length of fire; a zero
    // vector falls back to the weapon instead of dividing by zero.
    closest = fireSquared > 0.0f ? weapon + fire * (along / fireSquared) : weapon;
    if ((closest - weapon).LengthSquared() <= kDownRangeSquared) return -1.0f;
    return (listener - closest).LengthSquared();
}

VokSoundMgr::NearMiss VokSoundMgr::ClassifyNearMiss(float distanceSquared) {
    // This test must come first: the -1 of a test that did not run would otherwise pass as a
    // crack. Crack precedes whiz because its range lies inside the whiz range.
    if (distanceSquared < 0.0f) return kNearMiss_None;
    if (distanceSquared <= kCrackSquared) return kNearMiss_Crack;
    if (distanceSquared <= kWhizSquared) return kNearMiss_Whiz;
    return kNearMiss_None;
}

void VokSoundMgr::PlayWhiz(const KQVector3& point, const KQVector3& direction) {
    MovingEmitter* emitter = GetMovingEmitter();
    if (!emitter) return;
    const std::int32_t r = mRandom.IntRange(0, 100);
    // Roughly nine draws in ten take the first range of sounds, the rest the second.
    const std::int32_t soundID = r > 10 ? mRandom.IntRange(170, 192) : mRandom.IntRange(349, 355);
    emitter->Setup(EmitterParams(soundID, false));
    // Clears the reverb bit alone; the flags are read back after Setup so that the other routing
    // bits stay as they were.
    emitter->SetPlayFlags(emitter->GetPlayParams().mRoutingFlags & ~kAudioRoute_Reverb);
    const float length = direction.Length();
    // Launch gets a unit direction; a zero one becomes the x axis, which avoids a division by
    // zero.
    emitter->Launch(point, length > 0.0f ? direction * (1.0f / length) : KQVector3(1.0f, 0.0f, 0.0f), mRandom);
    emitter->Play(false, 0.0f);
}

void VokSoundMgr::PlayCrack(const KQVector3& point) {
    // The id is drawn before the emitter is requested because GetEmitter takes it, so a dry pool
    // still uses up one draw.
    const std::int32_t soundID = mRandom.IntRange(193, 202);
    Emitter* emitter = GetEmitter(soundID);
    if (!emitter) return;
    emitter->Setup(EmitterParams(soundID, false));
    emitter->SetPlayFlags(emitter->GetPlayParams().mRoutingFlags & ~kAudioRoute_Reverb);
    emitter->SetPosition(point);
    emitter->Play(false, 0.0f);
}

void VokSoundMgr::PlayLocalPlayerHit() {
    const std::int32_t soundID = mRandom.IntRange(206, 211);
    Emitter* emitter = GetEmitter(soundID);
    if (!emitter) return;
    // No position is set here, unlike in PlayCrack.
    emitter->Setup(EmitterParams(soundID, true));
    emitter->SetPlayFlags(emitter->GetPlayParams().mRoutingFlags & ~kAudioRoute_Reverb);
    emitter->SetVolume(kLocalHitVolume, true);
    emitter->Play(false, 0.0f);
}

void VokSoundMgr::PlayGunshotHit(const KQVector3& weapon, const KQVector3& hit, std::int32_t surface, float angle,
                                 bool heavy, bool whiz) {
    GunshotHitController* controller = mAudioControllers.CreateGunshotHitController();
    if (!controller) {
        KQASSERT(false);
        return;
    }
    // This stays squared, both for the controller and for the whiz test: a hit 10 from the weapon
    // gives 100 and no whiz, one at 20 gives 400 and may have it.
    const float distance = (hit - weapon).LengthSquared();
    controller->Start(hit, surface, angle, distance, heavy, whiz && distance > kHitWhizSquared);
}

void VokSoundMgr::PlayNearMiss(NearMiss found, const KQVector3& point, const KQVector3& direction) {
    if (found == kNearMiss_Whiz) PlayWhiz(point, direction);
    if (found == kNearMiss_Crack) PlayCrack(point);
}

// 830: a bullet struck the world.
void VokSoundMgr::HandleGunshotHitWorld(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSoundMgr::HandleGunshotHitWorld";
    if (!SimulationRunning()) return;
    if (!msg || !KQHasPayloads(msg,
                               {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3, kClassID_KQFloat3,
                                kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQUShort},
                               kWho))
        return;
    IVokSimController* firer = FindObject(msg->GetPayloadUInt(0));
    if (!firer || !MaySendShot(msg, *firer, kWho)) return;
    const KQVector3 weapon = msg->GetPayloadFloat3(2);
    const KQVector3 fire = msg->GetPayloadFloat3(3);
    const KQVector3 hit = msg->GetPayloadFloat3(4);
    const KQVector3 normal = msg->GetPayloadFloat3(5);
    if (!Finite(weapon) || !Finite(fire) || !Finite(hit) || !Finite(normal)) return;
    // The listener is chosen by nearness to the hit, not to the weapon or the bullet's path.
    const IVokSimController* listener = GetNearestListener(hit);
    KQVector3 ear;
    if (!listener || !GetNearestListenerPosition(hit, ear)) return;
    // Reported ahead of the distance test, so hits too far away to be heard count as well.
    if (mSpeech) mSpeech->AddCombatNoise(ear, hit);
    const bool near = (hit - ear).LengthSquared() <= kNearHitSquared;
    // FLT_MAX stands for no measured pass and makes the final comparison fail.
    float passed = FLT_MAX;
    KQVector3 closest = weapon;
    if (listener != firer) {
        const float d = NearMissDistance(weapon, fire, ear, false, closest);
        if (d >= 0.0f) passed = d;
    }
    const NearMiss found = ClassifyNearMiss(passed == FLT_MAX ? -1.0f : passed);
    if (near) {
        // The surface is the upper byte: 0x0503 gives 5.
        const std::uint32_t surface = (msg->GetPayloadUShort(6) >> 8) & 0xFFu;
        if (surface > kLastSurface) return;
        PlayGunshotHit(weapon, hit, static_cast<std::int32_t>(surface), Incidence(normal, hit, weapon), IsHeavy(*firer),
                       found != kNearMiss_None);
    }
    // The pass sounds only if the line came closer to the ear than the hit did, and it can sound
    // together with the impact.
    if (passed < (hit - ear).LengthSquared()) PlayNearMiss(found, closest, fire);
}

// 831: a bullet struck a simulated object.
void VokSoundMgr::HandleGunshotHitController(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSoundMgr::HandleGunshotHitController";
    if (!SimulationRunning()) return;
    if (!msg || !KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3, kClassID_KQUInt, kClassID_KQUInt},
                               kWho))
        return;
    IVokSimController* firer = FindObject(msg->GetPayloadUInt(0));
    IVokSimController* target = FindObject(msg->GetPayloadUInt(3));
    if (!firer || !target || !MaySendShot(msg, *firer, kWho)) return;
    // Signed, so that a negative slot can be refused before the cast turns it into a huge index.
    const std::int8_t slot = msg->GetPayloadChar(1);
    const KQVector3 fire = msg->GetPayloadFloat3(2);
    const std::uint32_t info = msg->GetPayloadUInt(4);
    if (slot < 0 || !Finite(fire)) return;
    // This message carries no weapon position, so the firer's muzzle is asked for it.
    const KQVector3 weapon = firer->GetMuzzlePoint(static_cast<std::uint32_t>(slot));
    const bool human = target->IsSimHuman();
    // A soldier's hit is at the bone struck; another object's at the impact point it reports.
    KQVector3 hit;
    KQVector3 normal(0.0f, 0.0f, 0.0f);
    if (human) {
        hit = target->GetBonePosition(info);
    } else if (msg->GetPayloadCount() >= 7 && msg->GetPayload(5) && msg->GetPayload(6) &&
               msg->GetPayload(5)->GetClassID() == kClassID_KQFloat3 &&
               msg->GetPayload(6)->GetClassID() == kClassID_KQFloat3) {
        // These two payloads lie outside the five checked at the top, hence the count, null and
        // class tests before they are read.
        hit = msg->GetPayloadFloat3(5);
        normal = msg->GetPayloadFloat3(6);
    } else {
        // The normal stays zero here, so the angle comes out as 0.
        hit = target->GetTargetPoint();
    }
    if (!Finite(hit) || !Finite(normal) || !Finite(weapon)) return;
    const IVokSimController* listener = GetNearestListener(hit);
    KQVector3 ear;
    if (!listener || !GetNearestListenerPosition(hit, ear)) return;
    if (mSpeech) mSpeech->AddCombatNoise(ear, hit);
    const bool near = (hit - ear).LengthSquared() <= kNearHitSquared;
    std::uint32_t surface = GunshotHitController::kNoSurface;
    float angle = 0.0f;
    if (near) {
        surface = (info >> 8) & 0xFFu;
        if (surface > kLastSurface && surface != static_cast<std::uint32_t>(GunshotHitController::kNoSurface)) return;
        if (!human) angle = Incidence(normal, hit, weapon);
    }
    KQVector3 closest = weapon;
    const float d = listener == firer ? -1.0f : NearMissDistance(weapon, fire, ear, false, closest);
    const NearMiss found = ClassifyNearMiss(d);
    // A distant hit leaves just the pass. For a near one no separate pass is played; the finding
    // becomes the impact's whiz flag instead.
    if (!near) {
        PlayNearMiss(found, closest, fire);
        return;
    }
    // The local player's own hit sound replaces the impact on the surface.
    if (target->IsLocalPlayerControlled()) {
        PlayLocalPlayerHit();
        return;
    }
    PlayGunshotHit(weapon, hit, static_cast<std::int32_t>(surface), angle, IsHeavy(*firer), found != kNearMiss_None);
}

// 832: a bullet hit nothing.
void VokSoundMgr::HandleGunshotMissed(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSoundMgr::HandleGunshotMissed";
    if (!SimulationRunning()) return;
    if (!msg || !KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3}, kWho)) return;
    IVokSimController* firer = FindObject(msg->GetPayloadUInt(0));
    if (!firer || !MaySendShot(msg, *firer, kWho)) return;
    const std::int8_t slot = msg->GetPayloadChar(1);
    const KQVector3 fire = msg->GetPayloadFloat3(2);
    if (slot < 0 || !Finite(fire)) return;
    const KQVector3 weapon = firer->GetMuzzlePoint(static_cast<std::uint32_t>(slot));
    // With no hit point to go by, the weapon's position picks the listener and also marks the
    // combat noise.
    const IVokSimController* listener = GetNearestListener(weapon);
    KQVector3 ear;
    if (!listener || !GetNearestListenerPosition(weapon, ear)) return;
    if (mSpeech) mSpeech->AddCombatNoise(ear, weapon);
    if (listener == firer) return;
    KQVector3 closest = weapon;
    // PlayNearMiss takes closest by reference, so it sees the point NearMissDistance wrote,
    // whatever order the arguments are evaluated in.
    PlayNearMiss(ClassifyNearMiss(NearMissDistance(weapon, fire, ear, true, closest)), closest, fire);
}
