// The soldier's hit resolution on the simulation's master: whether a gunshot or a blast
// counts, the kill roll of the combat model, incapacitation instead of death, the bullet's
// power that passes through, the credit of a death, and the one kMsgID_HumanDamaged that
// tells every console the outcome.
#include <cmath>

#include "assets/anim/MotionNames.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "data/equipment/CombatModelFile.h"
#include "data/equipment/ExplosionData.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "human/damage/ISoldierAIEvents.h"
#include "human/damage/SoldierDeathMotions.h"
#include "human/soldier/SimHuman.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimGun.h"
#include "sim/objects/ISimRiddenVehicle.h"
#include "sound/controllers/KQAudioController.h"
#include "simulation/druvo/DruvoAccess.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"

namespace {

// Kinds of the debugging tool's status events of a soldier.
constexpr std::uint32_t kStatus_Wounded = 5;
constexpr std::uint32_t kStatus_BlastWounded = 6;
constexpr std::uint32_t kStatus_Killed = 8;
constexpr std::uint32_t kStatus_BlastKilled = 9;
// Where a status record keeps its kind and its value.
constexpr std::uint32_t kStatusKindAt = 12;
constexpr std::uint32_t kStatusValueAt = 48;
// A blast direction whose x and y are both within this of zero counts as vertical and gives no
// heading to compare with the facing.
constexpr float kPushEpsilon = 1e-6f;
constexpr float kHalfPi = 1.5707964f;

bool IsSimMaster() { return IVokRulesMgr::Get()->IsMaster(kSystemChannel_Sim); }

bool IsMultiplayerGame() {
    const IVokStateMgr* states = IVokStateMgr::Get();
    return states && states->InMultiplayerMode();
}

// The game option that halves every kill chance.
bool HalvesKillChance() {
    // Without a state manager or a game description the option reads as off and the chance stays
    // whole.
    const IVokStateMgr* states = IVokStateMgr::Get();
    const VokGameInfo* game = states ? states->GetGameDescription() : nullptr;
    return game && game->IsFlagSet(kGameInfoFlag_Arcade);
}

// Null while there is no data manager. RollKill then takes a chance of 0, and ApplyGunshot leaves
// the bullet no energy to pass on.
const CombatModelFile* CombatModel() {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetCombatModel() : nullptr;
}

// The callers below pass the attacker's object id as the value, or -1 when nobody is behind the
// hit.
void SendStatus(std::uint32_t soldierID, std::uint32_t kind, std::int32_t value) {
    DruvoRecord record = DruvoStatusRecord(static_cast<std::int32_t>(soldierID));
    record.PutU32(kStatusKindAt, kind);
    record.PutS32(kStatusValueAt, value);
    DruvoAccess::Get().SendNotification(record);
}

// The id is signed here so that -1 can stand for no object; callers compare against -1 before they
// store it.
std::int32_t IDOf(const VokSimController* object) {
    return object ? static_cast<std::int32_t>(object->GetGameObjectID()) : -1;
}

// The kill roll: the combat model's chance for the bone, halved by the game option, against
// a uniform draw from the hit soldier's own stream. chance is -1 without energy.
bool RollKill(KQRandom& random, std::uint32_t bone, float killEnergy, std::uint32_t wounds, float& chance, float& roll) {
    // A chance of -1 lies below any roll from 0 up, so a hit without energy cannot kill, and the
    // shot's log line shows that no chance was computed.
    chance = -1.0f;
    if (killEnergy > 0.0f) {
        const CombatModelFile* combat = CombatModel();
        chance = combat ? combat->GetKillChance(bone, killEnergy, static_cast<std::int32_t>(wounds)) : 0.0f;
        if (HalvesKillChance()) chance *= 0.5f;
    }
    // The number is drawn even without energy, so a call takes one draw from the stream whatever
    // the chance. A chance of 0.6 halved to 0.3 kills on a roll of 0.25 but not on 0.45. The
    // comparison is strict, so a chance of 0 does not kill on a roll of 0.
    roll = random.UnitFloat(__FILE__, __LINE__);
    return chance > roll;
}

// The meaning of a and b depends on the kind of hit. A gunshot sends the impact offset and the
// reversed shot direction in the bone's space, a blast sends its position and its reversed
// direction as they were passed in.
void SendHumanDamaged(std::uint32_t victim, std::uint32_t bone, std::uint8_t flags, const KQVector3& a,
                      const KQVector3& b, std::int32_t deathMotion, float energy) {
    // The motion travels as a one-byte index instead of its id.
    const auto index = static_cast<unsigned char>(GetDeathMotionIndex(deathMotion));
    KQSendMessage(kMsgID_HumanDamaged, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        // The order and width of these payloads are the message's format, so a change here has to
        // be matched where the message is read.
        msg->AddPayload(static_cast<unsigned int>(victim));
        msg->AddPayload(static_cast<unsigned char>(bone));
        msg->AddPayload(static_cast<unsigned char>(flags));
        msg->AddPayload(a);
        msg->AddPayload(b);
        msg->AddPayload(index);
        msg->AddPayload(energy);
    });
}

}  // namespace

