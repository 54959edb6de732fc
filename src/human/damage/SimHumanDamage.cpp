// What every console does with a resolved hit (kMsgID_HumanDamaged): the wound bits and
// count, the campaign's record, the local effect and announcement messages, death or the
// wounded and incapacitated states, the controller's rumble; and the wound queries, the
// incapacitation clock with a medic's treatment, and the head fire.
#include <algorithm>
#include <cmath>

#include "assets/character/MotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "data/campaign/PersistentActor.h"
#include "data/equipment/CombatModelFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "human/damage/SoldierDeathMotions.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerOptions.h"
#include "state/records/VokGameInfo.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// Values written to the persistent actor's status. A soldier already marked 3 is not set back to 1
// by a later wound.
constexpr std::int32_t kStatus_Wounded = 1;
constexpr std::int32_t kStatus_Killed = 3;
constexpr std::int32_t kLobby_Cooperative = 2;
constexpr std::uint8_t kMaxControllers = 4;
constexpr float kRumbleFalloff = 1.1f;
// Bounds of the sectors in HitDirectionOf, in radians: under 45 degrees off the facing is the
// front, 45 to 135 is a side, and the rest is the back.
constexpr float kQuarterPi = 0.78539819f;
constexpr float kThreeQuarterPi = 2.3561945f;
// Guards the division in HitDirectionOf against a zero length, and separates a blast with a push
// from one without.
constexpr float kDirectionEpsilon = 1e-6f;

// A decoration is awarded in single player and in a cooperative game of no game type.
bool AwardsDecorations() {
    const IVokStateMgr* states = IVokStateMgr::Get();
    if (!states) return false;
    if (states->InSinglePlayerMode()) return true;
    const VokGameInfo* game = states->GetGameDescription();
    IVokDataMgr* data = IVokDataMgr::Get();
    // A missing game description or data manager counts as no award.
    return game && game->GetLobbyConfig() == kLobby_Cooperative && data && !data->GetCurrentGameType();
}

// The id travels, not a pointer, so a receiver has to look the soldier up itself.
void SendID(std::uint16_t id, std::uint32_t soldier) {
    KQSendMessage(id, KQMessageRoute::SendScope0(kSystemChannel_Sim),
                  [soldier](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(soldier)); });
}

// Both ends of the range are included.
bool AnyLastHitIn(const SimHuman& soldier, std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t bone = first; bone <= last; ++bone)
        if (soldier.WasLastHitAt(bone)) return true;
    return false;
}

}  // namespace

// Gives the side a hit came from: 0 front, 1 back, 2 and 3 the two sides. Height is dropped and
// impactB is reversed, so it points back to the source. With facing (1,0,0), an impactB of
// (-1,0,0) gives 0, (1,0,0) gives 1, (0,1,0) gives 2 and (0,-1,0) gives 3.
std::uint32_t SimHuman::HitDirectionOf(const KQVector3& facing, const KQVector3& impactB) {
    const KQVector3 f(facing.x, facing.y, 0.0f);
    const KQVector3 s(-impactB.x, -impactB.y, 0.0f);
    const float lengths = f.Length() * s.Length();
    // With no horizontal facing or impact there is no angle to measure, so the hit counts as
    // frontal. The negated test also catches NaN.
    if (!(lengths > kDirectionEpsilon)) return 0;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, f.Dot(s) / lengths));
    const float angle = std::acos(cosine);
    if (angle < kQuarterPi) return 0;
    if (angle < kThreeQuarterPi) return f.Cross(s).z <= 0.0f ? 2 : 3;
    return 1;
}

// Each console clears the firing state, but only the soldier's owner announces it. A soldier who
// is not firing sends nothing, so repeated calls are harmless.
void SimHuman::StopFiringOnHit() {
    if (!mCurrentState.IsFiringWeapon()) return;
    mCurrentState.SetFiringWeapon(false);
    if (!IsLocalOwner()) return;
    const std::uint32_t self = GetGameObjectID();
    KQSendMessage(kMsgID_ControllerStoppedShooting, KQMessageRoute::Send(),
                  [self](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(self)); });
}

