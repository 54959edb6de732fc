// The simulation manager's shot handlers: the pellets of a gunshot, the host's checks of hits
// and misses, penetration, near-miss alerts, the relays of the shooting, magazine and fire-mode
// events, and the damage messages every console applies.
#include <cmath>

#include "assets/anim/MotionNames.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQLine3.h"
#include "core/math/KQQuat.h"
#include "core/math/KQRandom.h"
#include "core/object/KQPrimitives.h"
#include "data/equipment/GunFile.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/IHumanAIShots.h"
#include "sim/objects/ISimGun.h"
#include "sim/objects/ISimHuman.h"
#include "sim/payloads/HumanChangedMagazineData.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/druvo/DruvoAccess.h"
#include "simulation/shots/ISimImpactEffects.h"
#include "simulation/shots/SimCombatChecks.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

using namespace sim_combat;

namespace {

// Length in metres of a pellet's ray and of each leg after a penetration. A pellet that meets
// nothing within it is reported as a miss.
constexpr float kShotLength = 10000.0f;
// The ray mask when the gunshot message has its live-fire flag set. Its two bits are also set in
// kShotMask, so the live-fire mask is a subset of the ordinary one.
constexpr std::uint32_t kLiveFireMask = 0x81;
constexpr std::uint32_t kShotMask = 0x25F81;
constexpr std::uint32_t kSightMask = 1;
// Distance in metres from the line of a shot within which a soldier of another team notices it.
// With the silenced radius, one standing 2 m off the line notices nothing.
constexpr float kAlertRadius = 4.0f;
constexpr float kSilencedAlertRadius = 1.0f;
// A miss has no point of impact to measure to, so the host takes this as the length of its path
// when it looks for soldiers to alert.
constexpr float kMissedAlertLength = 500.0f;
constexpr float kMinAlertLength = 0.01f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.14159265f;
// A shot passes through at most this many objects after the first.
constexpr std::uint32_t kMaxPenetrations = 16;
// The soldier's bones 0 "root_pelvis" to 25 "Forehead".
constexpr std::uint32_t kNumBoneTypes = 26;
// The game-info option of arcade play: every magazine change refills.
constexpr std::uint32_t kArcadeFlag = 1u << 11;

// These values index mFireReported, which gives each kind of message its own flag for a refusal
// already logged. A new kind needs room in that array.
enum ShotKind : std::uint32_t { kKind_WorldShot, kKind_ControllerShot, kKind_Missed, kKind_Fired };

// The payload is dereferenced without a test, so a handler must confirm the payload list with
// KQHasPayloads before it calls this.
std::uint32_t ReadID(const KQGameMessage* msg, std::uint32_t index) { return msg->GetPayloadChecked(index, kClassID_KQUInt)->GetUInt(); }

KQVector3 Vec(const KQGameMessage* msg, std::uint32_t index) { return msg->GetPayloadFloat3(index); }

// Directions from messages feed rotations and ray casts, so a NaN or infinite component is turned
// away, and so is a vector that is not of unit length, such as (0, 0, 0) or (2, 0, 0).
bool ValidDirection(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && v.IsUnit(); }

// False means that nothing was struck or that there is no scene, and the result is then not to be
// read. The ignored object is the one the ray starts from, either the shooter or the object just
// passed through, which it would otherwise meet first.
bool CastShot(const KQVector3& from, const KQVector3& direction, float length, const VokSimController* ignore,
              std::uint32_t mask, SimCastRayResult& hit) {
    const SimScene* scene = SimScene::Get();
    if (!scene) return false;
    return scene->CastRay(KQLine3(from, direction), hit, length, ignore, mask, true);
}

// A grenade or rocket launcher: its round is a projectile, launched, not a traced bullet.
bool IsLauncher(const IInventoryItem* item) {
    // A missing item, or one that is no firearm, ends up with the invalid motion type, which
    // matches neither launcher, so the answer is false without a special case.
    const IFirearm* gun = item && item->IsFirearm() ? item->GetFirearmConst() : nullptr;
    const std::int32_t motion = gun ? gun->GetWeaponMotionType() : kInvalidWeaponMotionType;
    return motion == kGrenadeLauncherWeaponMotionType || motion == kAT4WeaponMotionType;
}

// Null when there is no item or no data manager. Callers turn that into zero pellets or a maximum
// range of zero.
const GunFile* GunOf(const IInventoryItem* item) {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data && item ? data->GetGun(item->GetDataIndex()) : nullptr;
}

// The rights of a message about an object that its owner raises and the host relays.
bool FromOwnerOrHost(const KQGameMessage* msg, const VokSimController& object, const char* who) {
    // The host has to be in the list because it passes these events on itself, so the other
    // consoles receive them from it and not from the owner.
    return KQMaySend(msg, {OwnerOfObject(object), kSimMaster}, who);
}

// Called on the host when a shot ends in the world. HandleWorldDamaged then makes the impact
// effect on each console that receives it.
void SendWorldDamaged(const KQVector3& point, const KQVector3& normal, std::uint16_t flags) {
    KQSendMessage(kMsgID_WorldDamaged, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(point);
        msg->AddPayload(normal);
        msg->AddPayload(static_cast<unsigned short>(flags));
    });
}

}  // namespace

// Packs three values into 16 bits: the room id in bits 0 to 7, the surface in bits 8 to 14 and the
// flag in bit 15. Surface 3 in room 5 gives 0x0305, or 0x8305 with the flag set. No room is
// written as id 0.
std::uint16_t VokSimulationMgr::PackImpactFlags(std::int32_t surface, const KQSimRoom* room, bool flag) {
    const std::uint32_t id = room ? room->GetID() : 0;
    // Only eight bits are kept for the room. The mask below stops a larger id from spilling into
    // the surface bits, so 300 would be stored as 44.
    KQASSERT_TEXT(id < 256, "room->GetID() >= 0 && room->GetID() < 256");
    return static_cast<std::uint16_t>((id & 0xFFu) | ((static_cast<std::uint32_t>(surface) & 0x7Fu) << 8) |
                                      (flag ? 0x8000u : 0u));
}