// A soldier answers for himself, and a gunner for the shots of his gun. Null means that no soldier
// can be credited: no shooter, another kind of object, or a gun without a SimHuman at it. The hit
// code then falls back to the source object's own team and id.
SimHuman* SimHuman::ResponsibleSoldier(VokSimController* shooter) {
    if (!shooter) return nullptr;
    if (shooter->IsSimHuman()) return dynamic_cast<SimHuman*>(shooter);
    if (!shooter->IsSimGun()) return nullptr;
    const ISimGun* gun = shooter->GetSimGunInterface();
    return gun ? dynamic_cast<SimHuman*>(gun->GetGunner()) : nullptr;
}

std::uint32_t SimHuman::ExplosionCoefficientSet(const ExplosionData& explosion, bool useSet, bool frontSet,
                                                bool upperSet) {
    // A record that is not directional has set 0 alone.
    if (!useSet || !explosion.IsDirectional()) return 0;
    // Front or back gives the low bit and upper or lower the high one: front lower is 0, back
    // lower 1, front upper 2 and back upper 3.
    return (frontSet ? 0u : 1u) + (upperSet ? 2u : 0u);
}

std::uint32_t SimHuman::ExplosionDeathKind(const KQVector3& facing, const KQVector3& direction, bool killed) {
    // The direction is reversed to get the push, and height is dropped, so the choice rests on the
    // heading alone.
    const KQVector3 push(-direction.x, -direction.y, 0.0f);
    if (std::fabs(push.x) <= kPushEpsilon && std::fabs(push.y) <= kPushEpsilon) return 1;
    if (!killed) return 0;
    const KQVector3 f(facing.x, facing.y, 0.0f);
    const float lengths = f.Length() * push.Length();
    // A facing without a horizontal part has no angle to the push; a cosine of 1 then counts it as
    // pushed forward, which gives kind 1.
    const float cosine = lengths > 0.0f ? f.Dot(push) / lengths : 1.0f;
    // Rounding can carry the cosine of two parallel vectors slightly past 1, where acos gives NaN,
    // so it is clamped first.
    const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine)));
    // Kind 1 is a push along the facing and kind 2 one against it. Facing (1, 0) with direction
    // (-1, 0) gives the push (1, 0), angle 0 and kind 1; direction (1, 0) gives the push (-1, 0),
    // an angle of pi and kind 2. Exactly sideways counts as kind 2.
    return angle < kHalfPi ? 1 : 2;
}

// Whether a lethal hit puts the soldier down instead: once per life, never a local player,
// an enemy AI, anyone in a multiplayer game or a soldier where lying down is forbidden. A
// soldier already down is finished off.
void SimHuman::TryIncapacitate(VokSimController* attacker, bool byTeammate) {
    // Callers read mIsIncapacitated after this call to tell a fall from a death, so both outcomes
    // write it.
    const bool can = !mIsIncapacitated && !mWasIncapacitated && !IsLocalPlayerControlled() && !IsNonAllyAI() &&
                     !IsMultiplayerGame() && !mProneForbiddenHere;
    if (!can) {
        // For a soldier who was already down this clears the flag, and the caller's test of kill
        // && !mIsIncapacitated then comes out as a death.
        mIsIncapacitated = false;
        return;
    }
    mIsIncapacitated = true;
    mIncapacitationStartTime = KQClockMgr::GameTime();
    mIncapacitatedTimeBeforeTreatment = 0.0f;
    // This one is not cleared with mIsIncapacitated above; it is what holds a soldier to one fall.
    mWasIncapacitated = true;
    mIncapacitatedByID = IDOf(attacker);
    mIncapacitatedByTeammate = byTeammate;
}