// The meaning of the two vectors depends on the flags. For a gunshot, impactA is an offset and
// impactB a direction, both in the bone's own space. For an explosion both are used as world
// values, and for a hit of no named cause only impactB is read. Gunshot is tested first, then
// explosion, so one hit takes one branch.
void SimHuman::ApplyHumanDamage(std::uint8_t bone, std::uint8_t flags, const KQVector3& impactA,
                                const KQVector3& impactB, std::uint16_t deathMotion, float energy) {
    (void)energy;
    // An out-of-range bone drops the whole hit, a killing flag included, before any state changes.
    if (bone >= kNumBoneTypes) return;
    const std::uint32_t self = GetGameObjectID();
    mCurrentState.AddWound(bone);
    // The count goes up with each hit, even on a bone already wounded, so it can exceed the number
    // of wounded bones.
    ++mWoundCount;
    mLastHitBone = bone;

    // The latch is tested first and set only when the mode gives awards, so later hits on the same
    // soldier ask for no second decoration.
    if (!mDecorationAwarded && AwardsDecorations()) {
        KQSendMessage(kMsgID_AwardDecoration, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                      [self](KQGameMessage* msg) {
                          msg->AddPayload(static_cast<unsigned int>(self));
                          msg->AddPayloadLong(0);
                      });
        mDecorationAwarded = true;
    }
    if (mPersistentActor) {
        // Written after the increment, so the record includes this hit. RestorePersistentWounds
        // reads both values back.
        mPersistentActor->SetWoundCount(static_cast<std::int32_t>(mWoundCount));
        mPersistentActor->SetWounded(bone, true);
    }

    MotionManager* body = mHumanMotion ? mHumanMotion->GetMotionManager() : nullptr;
    if (flags & kDamage_Gunshot) {
        KQASSERT_TEXT(body, "motionManager");
        KQVector3 bonePoint(0.0f, 0.0f, 0.0f);
        KQQuat boneRotation;
        KQVector3 point;
        if (GetBoneWorldTransform(bone, bonePoint, boneRotation)) {
            // Rebuilding the point from the bone puts it on the body as it is posed here. A bone
            // at (2,0,1) without rotation and an offset of (0.1,0,0) give (2.1,0,1).
            point = bonePoint + boneRotation.Rotate(impactA);
        } else {
            // Without a bone transform the soldier's own position stands in and the offset is not
            // used.
            GetBoneWorldPosition(point, bone);
        }
        KQVector3 direction;
        BoneToWorldDirection(direction, impactB, bone);
        PushRagdoll(bone, point, GunshotImpulseOf(direction));
        KQSendMessage(kMsgID_BloodyHumanEffect, KQMessageRoute::SendScope0(kSystemChannel_Sim),
                      [&](KQGameMessage* msg) {
                          msg->AddPayload(point);
                          msg->AddPayload(direction);
                          // A raw pointer, meaningful only inside this process.
                          msg->AddPayload(static_cast<void*>(body));
                          msg->AddPayload(static_cast<void*>(nullptr));
                      });
        // The death from this hit is not recorded until further down, so a killing shot can still
        // send this, while a shot into a corpse cannot.
        if (!mCurrentState.IsDead() && IsWoundedInHead()) SendID(kMsgID_HumanHeadShot, self);
    } else if (flags & kDamage_Explosion) {
        // A blast can hit several points of one soldier. Only the hit with this flag pushes the
        // body and shows the effect, so neither is multiplied.
        if (flags & kDamage_FirstLocation) {
            KQASSERT_TEXT(body, "motionManager");
            const bool pushed = std::fabs(impactB.x) > kDirectionEpsilon || std::fabs(impactB.y) > kDirectionEpsilon ||
                                std::fabs(impactB.z) > kDirectionEpsilon;
            KQVector3 point;
            GetBoneWorldPosition(point, bone);
            PushRagdoll(bone, point, ExplosionImpulseOf(impactA, point, impactB));
            if (pushed) {
                KQSendMessage(kMsgID_ShrapnalHumanEffect, KQMessageRoute::SendScope0(kSystemChannel_Sim),
                              [&](KQGameMessage* msg) {
                                  msg->AddPayload(impactA);
                                  msg->AddPayload(impactB);
                                  msg->AddPayload(static_cast<void*>(body));
                                  msg->AddPayload(static_cast<void*>(nullptr));
                              });
            }
        }
    } else if (!(flags & kDamage_Impact)) {
        // A hit of no named cause (a script's): the body reacts to the side it came from.
        mHitReactionPending = true;
        mHitDirection = HitDirectionOf(mCurrentState.GetFacing(), impactB);
    }

    // Must be read before SetDead below. Read later, it would be true for the first lethal hit
    // too, and HumanKilled would never be sent.
    const bool wasDead = mCurrentState.IsDead();
    if (flags & kDamage_Killed) {
        UpdateHeadTorched();
        mIsIncapacitated = false;
        soldier_death::PlayDeathMotion(mHumanMotion, deathMotion);
        if (mPersistentActor) mPersistentActor->SetStatus(kStatus_Killed);
        StopFiringOnHit();
        if (!wasDead) {
            SendID(kMsgID_HumanKilled, self);
            // His weapon is laid on the ground as a cache once his death motion ends.
            mFrame.cachePending = true;
            IVokDataMgr* data = IVokDataMgr::Get();
            if (IsLocalPlayerControlled() && data && data->GetCurrentGameType()) {
                // The port is the soldier's own controller; one outside 0-3 names no player.
                const bool port = mControllerIdx < kMaxControllers;
                // An index of 4 or more trips the assertion, and the test below still keeps it
                // away from the input manager.
                KQASSERT_TEXT(port, "port >= 0 && port < kMaxSplitScreenViews");
                if (IVokInputMgr* input = IVokInputMgr::Get(); input && port)
                    input->SetDeadPlayerControls(mControllerIdx, true);
            }
        }
        mCurrentState.SetDead();
    } else {
        // A hit on a corpse without the killed flag also comes here. It sends no message and
        // cannot incapacitate.
        if (!wasDead) SendID(kMsgID_HumanWounded, self);
        if (mPersistentActor && mPersistentActor->GetStatus() != kStatus_Killed)
            mPersistentActor->SetStatus(kStatus_Wounded);
        mIsWounded = true;
        if (!wasDead && (flags & kDamage_Incapacitated)) {
            mIsIncapacitated = true;
            StopFiringOnHit();
            LeaveStationaryGun();
        }
        // A wounded soldier drops out of a peek. The action flags and the peek state are separate
        // values, so both are reset.
        mCurrentState.SetActionFlag(SimHumanState::kAction_PeekLeft | SimHumanState::kAction_PeekRight, false);
        mCurrentState.SetPeekState(0);
    }

    // The rumble of a local player's controller, when the player's options allow it.
    if (IsLocalPlayerControlled() && mControllerIdx < kMaxControllers) {
        // Reached after lethal and non-lethal hits alike.
        auto* states = IVokStateMgr::InstalledAs<VokStateMgr>();
        if (states && states->GetPlayerOptions(mControllerIdx).IsVibrationEnabled()) {
            const std::uint8_t player = mControllerIdx;
            KQSendMessage(kMsgID_SetGamepadShakeWithFalloff, KQMessageRoute::SendScope0(kSystemChannel_Sim),
                          [player](KQGameMessage* msg) {
                              msg->AddPayload(static_cast<unsigned char>(player));
                              // The largest value a 16-bit payload holds, sent twice.
                              msg->AddPayload(static_cast<unsigned short>(0xFFFF));
                              msg->AddPayload(static_cast<unsigned short>(0xFFFF));
                              msg->AddPayload(kRumbleFalloff);
                              msg->AddPayload(kRumbleFalloff);
                          });
        }
    }
}