// The common gate of the handlers for fired, missed and striking shots. It tests the state of the
// simulation first and asks the shooter to fire last, so FireWeapon is not called after the action
// has ended or before updates are active. The caller must have found the shooter already, since
// the pointer is used untested.
bool VokSimulationMgr::CheckShooter(VokSimController* shooter, std::int32_t item, const char* kind,
                                    const char* inactive, bool& reported, bool fire) {
    if (IsPostAction()) {
        KQChannelLine(0, "VokSimulationMgr: Got a ", kind, " message for ", shooter->GetActorName().CStr(),
                      " after transitioning to the after-action screen; ignoring");
        return false;
    }
    if (!AreObjectUpdatesActive()) {
        KQChannelLine(0, "VokSimulationMgr: Controller ", ObjectName{shooter}, inactive);
        return false;
    }
    if (fire && !shooter->FireWeapon(item)) {
        // The flag belongs to the caller's kind of message. It is set on the first refusal and not
        // cleared here, so a long run of refused shots logs one line, though each of them still
        // returns false.
        if (!reported) KQChannelLine(0, "VokSimulationMgr: Controller ", ObjectName{shooter}, " tried to fire weapon but couldn't");
        reported = true;
        return false;
    }
    return true;
}

// --- 828: the pellets of one shot, on the system that raised it

void VokSimulationMgr::HandleGunshot(KQGameMessage* msg) {
    // Turns one shot into messages: one result for each pellet, then a single
    // ControllerFiredWeapon for the shot as a whole. Nothing is damaged here. The host's handlers
    // below judge each reported result and apply it.
    static constexpr const char* kWho = "VokSimulationMgr::HandleGunshot";
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQFloat,
                             kClassID_KQBool},
                       kWho))
        return;
    const std::uint32_t shooterID = ReadID(msg, 0);
    const std::int8_t slot = msg->GetPayloadChar(1);
    const KQVector3 muzzle = Vec(msg, 2);
    const KQVector3 direction = Vec(msg, 3);
    const float range = msg->GetPayloadFloat(4);
    const bool liveFire = msg->GetPayloadBool(5);
    // The return that follows repeats the test, so a bad direction ends the shot even where the
    // assert lets execution go on.
    KQASSERT_TEXT(direction.IsUnit(), "direction.IsUnit()");
    if (!ValidDirection(direction)) return;
    VokSimController* shooter = FindController(shooterID);
    if (!KQVERIFY_TEXT(shooter, "controller")) return;
    IInventoryItem* item = ItemAt(shooter, slot);
    if (!KQVERIFY_TEXT(item, "item")) return;

    // Thrown items, hand-held items and launcher rounds trace no ray. They go out as one
    // ControllerThrewItem, and the return at the end of the branch keeps them from the pellet
    // loop.
    if (item->IsThrownItem() || item->IsHandHeldItem() || IsLauncher(item)) {
        KQSendMessage(kMsgID_ControllerThrewItem, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned int>(shooterID));
            out->AddPayload(static_cast<char>(slot));
            out->AddPayload(muzzle);
            out->AddPayload(direction);
            out->AddPayload(0.0f);
            out->AddPayload(range);
        });
        // SendLocal reaches this console alone, so a client runs HandleControllerFiredWeapon for
        // its own throw without sending that event to the host.
        if (!IsServer()) {
            KQSendMessage(kMsgID_ControllerFiredWeapon, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
                out->AddPayload(static_cast<unsigned int>(shooterID));
                out->AddPayload(static_cast<char>(slot));
                out->AddPayload(direction);
            });
        }
        return;
    }

    const GunFile* gun = GunOf(item);
    // An item without gun data has no pellets, so the loop is skipped, but the
    // ControllerFiredWeapon message after it is still sent.
    const std::uint32_t pellets = gun ? gun->GetProjectileCount() : 0;
    const float spread = gun ? gun->GetProjectileSpread() : 0.0f;
    KQQuat cone;
    // This rotation carries the X axis onto the aim. Pellets are scattered around X, where the
    // offsets are plain y and z, and then turned into the world.
    cone.FromTwoVectors(SimConstants::Get() ? SimConstants::Get()->GetXAxis() : KQVector3(1.0f, 0.0f, 0.0f), direction);
    const std::uint32_t mask = liveFire ? kLiveFireMask : kShotMask;
    for (std::uint32_t pellet = 0; pellet < pellets; ++pellet) {
        // The draws come from the shooter's own generator, three for each pellet even when the
        // spread is zero. Changing their number or order changes every later draw from it.
        const float u1 = shooter->Random().UnitFloat();
        const float u2 = shooter->Random().UnitFloat();
        const float u3 = shooter->Random().UnitFloat();
        // The radius shrinks from the full spread by the product of two draws. With a spread of
        // 0.1 and both draws at 0.5 it is 0.1 * (1 - 0.25) = 0.075. The product of two fractions
        // is usually small, so pellets gather towards the rim of the cone.
        const float radius = spread * (1.0f - u2 * u1);
        const float angle = u3 * kTwoPi;
        // The offset lies in the plane one unit ahead, so the radius is the tangent of the
        // pellet's angle off the aim: 0.075 is about 4.3 degrees. Normalizing makes it a direction
        // again.
        const KQVector3 local = KQVector3(1.0f, std::cos(angle) * radius, std::sin(angle) * radius).Normalized();
        const KQVector3 ray = cone.Rotate(local).Normalized();
        SimCastRayResult hit;
        const bool struck = CastShot(muzzle, ray, kShotLength, shooter, mask, hit);
        // Each pellet ends in exactly one of three messages: it struck an object, struck the
        // world, or missed. A shot of eight pellets therefore sends eight results.
        if (struck && hit.mController) {
            VokSimController* target = hit.mController;
            KQSendMessage(kMsgID_GunshotHitController, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
                out->AddPayload(static_cast<unsigned int>(shooterID));
                out->AddPayload(static_cast<char>(slot));
                // This is the aim of the whole shot, not the pellet's own ray. The host works out
                // its own line from the muzzle to the target and falls back on this one only when
                // that distance is zero.
                out->AddPayload(direction);
                out->AddPayload(static_cast<unsigned int>(target->GetGameObjectID()));
                out->AddPayload(static_cast<unsigned int>(hit.mHitLocation));
                // For a soldier the host takes the point from the bone and the normal from the
                // line of the shot, so neither is sent. Any other target needs both, as payloads 5
                // and 6, and the receiving handler asks for them by the same test.
                if (!target->IsSimHuman()) {
                    out->AddPayload(hit.mPoint);
                    out->AddPayload(hit.mNormal);
                }
            });
        } else if (struck) {
            const std::uint16_t flags = PackImpactFlags(hit.mSurfaceProperty, hit.mRoom, false);
            KQSendMessage(kMsgID_GunshotHitWorld, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
                out->AddPayload(static_cast<unsigned int>(shooterID));
                out->AddPayload(static_cast<char>(slot));
                out->AddPayload(muzzle);
                out->AddPayload(direction);
                out->AddPayload(hit.mPoint);
                out->AddPayload(hit.mNormal);
                out->AddPayload(static_cast<unsigned short>(flags));
            });
        } else {
            // No muzzle is sent for a miss. The host asks the shooter for its position instead.
            KQSendMessage(kMsgID_GunshotMissed, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
                out->AddPayload(static_cast<unsigned int>(shooterID));
                out->AddPayload(static_cast<char>(slot));
                out->AddPayload(direction);
            });
        }
    }
    // To this console and the host, which checks the shot and passes it on to the others (a
    // copy of our own to them as well would reach them twice).
    KQSendMessage(kMsgID_ControllerFiredWeapon, KQMessageRoute::Send(), [&](KQGameMessage* out) {
        // Sent once, after the loop. Its handler is the one that calls ExpendRound, so a shot of
        // eight pellets makes one such call and not eight.
        out->AddPayload(static_cast<unsigned int>(shooterID));
        out->AddPayload(static_cast<char>(slot));
        out->AddPayload(direction);
        out->AddDestinationScope2(kSystemChannel_Sim);
    });
}