void SimHuman::OnKilled(VokSimController* attacker, bool byTeammate) {
    // The attacker may be a gun. Credit, the AI's notice and the kill message go to the soldier
    // behind it, if there is one.
    SimHuman* responsible = ResponsibleSoldier(attacker);
    ISoldierAIEvents* ai = ISoldierAIEvents::Get();
    const std::uint32_t self = GetGameObjectID();
    if (responsible) {
        mKillerID = IDOf(responsible);
        if (ai && ai->HasHumanAI(responsible->GetGameObjectID())) ai->NotifyKilledEnemy(responsible->GetGameObjectID(), self);
    }
    // With no soldier to credit, the message names the victim as his own killer, while mKillerID
    // keeps the value it had.
    const std::uint32_t killerID = responsible ? responsible->GetGameObjectID() : self;
    // AI killed by AI makes no kill message.
    if (!(IsAIControlled() && (!responsible || responsible->IsAIControlled()))) {
        KQSendMessage(kMsgID_AvatarKill, KQMessageRoute::SendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(self));
            msg->AddPayload(static_cast<unsigned int>(killerID));
        });
    }
    // The victim's AI and the audio still learn of an attacker that is no soldier by its own
    // object id, or get -1 for none.
    const std::int32_t attackerID = responsible ? IDOf(responsible) : IDOf(attacker);
    if (ai && ai->HasHumanAI(self)) ai->NotifyDied(self, byTeammate, attackerID);
    // Every soldier's death is heard, a player's avatar's as well as an AI soldier's.
    if (mAudioController) mAudioController->OnKilled(byTeammate, attackerID);
}

// energy goes in as the bullet's power on arrival and comes out as what is left behind this body.
// The early returns set it to 0, so a hit that does not count still stops the bullet. The order
// is: decide whether the hit counts, roll the kill, take the energy loss, settle fall or death,
// then report.
void SimHuman::ApplyGunshot(const GunshotHit& hit, float& energy) {
    VokSimController* shooter = hit.mShooter;
    KQASSERT_TEXT(shooter, "shooter");
    if (!shooter) {
        energy = 0.0f;
        return;
    }
    // Read before this hit changes any state. A hit on a soldier already out of action still sends
    // the damage message, but gives no credit, AI notice, status event or recorded hit.
    const bool alreadyDead = IsOutOfAction();
    const bool ricochet = energy < 1.0f;
    SimHuman* responsible = ResponsibleSoldier(shooter);
    // A gun that nobody mans is judged by its own team.
    const bool byTeammate = (responsible ? responsible->GetTeam() : shooter->GetTeam()) == GetTeam();
    const std::uint32_t bone = GetBoneIndex(hit.mLocation);
    IVokRulesMgr* rules = IVokRulesMgr::Get();
    // All of this is settled before the kill roll, so a rejected shot draws nothing from the
    // soldier's random stream. The player-only rule also turns away shots for which no soldier is
    // responsible.
    const bool rejected = (shooter->IsAIControlled() && byTeammate) || !IsVulnerable() || !shooter->IsPotent() ||
                          rules->IsNoHumanDamageOn() || rules->IsAllSupermanOn() ||
                          (IsLocalPlayerControlled() && rules->IsSupermanOn()) ||
                          (mPlayerDamageOnly && (!responsible || responsible->IsAIControlled())) ||
                          (rules->IsTeamSupermanOn() && IsPlayerAlly()) ||
                          soldier_death::IsShieldedFromHits(mHumanMotion) ||
                          // A location word from the wire names a bone of the skeleton or nothing.
                          bone >= kNumBoneTypes;
    if (rejected) {
        energy = 0.0f;
        return;
    }
    // This comes after the rejection test, so the vehicle is told only of shots that count.
    if (mIsAttachedToVehicle) {
        IVokObjectMgr* objects = IVokObjectMgr::Get();
        KQGameObject* object = objects ? objects->GetGameObject(static_cast<std::uint32_t>(mVehicleID)) : nullptr;
        if (auto* vehicle = dynamic_cast<ISimRiddenVehicle*>(object)) vehicle->NoteRiderShot();
    }
    const bool headshot = bone == kHeadBoneType;
    IVokDataMgr* data = IVokDataMgr::Get();
    const GunFile* gun = data ? data->GetGun(hit.mItemDataID) : nullptr;
    // Gun data that is not found gives an energy of 0: the shot cannot kill and goes no further,
    // but a living soldier is still reported as wounded.
    const float killEnergy = gun ? gun->ComputeKillCoefficient(hit.mRange) : 0.0f;
    float killChance = -1.0f;
    float roll = 0.0f;
    const bool kill = RollKill(Random(), bone, killEnergy, mWoundCount, killChance, roll);

    const std::int32_t attackerID = responsible ? IDOf(responsible) : IDOf(shooter);
    // An unknown attacker leaves the last known one in place.
    if (attackerID != -1) SetLastAttackerID(attackerID);
    std::ostringstream& text = DruvoAccess::Get().GetTextStream();
    text << "Shot had kill energy " << killEnergy << ", kill chance " << killChance;
    if (kill) text << ", KILL";
    if (ricochet) text << ", RICOCHET";
    text << ", dist " << hit.mRange << ", " << (gun ? gun->GetFileName().CStr() : "");
    DruvoAccess::Get().FlushText(attackerID);

    // The impact is kept relative to the hit bone rather than to the world, so it can be placed on
    // the body whatever its pose.
    const KQVector3 impactA = UnpackBoneOffset(hit.mLocation);
    KQVector3 impactB(0.0f, 0.0f, 0.0f);
    WorldToBoneDirection(impactB, -hit.mDirection, static_cast<std::int32_t>(bone));

    const CombatModelFile* combat = CombatModel();
    // Below the penetration threshold, or without a combat model, the bullet ends here. Above it
    // the bone takes its share: an energy of 1.0 with a loss of 0.4 goes on with 0.6.
    if (killEnergy > kPenetrationEnergy && combat) {
        energy -= combat->GetEnergyLoss(bone, killEnergy);
    } else {
        energy = 0.0f;
    }

    if (kill && !IsHeadOrNeck(bone)) TryIncapacitate(responsible ? responsible : shooter, byTeammate);
    std::uint8_t flags = kDamage_Gunshot;
    // This must follow TryIncapacitate, which may have turned the lethal roll into a fall.
    const bool killed = kill && !mIsIncapacitated;
    if (killed) {
        // A gunshot death clears the kind that an earlier blast may have left behind.
        mExplosionDeathKind = 0;
        // ApplyExplosion reads this as already dead, so a blast that follows does not credit the
        // death again.
        mKillResolved = true;
        flags |= kDamage_Killed;
        if (!alreadyDead) {
            OnKilled(shooter, byTeammate);
            SendStatus(GetGameObjectID(), kStatus_Killed, attackerID);
        }
    } else if (!alreadyDead) {
        if (mIsIncapacitated) flags |= kDamage_Incapacitated;
        if (ISoldierAIEvents* ai = ISoldierAIEvents::Get(); ai && ai->HasHumanAI(GetGameObjectID()))
            ai->NotifyWounded(GetGameObjectID(), byTeammate);
        SendStatus(GetGameObjectID(), kStatus_Wounded, attackerID);
    }
    if (!alreadyDead) rules->RecordHit(this, responsible, killed, byTeammate, headshot, false);
    // The message carries a scaled energy: 500 is sent as 1.0 here, while a blast of the same
    // energy is sent as 0.5.
    SendHumanDamaged(GetGameObjectID(), bone, flags, impactA, impactB, soldier_death::DeathMotionForBone(bone),
                     killEnergy * 0.002f);
}