// --- Wounds

// A soldier who never died has a death motion state from his last life at most: only the dead
// are asked.
bool SimHuman::IsReadyToBeRespawned() const {
    return mCurrentState.IsDead() && mHumanMotion && mHumanMotion->IsReadyToBeRespawned();
}

// The six groups below share no bone, and together they cover 0 to 22.
bool SimHuman::WasLastHitInHead() const { return WasLastHitAt(16) || WasLastHitAt(17); }
bool SimHuman::WasLastHitInTorso() const { return WasLastHitAt(0) || WasLastHitAt(9) || WasLastHitAt(10); }
bool SimHuman::WasLastHitInLeftLeg() const { return AnyLastHitIn(*this, 1, 4); }
bool SimHuman::WasLastHitInRightLeg() const { return AnyLastHitIn(*this, 5, 8); }
bool SimHuman::WasLastHitInRightArm() const { return AnyLastHitIn(*this, 18, 22); }
bool SimHuman::WasLastHitInLeftArm() const { return AnyLastHitIn(*this, 11, 15); }

void SimHuman::RestorePersistentWounds() {
    if (!mPersistentActor) return;
    // A negative stored count becomes 0. Cast directly, -1 would turn into 4294967295.
    mWoundCount = static_cast<std::uint32_t>(std::max(0, mPersistentActor->GetWoundCount()));
    // The pelvis (bone 0) is not carried into the next mission.
    for (std::uint32_t bone = 1; bone < kNumBoneTypes; ++bone)
        if (mPersistentActor->IsWounded(bone)) mCurrentState.AddWound(bone);
}