// --- 830: a pellet struck the world (host)

void VokSimulationMgr::HandleWorldShot(KQGameMessage* msg) {
    // The message goes to the whole channel, but only the host acts on it. It confirms the sender
    // and the shooter, sends WorldDamaged for the effect, and then alerts the soldiers along the
    // path.
    static constexpr const char* kWho = "VokSimulationMgr::HandleWorldShot";
    if (!IsServer()) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQFloat3,
                             kClassID_KQFloat3, kClassID_KQUShort},
                       kWho))
        return;
    const std::uint32_t id = ReadID(msg, 0);
    VokSimController* shooter = FindController(id);
    if (!shooter) {
        KQChannelLine(0, "VokSimulationMgr::HandleWorldShot(): controller ", id, " does not exist");
        return;
    }
    // The shooter has to be found first, because its owner is what the sender is compared with.
    // The list here holds the owner alone, unlike the one in FromOwnerOrHost.
    if (!KQMaySend(msg, OwnerOfObject(*shooter), kWho)) return;
    const std::int8_t slot = msg->GetPayloadChar(1);
    const KQVector3 source = Vec(msg, 2);
    const KQVector3 direction = Vec(msg, 3);
    const KQVector3 point = Vec(msg, 4);
    const KQVector3 normal = Vec(msg, 5);
    const std::uint16_t flags = msg->GetPayloadUShort(6);
    if (!ValidDirection(direction)) return;
    if (!CheckShooter(shooter, slot, "WorldShot", " claims world shot while sim not yet active",
                      mFireReported[kKind_WorldShot], true))
        return;
    SendGunshotDebugEvent(*shooter, source, direction, kDruvoHit_World, nullptr);
    // A zero normal means there is no surface to mark, so no effect is sent. The shot still flew,
    // so the alert below is made either way.
    if (!normal.IsZero()) {
        if (InsideWorld(point))
            SendWorldDamaged(point, normal, flags);
        else
            KQChannelLine(0, "VokSimulationMgr::HandleWorldShot. Bullet hit outside world: ", point.x, ", ", point.y, ", ",
                          point.z);
    }
    // The path ends at the point of impact, so soldiers well beyond the wall that was struck are
    // not alerted. A path of a centimetre or less is skipped.
    const float d = (point - source).Length();
    if (d > kMinAlertLength) AlertHumansNearShot(shooter, source, direction, d);
}

// --- 831: a pellet struck an object (host)