void SimHuman::ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location,
                              bool forced, bool useSet, bool frontSet, bool upperSet, const KQPlane* conePlanes,
                              float distance, const KQVector3& position, const KQVector3& direction, bool first) {
    (void)forced;
    (void)conePlanes;
    // Each call resolves one hit location of a blast, and first marks the one that sends
    // kDamage_FirstLocation. Every return up to the energy test comes before the kill roll, so a
    // blast that does not count leaves the random stream alone.
    if (!explosion) return;
    IVokRulesMgr* rules = IVokRulesMgr::Get();
    ISoldierAIEvents* ai = ISoldierAIEvents::Get();
    const std::uint32_t self = GetGameObjectID();
    const bool scriptShielded = ai && ai->HasHumanAI(self) && !ai->IsScriptControlled(self);
    if (!IsVulnerable() || (source && !source->IsPotent()) || rules->IsNoHumanDamageOn() || rules->IsAllSupermanOn() ||
        (IsLocalPlayerControlled() && rules->IsSupermanOn()) || (rules->IsTeamSupermanOn() && scriptShielded))
        return;
    // mKillResolved covers a kill that an earlier call has already decided, so later locations of
    // the same blast do not repeat the credit.
    const bool alreadyDead = IsOutOfAction() || mKillResolved;
    SimHuman* responsible = nullptr;
    bool byTeammate = false;
    // A blast may have no source. It then belongs to no team and its attacker id is -1.
    if (source) {
        responsible = ResponsibleSoldier(source);
        byTeammate = (responsible ? responsible->GetTeam() : source->GetTeam()) == GetTeam();
        // A teammate's blast hurts only when a local player set it off.
        if (byTeammate && responsible && !responsible->IsLocalPlayerControlled()) return;
    }
    // This also turns away a blast without a source, since no player can be behind it.
    if (mPlayerDamageOnly && (!responsible || responsible->IsAIControlled())) return;
    const std::uint32_t bone = GetBoneIndex(location);
    // Blasts land on the 23 bones the combat model knows.
    if (bone >= kNumHitBoneTypes) return;
    const std::uint32_t set = ExplosionCoefficientSet(*explosion, useSet, frontSet, upperSet);
    const float killEnergy = explosion->GetKillEnergy(set, distance);
    // Written as a negated test so that NaN is turned away along with 0 and negative energies.
    if (!(killEnergy > 0.0f)) return;
    float killChance = -1.0f;
    float roll = 0.0f;
    const bool kill = RollKill(Random(), bone, killEnergy, mWoundCount, killChance, roll);
    KQASSERT_TEXT(bone > 0, "boneIndex > 0 && boneIndex <= 255");

    // Unlike in ApplyGunshot, a lethal roll on the head or neck is offered a fall here too.
    if (kill) TryIncapacitate(source, byTeammate);
    const bool killed = kill && !mIsIncapacitated;
    std::uint8_t flags = kDamage_Explosion;
    if (first) flags |= kDamage_FirstLocation;
    const std::int32_t attackerID = responsible ? IDOf(responsible) : IDOf(source);
    if (attackerID != -1) SetLastAttackerID(attackerID);
    if (killed) {
        mKillResolved = true;
        flags |= kDamage_Killed;
        // A soldier already dead is credited and mourned once.
        if (!alreadyDead) {
            SendStatus(self, kStatus_BlastKilled, attackerID);
            OnKilled(source, byTeammate);
        }
    } else if (!alreadyDead) {
        if (mIsIncapacitated) flags |= kDamage_Incapacitated;
        SendStatus(self, kStatus_BlastWounded, attackerID);
    }
    if (!alreadyDead) rules->RecordHit(this, responsible, killed, byTeammate, false, true);
    // The facing used is that of the current state, and the kind is set before the message goes
    // out.
    mExplosionDeathKind = ExplosionDeathKind(mCurrentState.GetFacing(), direction, killed);
    SendHumanDamaged(self, bone, flags, position, -direction, soldier_death::DeathMotionForBone(bone),
                     killEnergy * 0.001f);
}