// --- Treatment and the incapacitation clock

float SimHuman::GetIncapacitationTimeLeft() const {
    // The exact comparison works because -1 is assigned as a literal to mark a clock that is not
    // running.
    if (mIncapacitationStartTime == -1.0f) return -1.0f;
    IVokDataMgr* data = IVokDataMgr::Get();
    const CombatModelFile* combat = data ? data->GetCombatModel() : nullptr;
    const float allowed = combat ? combat->GetIncapacitationTimeBeforeDeath() : 0.0f;
    // With 60 seconds allowed, a start at 100 and the time now 130, 30 are left. Past the limit
    // the result is negative.
    return allowed - (KQClockMgr::GameTime() - mIncapacitationStartTime);
}

// Stops the patient's clock, not the medic's. A null patient just clears the medic's current one.
void SimHuman::BeginTreatment(SimHuman* patient) {
    mPatient = patient;
    if (patient) patient->PauseIncapacitationClock();
}

void SimHuman::PauseIncapacitationClock() {
    // A clock already stopped is left alone, so a second call cannot overwrite the stored time.
    if (mIncapacitationStartTime < 0.0f) return;
    // Has to come before the start time is reset: a start at 100 and a pause at 112 store 12.
    mIncapacitatedTimeBeforeTreatment = KQClockMgr::GameTime() - mIncapacitationStartTime;
    mIncapacitationStartTime = -1.0f;
}

void SimHuman::ResumeIncapacitationClock() {
    if (mIncapacitationStartTime < 0.0f) mIncapacitationStartTime = KQClockMgr::GameTime();
}

void SimHuman::FinishTreatment() {
    // Only the master announces the healing, so it goes out once. The other consoles just forget
    // the patient here and change his state in HandleHumanHealed.
    if (mPatient && IVokRulesMgr::Get()->IsMaster(kSystemChannel_Sim)) {
        const std::uint32_t patient = mPatient->GetGameObjectID();
        const std::uint32_t medic = GetGameObjectID();
        KQSendMessage(kMsgID_HumanHealed, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(patient));
            msg->AddPayload(static_cast<unsigned int>(medic));
        });
    }
    mPatient = nullptr;
}

void SimHuman::HandleHumanHealed(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleHumanHealed";
    // A message from a sender without the master's right is ignored.
    if (!msg || !KQMaySend(msg, KQSenderRight::MasterOf(kSystemChannel_Sim), kWho)) return;
    // Back up; the latch stays, so the next lethal hit kills.
    mIsIncapacitated = false;
}

// --- Head fire

void SimHuman::SetHeadTorched(bool on) {
    // When a dead soldier's head is burning, any call puts it out, even one that asks for fire.
    if (IsDead() && mHeadTorched) on = false;
    if (mHeadTorched && on) return;
    mHeadTorched = on;
}

void SimHuman::UpdateHeadTorched() {
    // The body's actor keeps no fire of its own, so a burning head goes out with the soldier.
    if (mHeadTorched && IsDead()) mHeadTorched = false;
}