void VokSimulationMgr::HandleGunshotHitController(KQGameMessage* msg) {
    // The sender names only the shooter, the target and the part struck. The host then measures
    // the shot from its own positions, checks range and sight, applies the damage, and carries on
    // a shot that has energy left.
    static constexpr const char* kWho = "VokSimulationMgr::HandleGunshotHitController";
    if (!IsServer()) return;
    // These five payloads are common to all targets. Whether two more must follow depends on the
    // target, which can be looked up only after this check has passed.
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3, kClassID_KQUInt, kClassID_KQUInt}, kWho))
        return;
    const std::uint32_t shooterID = ReadID(msg, 0);
    const std::uint32_t targetID = ReadID(msg, 3);
    VokSimController* shooter = FindController(shooterID);
    if (!shooter) {
        KQChannelLine(0, "VokSimulationMgr: SourceID invalid - ", shooterID);
        return;
    }
    if (!KQMaySend(msg, OwnerOfObject(*shooter), kWho)) return;
    VokSimController* target = FindController(targetID);
    if (!target) {
        KQChannelLine(0, "VokSimulationMgr: TargetID invalid - ", targetID);
        return;
    }
    const std::int8_t slot = msg->GetPayloadChar(1);
    const KQVector3 direction = Vec(msg, 2);
    const std::uint32_t location = ReadID(msg, 4);
    const bool soldier = target->IsSimHuman();
    KQVector3 point(0.0f, 0.0f, 0.0f), normal(0.0f, 0.0f, 0.0f);
    if (!soldier) {
        if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3, kClassID_KQUInt, kClassID_KQUInt,
                                 kClassID_KQFloat3, kClassID_KQFloat3},
                           kWho))
            return;
        point = Vec(msg, 5);
        normal = Vec(msg, 6);
    }
    if (!ValidDirection(direction)) return;
    // The low byte of the location is the bone number, valid from 0 to 25. A location of 0x11A has
    // the low byte 26 and is ignored.
    if (soldier && (location & 0xFFu) >= kNumBoneTypes) {
        KQChannelLine(0, kWho, " - bone ", location & 0xFFu, " out of range, ignored");
        return;
    }
    // This comes after the message has been checked in full, so a malformed report never reaches
    // FireWeapon.
    if (!CheckShooter(shooter, slot, "ControllerShot", " claims controller shot while sim not yet active",
                      mFireReported[kKind_ControllerShot], true))
        return;
    // Both ends of the line come from this console's own objects, so range and sight are judged by
    // where the host has them.
    const KQVector3 muzzle = shooter->GetMuzzlePosition(slot);
    const KQVector3 aimed = soldier ? target->GetBonePosition(location) : target->GetTargetPoint();
    const KQVector3 shot = aimed - muzzle;
    const float range = shot.Length();
    // At range zero the division would fail, so the sent direction, already known to be of unit
    // length, stands in.
    const KQVector3 line = range > 0.0f ? shot * (1.0f / range) : direction;
    IInventoryItem* item = ItemAt(shooter, slot);
    const GunFile* gun = GunOf(item);
    // Without gun data the maximum is zero, which rejects a hit at any distance above zero.
    const float maximum = gun ? gun->GetMaxRange() : 0.0f;
    if (range > maximum) {
        KQChannelLine(0, "VokSimulationMgr: Controller ", ObjectName{shooter}, " fired at ", ObjectName{target},
                      " but range of ", range, "m was beyond max weapon range of ", maximum, "m, rejected");
        return;
    }
    // A shot by an object this console owns needs no sight test. For another owner's shot a ray
    // goes from the muzzle over just the distance to the target. It passes if it meets nothing or
    // meets the target first, so a wall or another object in between refuses the hit.
    bool accepted = shooter->IsLocalOwner();
    if (!accepted) {
        SimCastRayResult sight;
        accepted = !CastShot(muzzle, line, range, shooter, kSightMask, sight) || sight.mController == target;
    }
    if (accepted) {
        SendGunshotDebugEvent(*shooter, muzzle, line, kDruvoHit_Object, target);
        GunshotHit hit;
        hit.mShooter = shooter;
        hit.mItemDataID = item ? item->GetDataIndex() : 0;
        hit.mLocation = location;
        hit.mRange = range;
        hit.mPoint = soldier ? aimed : point;
        // A soldier's hit has no surface normal, so the reverse of the line is used, which points
        // back at the shooter.
        hit.mNormal = soldier ? -line : normal;
        hit.mMuzzle = muzzle;
        hit.mDirection = line;
        // The shot starts with full energy, and ApplyGunshot leaves in this variable what remains.
        // Zero means the shot stopped in the target.
        float energy = 1.0f;
        target->ApplyGunshot(hit, energy);
        if (energy > 0.0f) {
            // The first target was met at energy 1, so the deflection is worked out from 1 down to
            // what is left. The onward leg starts at the aimed point, which matches the range
            // handed over as the length so far.
            const KQVector3 onward = DeflectPenetratingShot(shooter ? shooter->Random() : gRandom, line, 1.0f, energy);
            ContinuePenetratingShot(shooter, slot, aimed, onward, range, target, energy);
        }
    }
    // Reached even when the sight test refused the hit: the shot was fired along this line, so
    // those near it still notice. A shot rejected for its range has already returned.
    if (range > kMinAlertLength) AlertHumansNearShot(shooter, muzzle, line, range);
}

// Turns a shot aside by the share of energy it lost. From 1.0 down to 0.6 the share is 0.4, so y
// and z each fall between -0.4 and 0.4 against 1 ahead, at most about 29.5 degrees. A shot that
// lost nothing goes straight on.
KQVector3 VokSimulationMgr::DeflectPenetratingShot(KQRandom& random, const KQVector3& direction, float energyBefore,
                                                  float energyAfter) {
    KQASSERT_TEXT(energyBefore != 0.0f, "energyBefore != 0.0f");
    // The next line divides by this energy, so a shot that had none keeps its direction.
    if (energyBefore == 0.0f) return direction;
    const float b = 1.0f - energyAfter / energyBefore;
    const float y = random.FloatRange(-b, b);
    const float z = random.FloatRange(-b, b);
    KQQuat turn;
    turn.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), direction);
    // The sideways offsets lengthen the vector, and the result is used as a ray direction and as
    // the direction of the next hit, so it is brought back to unit length.
    return turn.Rotate(KQVector3(1.0f, y, z)).Normalized();
}