// A death by order: no roll, no chance of a fall, no attacker and no recorded hit. The method sets
// no member itself; the outcome travels in the same message as a real hit, with the head as a
// nominal bone and an energy of 0.
void SimHuman::Kill() {
    const bool master = IsSimMaster();
    KQASSERT_TEXT(master, "IVokRulesMgr::Get()->IsMaster(kSystemChannel_Sim)");
    if (!master) return;
    SendStatus(GetGameObjectID(), kStatus_Killed, -1);
    SendHumanDamaged(GetGameObjectID(), kHeadBoneType, kDamage_Killed | kDamage_Gunshot, KQVector3(0.0f, 0.0f, 0.0f),
                     KQVector3(1.0f, 0.0f, 0.0f), soldier_death::DefaultDeathMotion(), 0.0f);
}

void SimHuman::Incapacitate() {
    const bool master = IsSimMaster();
    KQASSERT_TEXT(master, "IVokRulesMgr::Get()->IsMaster(kSystemChannel_Sim)");
    if (!master) return;
    SendStatus(GetGameObjectID(), kStatus_Wounded, -1);
    mIncapacitationStartTime = KQClockMgr::GameTime();
    // Counts as the one fall of his life, so TryIncapacitate will let the next lethal hit kill
    // him.
    mWasIncapacitated = true;
    mIncapacitatedByID = -1;
    mIncapacitatedByTeammate = false;
    SendHumanDamaged(GetGameObjectID(), kChestBoneType, kDamage_Gunshot | kDamage_Incapacitated,
                     KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f),
                     soldier_death::DeathMotionForBone(kChestBoneType), 0.0f);
    const std::uint32_t self = GetGameObjectID();
    // The damage message goes out first, with the incapacitated flag set; this second message
    // carries the soldier's id alone.
    KQSendMessage(kMsgID_HumanIncapacitated, KQMessageRoute::SendScope0(kSystemChannel_Sim),
                  [self](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(self)); });
}