// Follows a shot onward from its first target, on the host. Hits on later objects are applied
// directly, without a GunshotHitController message. The shot ends when its energy is gone, when it
// meets nothing, the world or the shooter, or when the limit on objects is reached.
void VokSimulationMgr::ContinuePenetratingShot(VokSimController* shooter, std::int32_t slot, const KQVector3& start,
                                               const KQVector3& direction, float lengthSoFar,
                                               VokSimController* lastTarget, float energy) {
    IInventoryItem* item = ItemAt(shooter, slot);
    if (!KQVERIFY_TEXT(item, "item")) return;
    KQVector3 from = start;
    KQVector3 along = direction;
    float length = lengthSoFar;
    // The new leg starts at the object just passed through. Without leaving that object out, the
    // ray could strike it again at once.
    VokSimController* ignore = lastTarget;
    // Each object the shot passes through carries it on; the depth is bounded.
    for (std::uint32_t depth = 0; depth < kMaxPenetrations && energy > 0.0f; ++depth) {
        SimCastRayResult hit;
        if (!CastShot(from, along, kShotLength, ignore, kSightMask, hit)) return;
        if (hit.mController && hit.mController != shooter) {
            VokSimController* target = hit.mController;
            // The range is that of the whole path, not of this leg: 30 m to the first target and
            // 12 m to the next make 42 m.
            length += hit.mDistance;
            GunshotHit struck;
            struck.mShooter = shooter;
            struck.mItemDataID = item->GetDataIndex();
            struck.mLocation = static_cast<std::uint32_t>(hit.mHitLocation);
            struck.mRange = length;
            struck.mPoint = hit.mPoint;
            // The same rule as for the first hit: a soldier gets the reversed line, any other
            // object the surface normal the ray found.
            struck.mNormal = target->IsSimHuman() ? -along : hit.mNormal;
            struck.mMuzzle = from;
            struck.mDirection = along;
            // Kept because ApplyGunshot overwrites the energy, and the deflection needs both
            // values. From 0.6 down to 0.3 the share lost is 0.5, measured against this leg and
            // not the whole shot.
            const float before = energy;
            target->ApplyGunshot(struck, energy);
            if (energy <= 0.0f) return;
            along = DeflectPenetratingShot(shooter ? shooter->Random() : gRandom, along, before, energy);
            // The start and the ignored object move on together, so the next ray leaves from the
            // object it is told to skip.
            from = hit.mPoint;
            ignore = target;
            continue;
        }
        // Only the shooter itself can get here as a struck object. A deflected shot that comes
        // back to it ends without harm.
        if (hit.mController) return;
        if (hit.mNormal.IsZero()) return;
        // The world stops the shot for good. Its surface is marked under the same two conditions
        // as in HandleWorldShot: a normal that is not zero and a point inside the world.
        if (InsideWorld(hit.mPoint)) SendWorldDamaged(hit.mPoint, hit.mNormal, PackImpactFlags(hit.mSurfaceProperty, hit.mRoom, false));
        return;
    }
}

// --- 832: a pellet missed (host)

void VokSimulationMgr::HandleGunshotMissed(KQGameMessage* msg) {
    // A miss applies no damage, but the host still asks the shooter to fire, records the shot and
    // alerts the soldiers near its path.
    static constexpr const char* kWho = "VokSimulationMgr::HandleGunshotMissed";
    if (!IsServer()) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3}, kWho)) return;
    const std::uint32_t id = ReadID(msg, 0);
    VokSimController* shooter = FindController(id);
    if (!shooter) {
        KQChannelLine(0, "VokSimulationMgr::HandleGunshotMissed(): controller ", id, " does not exist");
        return;
    }
    if (!KQMaySend(msg, OwnerOfObject(*shooter), kWho)) return;
    const std::int8_t slot = msg->GetPayloadChar(1);
    const KQVector3 direction = Vec(msg, 2);
    if (!ValidDirection(direction)) return;
    if (!CheckShooter(shooter, slot, "GunshotMissed", " fired weapon while sim not yet active",
                      mFireReported[kKind_Missed], true))
        return;
    const KQVector3 muzzle = shooter->GetMuzzlePosition(slot);
    SendGunshotDebugEvent(*shooter, muzzle, direction, kDruvoHit_Missed, nullptr);
    AlertHumansNearShot(shooter, muzzle, direction, kMissedAlertLength);
}

// Builds one record of a shot from the values its caller has settled and hands it to the Druvo
// service. The shooter and target are only read.
void VokSimulationMgr::SendGunshotDebugEvent(const VokSimController& shooter, const KQVector3& source,
                                             const KQVector3& direction, std::uint8_t hitKind,
                                             const VokSimController* target) {
    // A mounted gun's shot is its gunner's.
    std::int32_t shooterID = static_cast<std::int32_t>(shooter.GetGameObjectID());
    std::uint32_t kind = kDruvoGunshot_Shooter;
    const VokSimController* soldier = &shooter;
    if (const auto* gun = shooter.IsSimGun() ? dynamic_cast<const ISimGun*>(&shooter) : nullptr) {
        const VokSimController* gunner = gun->GetGunner();
        // A mounted gun with nobody on it is recorded with shooter -1. The soldier is then null as
        // well, which skips the AI fields further down.
        shooterID = gunner ? static_cast<std::int32_t>(gunner->GetGameObjectID()) : -1;
        kind = kDruvoGunshot_Gunner;
        soldier = gunner;
    }
    float heading = 0.0f;
    if (std::fabs(direction.x) > 1e-6f) {
        // atan covers only the half circle where x is positive, so half a turn is added for
        // negative x. The direction (-1, 0) gives pi, and one with x and y equal and negative
        // gives pi/4 + pi. The test above keeps a zero x out of the division.
        heading = std::atan(direction.y / direction.x);
        if (direction.x < 0.0f) heading += kPi;
    }
    std::int32_t targetID = -1;
    KQUnicodeString name;
    if (hitKind == kDruvoHit_Object && target) {
        targetID = static_cast<std::int32_t>(target->GetGameObjectID());
        // This soldier is the target. The name hides the outer variable, which is the one who
        // fired, only within this if and its else.
        if (const ISimHuman* soldier = target->IsSimHuman() ? target->GetSimHumanInterfaceConst() : nullptr) {
            name = soldier->GetUnicodeDisplayName();
        } else {
            // An object that is not a soldier has only its actor name, so that is widened to
            // 16-bit characters one at a time.
            for (const char* c = target->GetActorName().CStr(); *c; ++c) name += static_cast<char16_t>(*c);
        }
    }
    DruvoRecord record = DruvoGunshotRecord(shooterID, kind, source.x, source.y, heading,
                                            static_cast<DruvoHitKind>(hitKind), targetID, name.CStr());
    // A computer-controlled soldier's shot carries what his AI decided about it.
    AIShotReport report;
    IHumanAIShots* ai = soldier && soldier->IsAIControlled() ? IHumanAIShots::Get() : nullptr;
    // The fields are added only when a report was found. Otherwise the record goes out without
    // them.
    if (ai && ai->GetShotReport(*soldier, report)) SetDruvoGunshotAIFields(record, report.mModeCode, report.mThreatID);
    DruvoAccess::Get().SendNotification(record);
}

// Finds the living, enabled soldiers of other teams who stand close to the path of a shot, and
// tells the awareness manager and the soldier's own side of the code. The direction must be of
// unit length, since the length is counted along it.
void VokSimulationMgr::AlertHumansNearShot(VokSimController* shooter, const KQVector3& source,
                                           const KQVector3& direction, float length) {
    float radius = kAlertRadius;
    if (shooter->IsSimHuman()) {
        IFirearm* firearm = shooter->GetSelectedFirearm();
        const IInventoryItem* item = firearm ? firearm->GetItem() : nullptr;
        // A soldier with no firearm selected ends the search here, and nobody is alerted. A
        // shooter that is not a soldier skips this block and keeps the wide radius.
        if (!KQVERIFY_TEXT(item, "item")) return;
        if (firearm->IsSilenced()) radius = kSilencedAlertRadius;
    }
    // A cheap first test. No point of the path is farther from the source than its length, so
    // whoever is within the radius of it is also within length plus radius of the source. For 20 m
    // and 4 m that is 24 squared, 576; a soldier 25 m away gives 625 and is passed over before the
    // dearer distance to the segment.
    const float reach = (length + radius) * (length + radius);
    for (VokSimController* c : mSoldiers) {
        // The team test also leaves out the shooter, who would otherwise be nearest to his own
        // shot.
        if (c->IsDisabled() || c->GetTeam() == shooter->GetTeam() || c->IsDead()) continue;
        const KQVector3 at = c->GetWorldPosition();
        if ((at - source).LengthSquared() >= reach) continue;
        if (DistanceToSegment(at, source, direction, length) > radius) continue;
        // The awareness manager may be absent. The soldier is still notified below.
        if (mAwarenessMgr) mAwarenessMgr->NoteNearMiss(c->GetGameObjectID(), shooter->GetGameObjectID(), source);
        NotifyBulletPass(c, shooter, source);
    }
}

// --- 728: a weapon was fired (every console)

void VokSimulationMgr::HandleControllerFiredWeapon(KQGameMessage* msg) {
    // Does two jobs. The host checks the shot and passes it on; then the host and the other
    // consoles alike spend the round and play the firing.
    static constexpr const char* kWho = "VokSimulationMgr::HandleControllerFiredWeapon";
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3}, kWho)) return;
    const std::uint32_t id = ReadID(msg, 0);
    VokSimController* object = FindController(id);
    if (!object) {
        KQChannelLine(0, "VokSimulationMgr::HandleControllerFiredWeapon(): human ", id, " does not exist");
        return;
    }
    if (!FromOwnerOrHost(msg, *object, kWho)) return;
    const std::int8_t slot = msg->GetPayloadChar(1);
    const KQVector3 direction = Vec(msg, 2);
    if (!ValidDirection(direction)) return;
    if (IsServer()) {
        // A refusal on the host ends the handler before the relay and before the round is spent.
        // Other consoles do not repeat this check.
        if (!CheckShooter(object, slot, "ControllerFiredWeapon", " fired weapon while sim not yet active",
                          mFireReported[kKind_Fired], true))
            return;
        // On to every other console of the simulation: not the owner, not this one, and none
        // that the message was sent to already (the host's own throws go to every console).
        KQPlayerIDSet others = IKQSystemDirectory::Get()->GetPlayerIDSet(kSystemChannel_Sim, kSystemScope_All);
        // With host 0, owner 1 and consoles 2 and 3, a shot sent to 0 and 1 leaves 2 and 3 in the
        // set. One that was already sent to all four leaves nobody.
        others.RemoveSystem(object->GetOwner());
        for (KQSystemIDValue system = 0; system < kPlayerIDSetSystemCount; ++system)
            if (KQSystemID::SetIncludesID(msg->GetDestinationSystemIDSet(), system)) others.RemoveSystem(system);
        others.RemoveSystem(IKQSystemDirectory::Get()->GetLocalSystemID());
        // When only the owner and the host take part, the set is empty and no message is made.
        if (!others.IsEmpty()) {
            KQSendMessage(kMsgID_ControllerFiredWeapon, KQMessageRoute::MasterSend(kSystemChannel_Sim), [&](KQGameMessage* out) {
                out->AddPayload(static_cast<unsigned int>(id));
                out->AddPayload(static_cast<char>(slot));
                out->AddPayload(direction);
                out->SetDestinationSet(others);
            });
        }
    }
    // The shooter spends the round and answers the noise it made (0 silenced, 1 a soldier's
    // shot, 2 a mounted gun's).
    const std::int32_t noise = object->ExpendRound(slot);
    if (mAwarenessMgr) mAwarenessMgr->NoteGunshotSound(id, object->GetWorldPosition(), noise, 5);
    NotifyFiredWeapon(object, noise);
    object->HandleFiredWeapon(slot, direction);
}

// --- 837 / 838: started and stopped shooting (every console)

void VokSimulationMgr::HandleControllerStartedShooting(KQGameMessage* msg) {
    // Plays the start of firing on consoles that do not own the shooter. The host also passes the
    // event on, after the same checks, so a refused start goes no further.
    static constexpr const char* kWho = "VokSimulationMgr::HandleControllerStartedShooting";
    if (!KQHasPayloads(msg, {kClassID_KQUInt}, kWho)) return;
    const std::uint32_t id = ReadID(msg, 0);
    VokSimController* object = FindController(id);
    if (!object) {
        KQChannelLine(0, "VokSimulationMgr: Got a started shooting message for id ", id, " but that controller does not exist");
        return;
    }
    if (!FromOwnerOrHost(msg, *object, kWho)) return;
    if (IsPostAction()) {
        KQChannelLine(0, "VokSimulationMgr: Got a ControllerStartedShooting message for ", object->GetActorName().CStr(),
                      " after transitioning to the after-action screen; ignoring");
        return;
    }
    if (!AreObjectUpdatesActive()) {
        KQChannelLine(0, "VokSimulationMgr: Controller ", object->GetActorName().CStr(), " tried to start shooting while sim not yet active");
        return;
    }
    // A mounted gun that counts as dead is let through; any other dead object is refused.
    if (object->IsDead() && !object->IsSimGun()) {
        KQChannelLine(0, "VokSimulationMgr: Controller ", object->GetActorName().CStr(), " tried to start shooting, but he is dead");
        return;
    }
    // The owner's console is where the shooting began, so the call is made only on the others.
    if (!object->IsLocalOwner()) object->StartedShooting();
    if (IsServer()) {
        KQSendMessage(kMsgID_ControllerStartedShooting, KQMessageRoute::Send(), [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned int>(id));
            // The scope is set first and the removals then cut it down. The owner raised the event
            // and this console is handling it now, so neither needs a copy.
            out->SetDestinationScope3(kSystemChannel_Sim);
            out->RemoveDestinationSystem(object->GetOwner());
            out->RemoveLocalDestination();
        });
    }
    // Only a soldier run by a player gets here, not one run by the computer. This is done on each
    // console that accepts the message, not just the host.
    if (object->IsSimHuman() && !object->IsAIControlled()) NotifyFireTeamOfPlayer(*object, true);
}

void VokSimulationMgr::HandleControllerStoppedShooting(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleControllerStoppedShooting";
    if (!KQHasPayloads(msg, {kClassID_KQUInt}, kWho)) return;
    const std::uint32_t id = ReadID(msg, 0);
    // Looked up before the state of the simulation is tested, so that the refusal below can name
    // the object. It may still be null there, and each branch logs accordingly.
    VokSimController* object = FindController(id);
    if (!AreObjectUpdatesActive()) {
        if (object)
            KQChannelLine(0, "VokSimulationMgr: Controller ", object->GetActorName().CStr(), " tried to stop shooting while sim not yet active");
        else
            KQChannelLine(0, "VokSimulationMgr: Got a stopped shooting message for id ", id, " but that controller does not exist");
        return;
    }
    if (!object) {
        KQChannelLine(0, "VokSimulationMgr: Got a stopped shooting message for id ", id, " but that controller does not exist");
        return;
    }
    // The sender can be checked only once the object is known to exist, because its owner is part
    // of the check.
    if (!FromOwnerOrHost(msg, *object, kWho)) return;
    if (object->IsDead() && !object->IsSimGun()) {
        KQChannelLine(0, "VokSimulationMgr: Controller ", object->GetActorName().CStr(), " tried to stop shooting, but he is dead");
        return;
    }
    if (!object->IsLocalOwner()) object->StoppedShooting();
    // Relayed as the start is, so the consoles that were told to start are also told to stop.
    if (IsServer()) {
        KQSendMessage(kMsgID_ControllerStoppedShooting, KQMessageRoute::Send(), [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned int>(id));
            out->SetDestinationScope3(kSystemChannel_Sim);
            out->RemoveDestinationSystem(object->GetOwner());
            out->RemoveLocalDestination();
        });
    }
}

// --- 835 / 836: a soldier changed magazines or fire mode (every console)

void VokSimulationMgr::HandleHumanChangedMagazine(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleHumanChangedMagazine";
    // The cast gives null both for a missing payload and for one of another type, so the one test
    // below covers both.
    const auto* data = dynamic_cast<const HumanChangedMagazineData*>(msg->GetPayloadChecked(0, kClassID_HumanChangedMagazineData));
    if (!data) {
        KQChannelLine(0, "VokSimulationMgr::HandleHumanChangedMagazine - missing parameters");
        return;
    }
    const std::uint32_t id = static_cast<std::uint32_t>(data->GetHumanID());
    VokSimController* soldier = FindController(id);
    if (!soldier || !soldier->IsSimHuman()) {
        KQChannelLine(0, "VokSimulationMgr: Got a changed magazine message for id ", id, " but that controller does not exist");
        return;
    }
    if (!FromOwnerOrHost(msg, *soldier, kWho)) return;
    if (!AreObjectUpdatesActive()) {
        KQChannelLine(0, "VokSimulationMgr: Human ", ObjectName{soldier}, " tried to change magazines while sim not yet active");
        return;
    }
    if (soldier->IsDead()) {
        KQChannelLine(0, "VokSimulationMgr: Human ", soldier->GetActorName().CStr(), " tried to change magazines, but he is dead");
        return;
    }
    bool refill = data->GetRefillMagazines();
    const std::uint16_t magazine = data->GetNewMagazine();
    if (IsServer()) {
        const IVokRulesMgr* rules = IVokRulesMgr::Get();
        const IVokStateMgr* state = IVokStateMgr::Get();
        const VokGameInfo* info = state ? state->GetGameDescription() : nullptr;
        const bool arcade = info && (info->GetFlags() & kArcadeFlag) != 0;
        // The host decides the refill itself and drops the sender's value. If the sender asks for
        // a refill but no arcade option, unlimited ammunition, view-mode lock or AI control
        // applies, the relay says false.
        refill = arcade || (rules && rules->IsInfiniteAmmoOn()) || mViewModeLock || soldier->IsAIControlled();
        HumanChangedMagazineData* relay = HumanChangedMagazineData::Create();
        relay->SetHumanID(static_cast<std::int32_t>(id));
        relay->SetNewMagazine(magazine);
        relay->SetRefillMagazines(refill);
        KQSendMessage(kMsgID_HumanChangedMagazines, KQMessageRoute::Send(), [&](KQGameMessage* out) {
            out->AddPayload(static_cast<KQObject*>(relay));
            out->SetDestinationScope3(kSystemChannel_Sim);
            out->RemoveDestinationSystem(soldier->GetOwner());
            out->RemoveLocalDestination();
        });
        // The host gives up its own hold on the object only after the send, because the lambda
        // adds it to the message during that call.
        relay->Release();
    }
    // The owner's console made the change itself. This comes after the relay, so a change by the
    // host's own soldier still reaches the others.
    if (soldier->IsLocalOwner()) return;
    IFirearm* firearm = soldier->GetSelectedFirearm();
    if (!firearm) {
        KQChannelLine(0, "VokSimulationMgr: Human ", soldier->GetActorName().CStr(), " has no firearm in hand to change magazines of");
        return;
    }
    // The index comes from another console: one the firearm does not carry changes nothing.
    if (magazine >= firearm->GetMagazineCount()) {
        KQChannelLine(0, kWho, " - magazine ", magazine, " out of range, ignored");
        return;
    }
    // On the host the refill is the value worked out above; on a client it is the one in the
    // message. With three magazines, only 0 to 2 get this far.
    firearm->SetCurrentMagazine(magazine, refill);
}

void VokSimulationMgr::HandleHumanChangedSelector(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleHumanChangedSelector";
    // Two plain payloads suffice here: the soldier's id and the selector position as one byte.
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUChar}, kWho)) return;
    const std::uint32_t id = ReadID(msg, 0);
    const std::uint8_t selector = msg->GetPayloadUChar(1);
    VokSimController* soldier = FindController(id);
    if (!soldier || !soldier->IsSimHuman()) return;
    if (!FromOwnerOrHost(msg, *soldier, kWho)) return;
    // The firearm itself judges the position and answers false for one it does not have, which is
    // only logged. The owner's console has made the change already.
    if (!soldier->IsLocalOwner()) {
        IFirearm* firearm = soldier->GetSelectedFirearm();
        if (!firearm)
            KQChannelLine(0, "VokSimulationMgr: Human ", soldier->GetActorName().CStr(), " has no firearm in hand to set the selector of");
        else if (!firearm->SetSelectivePosition(selector))
            KQChannelLine(0, kWho, " - selector ", static_cast<unsigned>(selector), " out of range, ignored");
    }
    // Passed on to the remaining consoles with the same removals as the other relays.
    if (IsServer()) {
        KQSendMessage(kMsgID_HumanChangedSelector, KQMessageRoute::Send(), [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned int>(id));
            out->AddPayload(static_cast<unsigned char>(selector));
            out->SetDestinationScope3(kSystemChannel_Sim);
            out->RemoveDestinationSystem(soldier->GetOwner());
            out->RemoveLocalDestination();
        });
    }
}

// --- 833, 834, 844, 866, 867: damage (every console)

void VokSimulationMgr::HandleWorldDamaged(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleWorldDamaged";
    if (!KQHasPayloads(msg, {kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQUShort}, kWho)) return;
    const KQVector3 point = Vec(msg, 0);
    const KQVector3 normal = Vec(msg, 1);
    // Tested before the assert, because a zero normal is an ordinary way of saying there is no
    // surface, yet it would fail the unit-length test.
    if (normal.IsZero()) return;
    KQASSERT_TEXT(normal.IsUnit(), "impactNormal.IsUnit()");
    if (!ValidDirection(normal)) return;
    // The flags go on as the packed word made by PackImpactFlags, without being opened here. A
    // console with no effects service draws nothing.
    if (ISimImpactEffects* effects = ISimImpactEffects::Get()) effects->CreateImpactEffect(point, normal, msg->GetPayloadUShort(2));
}

void VokSimulationMgr::HandleHumanDamaged(KQGameMessage* msg) {
    // No sender check is made here, because the message table admits only the host for this
    // message. The same holds for the vehicle and rigid-body handlers below.
    static constexpr const char* kWho = "VokSimulationMgr::HandleHumanDamaged";
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUChar, kClassID_KQUChar, kClassID_KQFloat3, kClassID_KQFloat3,
                             kClassID_KQUChar, kClassID_KQFloat},
                       kWho))
        return;
    VokSimController* soldier = FindController(ReadID(msg, 0));
    if (!soldier || !soldier->IsSimHuman()) return;
    const std::uint8_t bone = msg->GetPayloadUChar(1);
    // Bone 25 is the last one accepted. The test is kept in a variable so that the assert and the
    // return cannot disagree.
    const bool boneValid = bone < kNumBoneTypes;
    KQASSERT_TEXT(boneValid, "boneIndex >= kroot_pelvisBoneNameType && boneIndex < kNumBoneTypes");
    if (!boneValid) return;
    // Payload 5 is the small index of the death motion; the soldier plays its motion id.
    const std::uint8_t deathIndex = msg->GetPayloadUChar(5);
    // The index has to be in range before GetDeathMotionID is asked for it.
    if (deathIndex >= kNumDeathMotionIndices) return;
    const auto deathMotion = static_cast<std::uint16_t>(GetDeathMotionID(deathIndex));
    // The death motion takes the place of payload 5 in the argument list; the other values pass
    // through in message order.
    soldier->ApplyHumanDamage(bone, msg->GetPayloadUChar(2), Vec(msg, 3), Vec(msg, 4), deathMotion, msg->GetPayloadFloat(6));
}

void VokSimulationMgr::HandleControllerDamaged(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleControllerDamaged";
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUChar, kClassID_KQFloat3, kClassID_KQFloat3,
                             kClassID_KQFloat3},
                       kWho))
        return;
    VokSimController* object = FindController(ReadID(msg, 0));
    if (!object) return;
    // The owner may send this one as well as the host, so the sender is compared with the object's
    // owner once it is found.
    if (!KQMaySend(msg, {kSimMaster, OwnerOfObject(*object)}, kWho)) return;
    object->ApplyControllerDamage(ReadID(msg, 1), msg->GetPayloadUChar(2), Vec(msg, 3), Vec(msg, 4), Vec(msg, 5));
}

void VokSimulationMgr::HandleVehicleDamaged(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleVehicleDamaged";
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUShort, kClassID_KQFloat3, kClassID_KQFloat3}, kWho))
        return;
    VokSimController* vehicle = FindController(ReadID(msg, 0));
    // An id that now belongs to something other than a vehicle is ignored, so the vehicle call
    // below is made only on a vehicle.
    if (!vehicle || !vehicle->IsSimVehicle()) return;
    vehicle->ApplyVehicleDamage(ReadID(msg, 1), msg->GetPayloadUShort(2), Vec(msg, 3), Vec(msg, 4));
}

void VokSimulationMgr::HandleRigidBodyDamaged(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleRigidBodyDamaged";
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUChar, kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQUChar}, kWho))
        return;
    VokSimController* object = FindController(ReadID(msg, 0));
    // An object that is gone, or that is no rigid body, drops the message without a log line.
    if (!object || !object->IsSimRigidBody()) return;
    object->ApplyRigidBodyDamage(msg->GetPayloadUChar(1), Vec(msg, 2), Vec(msg, 3), msg->GetPayloadUChar(4));
}
