// The soldier's stance, getting on and off a vehicle, the visibility, sight and slope factors
// the awareness and the movement read, the motion velocity handed to the animation, the
// weapon-blocked test and hand signals.
#include <algorithm>
#include <cmath>

#include "assets/character/MotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQLine3.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/filters/TimeFilter.h"
#include "human/damage/ISoldierAIEvents.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/MotionState.h"
#include "human/soldier/SimHuman.h"
#include "human/soldier/SimHumanTuning.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimRiddenVehicle.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/druvo/DruvoAccess.h"
#include "world/scene/SimScene.h"

namespace {

// The debugging tool's status event of a stance change.
constexpr std::uint32_t kStatus_Stance = 2;
// Places in the status record that SetStance fills: the kind of event at 12, the new stance at 48.
constexpr std::uint32_t kStatusKindAt = 12;
constexpr std::uint32_t kStatusValueAt = 48;
// Seat types: 7 and 8 keep the rider upright; 7 to 11 are gun seats; these put the item away.
constexpr bool PutsItemAway(std::int32_t seat) { return (seat >= 0 && seat <= 3) || (seat >= 7 && seat <= 10); }
// How far the ray of UpdateWeaponBlocked reaches from the neck along the look.
constexpr float kWeaponBlockLength = 1.2f;
constexpr std::uint32_t kWeaponBlockMask = 1;
// Shortest game time between two slope samples. GetSlopeFactor averages five of them, so a change
// of ground takes about half a second to count in full.
constexpr float kSlopeSampleInterval = 0.1f;
// A root bone motion with this flag moves the soldier even when no movement key is held; see
// UpdateMotionVelocity.
constexpr std::uint32_t kRootMotionFlag = 0x40000;

// Null for a negative id (no vehicle), for an id with no object and for an object that cannot be
// ridden. The sign is tested before the cast, which would turn -1 into 4294967295.
ISimRiddenVehicle* RiddenVehicle(std::int32_t id) {
    if (id < 0) return nullptr;
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects ? dynamic_cast<ISimRiddenVehicle*>(objects->GetGameObject(static_cast<std::uint32_t>(id))) : nullptr;
}

}  // namespace

void SimHuman::SetStance(std::uint32_t stance) {
    // The flag silences one call only: it is used up here even when the stance does not change,
    // and the next real change is reported again.
    if (mSuppressStanceEvent) {
        mSuppressStanceEvent = false;
    } else if (stance != mStance) {
        DruvoRecord record = DruvoStatusRecord(static_cast<std::int32_t>(GetGameObjectID()));
        record.PutU32(kStatusKindAt, kStatus_Stance);
        record.PutS32(kStatusValueAt, static_cast<std::int32_t>(stance));
        DruvoAccess::Get().SendNotification(record);
    }
    // Refused before it is stored: the four postures are 0 to 3.
    if (stance > kRidingStanceType) {
        KQASSERT_TEXT(false, "0");
        return;
    }
    // The stance is held twice, by the soldier and by his current state, so both must be set
    // together.
    mStance = stance;
    mCurrentState.SetStance(stance);
}

// --- Riding

void SimHuman::AttachToVehicle(const KQVector3& position, const KQQuat& rotation, KQSimRoom* room,
                               std::int32_t vehicleID, std::int32_t seatType) {
    // Attached state and vehicle id belong together: ExitVehicle, GetRiddenSeatType and
    // IsOnVehicleGunSeat test the first and look the vehicle up by the second.
    mIsAttachedToVehicle = true;
    mVehicleID = vehicleID;
    // The stick he holds as he gets in goes on to the vehicle he drives.
    const SimHumanState& held = mCurrentState;
    // The amounts carry no direction; the movement flags do. Moving backward with 0.5 gives a
    // drive of -0.5, and neither flag gives 0. held refers to the live state, so this must be read
    // before the movement flags are cleared further down.
    mDriveForward = held.IsMovingForward() ? mForwardAmount : (held.IsMovingBackward() ? -mForwardAmount : 0.0f);
    mDriveSide = held.IsMovingRight() ? mSideAmount : (held.IsMovingLeft() ? -mSideAmount : 0.0f);
    // From this frame on he runs the rider's update: the seat, not his own movement, places him.
    mFrame.riding = true;
    SetRoom(room);
    mCurrentState.SetLocation(position);
    // The state's location is set in each case, but the actor is moved only when it has no parent,
    // since a parented one already has its place from the parent.
    if (GetActor() && !GetParent()) {
        SetPosition(position);
        SetOrientation(rotation);
    }
    // Seats 7 and 8 keep him upright; any other seat gives the riding stance, which
    // ComputeVisibilityFactor treats like crouching.
    SetStance(seatType == 7 || seatType == 8 ? kUprightStanceType : kRidingStanceType);
    mCurrentState.SetActionButton(SimHumanState::kButton_UseItem, false);
    mCurrentState.SetActionFlag(SimHumanState::kAction_Fast | SimHumanState::kAction_Slow, false);
    mItemPutAway = PutsItemAway(seatType);
    // A player's camera in its detached view keeps the movement keys it holds.
    if (!gCameraHasInput) mCurrentState.SetActionFlag(SimHumanState::kAction_Movement, false);
    // Only a soldier with a human AI is reported as riding; DetachFromVehicle takes the report
    // back under the same test.
    if (ISoldierAIEvents* ai = ISoldierAIEvents::Get(); ai && ai->HasHumanAI(GetGameObjectID()))
        ai->SetRiding(GetGameObjectID(), true);
}

// Undoes AttachToVehicle. The order matters: first the stance, then the feet, then the placement,
// and the vehicle id is cleared only after the vehicle has let him go.
void SimHuman::DetachFromVehicle() {
    mItemPutAway = false;
    // Must come before GetFeetPoint, which asserts the upright stance.
    SetStance(kUprightStanceType);
    // Starts as his present location because GetFeetPoint leaves its argument alone when the root
    // bone or a foot is missing; he is then put down where he is.
    KQVector3 feet = mCurrentState.GetLocation();
    GetFeetPoint(feet);
    if (SimScene* scene = SimScene::Get()) scene->FixupLocation(feet, true);
    PlaceAt(feet);
    mFrame.riding = false;
    if (ISoldierAIEvents* ai = ISoldierAIEvents::Get(); ai && ai->HasHumanAI(GetGameObjectID()))
        ai->SetRiding(GetGameObjectID(), false);
    // The id is still needed here to find the vehicle. A vehicle that is gone raises the
    // assertion, yet the rest of the soldier's riding state is still cleared.
    ISimRiddenVehicle* vehicle = RiddenVehicle(mVehicleID);
    KQASSERT_TEXT(vehicle, "simVehicle");
    if (vehicle) vehicle->RemovePassenger(GetGameObjectID());
    mIsAttachedToVehicle = false;
    mVehicleID = -1;
    mDriveForward = mDriveSide = 0.0f;
    mIsPlaced = true;
}

// The point midway between the two foot bones in the world. It is written only when both feet are
// found, so the caller must fill it with a usable point first.
void SimHuman::GetFeetPoint(KQVector3& out) const {
    KQASSERT_TEXT(mRootBone, "mRootBone");
    if (!mRootBone) return;
    KQASSERT_TEXT(GetStance() == static_cast<std::int32_t>(kUprightStanceType), "GetStance() == kUprightStanceType");
    KQVector3 right, left;
    KQQuat rotation;
    if (!GetBoneWorldTransform(static_cast<std::int32_t>(kRFootBoneType), right, rotation) ||
        !GetBoneWorldTransform(static_cast<std::int32_t>(kLFootBoneType), left, rotation))
        return;
    out = (right + left) * 0.5f;
}

// The seat is asked of the vehicle at each call, not remembered from boarding, so a change of seat
// shows at once. A soldier out of action does not count as a gunner, even while still in the seat.
bool SimHuman::IsOnVehicleGunSeat() const {
    if (IsOutOfAction() || !mIsAttachedToVehicle) return false;
    const ISimRiddenVehicle* vehicle = RiddenVehicle(mVehicleID);
    if (!vehicle) {
        KQChannelLine(0, "HEY! mIsAttachedToVehicle is true, but the vehicle is null! ");
        return false;
    }
    const std::int32_t seat = vehicle->GetPassengerSeatType(GetGameObjectID());
    return seat >= 7 && seat <= 11;
}

// --- Awareness and movement factors

float SimHuman::ComputeVisibilityFactor(std::uint32_t stance, float speed) const {
    KQASSERT_TEXT(speed >= 0.0f, "movespeed >= 0.0f");
    // Stance and gait each multiply the base factor. The gait is taken from the movement flags of
    // the current state, not from the speed passed in.
    float factor = kBaseFactor;
    switch (stance) {
        case kUprightStanceType: factor *= kUprightVisibility; break;
        case kCrouchStanceType:
        case kRidingStanceType: factor *= kCrouchedVisibility; break;
        case kProneStanceType: factor *= kProneVisibility; break;
        // An unknown stance asserts and then goes on with the base factor unchanged.
        default: KQASSERT_TEXT(false, "0"); break;
    }
    if (!mCurrentState.IsMoving()) return factor;
    // The fast factor needs forward movement too; fast movement in another direction falls through
    // to the slow test and then to the ordinary gait.
    if (mCurrentState.IsMovingFast() && mCurrentState.IsMovingForward()) return factor * kFastGaitVisibility;
    if (mCurrentState.IsMovingSlow()) return factor * kSlowGaitVisibility;
    return factor * kGaitVisibility;
}

float SimHuman::ComputeSightFactor(std::int32_t alertLevel, float zoomFactor, float speed) {
    // Sight by alert level. It rises up to level 3 and drops to 0.5 at level 4; at level 0 the
    // product is 0 whatever the zoom.
    static constexpr float kSightByAlert[] = {0.0f, 0.7f, 0.9f, 1.0f, 0.5f};
    // The alert level indexes five entries.
    const std::int32_t level = std::clamp(alertLevel, 0, 4);
    float factor = kSightByAlert[level] * (kBaseFactor * zoomFactor);
    if (speed > kSpeedPenaltyThreshold) {
        // The loss grows with the square of the speed: at half the scale, share is 0.5 and 0.25 is
        // taken off the base factor. kMinSpeedPenalty is the floor, so fast movement never brings
        // the sight to zero or below by itself.
        const float share = speed / kSpeedPenaltyScale;
        const float penalty = std::max(kBaseFactor - share * share, kMinSpeedPenalty);
        factor *= penalty;
    }
    return factor;
}

// Slows movement on sloping ground. The result is the mean of the last five samples, which keeps a
// single uneven polygon from jerking the speed.
float SimHuman::GetSlopeFactor() {
    const float d = mGroundNormal.Dot(mCurrentState.GetVelocity());
    // A velocity pointing away from the ground, along its normal, means going downhill: full
    // speed, and no sample is taken. On flat ground the product is 0 and sampling goes on.
    if (d > 0.0f) return 1.0f;
    const float now = KQClockMgr::GameTime();
    if (now > mNextSlopeSampleTime) {
        // The index runs round 0 to 4, so the new sample replaces the oldest.
        mSlopeSampleIndex = (mSlopeSampleIndex + 1) % 5;
        // Level ground has a normal with z 1 and gives 1.0. With z 0.8 the sample is 1 - 0.2 * 1.5
        // = 0.7.
        mSlopeSamples[mSlopeSampleIndex] = 1.0f - (1.0f - std::fabs(mGroundNormal.Dot(KQVector3(0.0f, 0.0f, 1.0f)))) * 1.5f;
        mNextSlopeSampleTime = now + kSlopeSampleInterval;
    }
    float sum = 0.0f;
    for (float s : mSlopeSamples) sum += s;
    return sum / 5.0f;
}

// Fills mMotionVelocity in the soldier's own frame, x forward and y to the left, with z left at 0.
// CalculateCurrentVelocity later turns it into the world.
void SimHuman::UpdateMotionVelocity() {
    mMotionVelocity = KQVector3(0.0f, 0.0f, 0.0f);
    KQVector3 root(0.0f, 0.0f, 0.0f);
    // Without a motion or a character the root velocity stays zero, and so does the result before
    // filtering.
    const IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
    bool rootMotion = false;
    if (motion && mHumanMotion->HasCharacter()) {
        motion->GetVelocity(root, static_cast<std::uint16_t>(kRootBoneType));
        rootMotion = (motion->GetFirstMotionFlags(static_cast<std::uint16_t>(kRootBoneType)) & kRootMotionFlag) != 0;
    }
    const bool backward = mCurrentState.IsMovingBackward();
    if (backward || mCurrentState.IsMoving() || rootMotion) {
        const float slope = GetSlopeFactor();
        mMotionVelocity.x = root.x * slope;
        mMotionVelocity.y = root.y * slope;
        const float speed = root.Length() * slope;
        // The speed of the animation is shared out by the stick amounts: speed 3 with forward 1
        // and side 0.5 gives 2 forward and 1 sideways. A sum of 0 would divide by zero and is
        // excluded below.
        const float sum = mForwardAmount + mSideAmount;
        const bool left = mCurrentState.IsMovingLeft();
        const bool right = mCurrentState.IsMovingRight();
        // Only sideways or diagonal movement is shared out. Straight movement and a prone soldier
        // keep the direction of the root bone's own velocity.
        if (!IsProne() && speed > 0.0f && sum != 0.0f && (left || right)) {
            const float forward = speed * mForwardAmount / sum;
            const float side = speed * mSideAmount / sum;
            mMotionVelocity.x = backward ? -forward : forward;
            mMotionVelocity.y = left ? side : -side;
        }
    }
    // The filters also run when the soldier stands still, so that the velocity eases down to 0
    // instead of stopping at once. Both directions of change use the same time.
    if (gSimHumanTuning.mForwardSpeedFilter && mForwardSpeedFilter && mSideSpeedFilter) {
        const KQClockMgr* clock = KQClockMgr::Get();
        const float dt = clock ? clock->GetFrameTime() : 0.0f;
        for (TimeFilter* filter : {mForwardSpeedFilter, mSideSpeedFilter}) {
            filter->SetPositiveTime(gSimHumanTuning.mForwardSpeedTime);
            filter->SetNegativeTime(gSimHumanTuning.mForwardSpeedTime);
        }
        mMotionVelocity.x = mForwardSpeedFilter->Update(mMotionVelocity.x, dt);
        mMotionVelocity.y = mSideSpeedFilter->Update(mMotionVelocity.y, dt);
    }
}

// Only the owner works this out; elsewhere the flag is left as it stands. A forced block skips the
// ray.
void SimHuman::UpdateWeaponBlocked() {
    if (!IsLocalOwner()) return;
    bool blocked = mForceWeaponBlocked;
    const SimScene* scene = SimScene::Get();
    if (!blocked && scene) {
        KQVector3 neck;
        GetBoneWorldPosition(neck, static_cast<std::int32_t>(kNeckBoneType));
        SimCastRayResult hit;
        const KQVector3 look = mCurrentState.GetLookDirection();
        if (scene->CastRay(KQLine3(neck, look), hit, kWeaponBlockLength, this, kWeaponBlockMask, false)) {
            // An enemy soldier within reach is a target, not an obstacle.
            const bool enemy = hit.mController && hit.mController->IsSimHuman() && hit.mController->GetTeam() != GetTeam();
            // A wall or a team mate within reach blocks the weapon, an enemy soldier does not.
            // Without a hit, blocked stays false.
            blocked = !enemy;
        }
    }
    mCurrentState.SetWeaponBlocked(blocked);
}

// --- Requests

void SimHuman::SendHandSignal(std::int32_t signal, bool flag) {
    // The order of the payloads is what HandleRequestHandSignal reads: 0 the soldier, 1 the
    // signal, 2 the flag.
    const std::uint32_t self = GetGameObjectID();
    KQSendMessage(kMsgID_RequestHandSignal, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(self));
        msg->AddPayload(static_cast<int>(signal));
        msg->AddPayload(flag);
    });
}

void SimHuman::HandleRequestHandSignal(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleRequestHandSignal";
    KQASSERT_TEXT(msg, "msg");
    if (!msg || !KQMaySend(msg, KQSenderRight::MasterOf(kSystemChannel_Sim), kWho)) return;
    // The id may arrive as either of two unsigned classes, so the one found is used for the check
    // of all three payloads.
    const std::uint16_t idClass = msg->GetPayloadChecked(0, kClassID_KQUInt) ? kClassID_KQUInt : kClassID_KQULong;
    if (!KQHasPayloads(msg, {idClass, kClassID_KQInt, kClassID_KQBool}, kWho)) return;
    // A throw in progress is not interrupted; the request is dropped, not kept for later.
    if (!mHumanMotion || mHumanMotion->GetCurrentStateID() == HumanMotion::kState_ThrowItem) return;
    // The signal is handed over before its state is requested, so that the state finds it when it
    // starts. RequestGlance keeps the same order.
    mHumanMotion->RequestHandSignal(msg->GetPayloadInt(1), msg->GetPayloadBool(2));
    mHumanMotion->RequestState(HumanMotion::kState_RequestHandSignal);
}

bool SimHuman::IsSelectedSlotOccupied() const {
    const std::int8_t slot = mCurrentState.GetSelectedItem();
    // A negative slot means nothing selected, and must be ruled out before the cast to unsigned
    // makes a huge index of it.
    return mInventory.CountItems() > 0 && slot >= 0 && mInventory.GetItem(static_cast<std::uint32_t>(slot));
}

// Level 0 when there is no soldier AI to ask.
std::int32_t SimHuman::GetSuppressionLevel() const {
    const ISoldierAIEvents* ai = ISoldierAIEvents::Get();
    return ai ? ai->GetSuppressionLevel(GetGameObjectID()) : 0;
}

// --- Forwarders and aim points

bool SimHuman::IsChangingStance() const {
    return mHumanMotion && mHumanMotion->GetCurrentStateID() == HumanMotion::kState_ChangeStance;
}

// Goes to the held form of the motion request; RequestMotionWithoutFlag goes to the plain one.
// Both do nothing without a motion object.
void SimHuman::RequestMotionWithFlag(std::uint32_t motion) {
    if (mHumanMotion) mHumanMotion->RequestMotionHeld(motion);
}

void SimHuman::RequestMotionWithoutFlag(std::uint32_t motion) {
    if (mHumanMotion) mHumanMotion->RequestMotion(motion);
}

void SimHuman::RequestGlance(std::int32_t target, bool flag) {
    if (!mHumanMotion || mHumanMotion->GetCurrentStateID() == HumanMotion::kState_ThrowItem) return;
    mHumanMotion->RequestGlance(target, flag);
    mHumanMotion->RequestState(HumanMotion::kState_RequestGlance);
}

void SimHuman::CheckSix() {
    // One flag for all soldiers, so the line is logged once in a run however many of them call
    // this.
    static bool warned = false;
    if (warned) return;
    warned = true;
    KQChannelLine(0, "SimHuman::CheckSix - the look-behind behaviour is disabled");
}

void SimHuman::DisarmPlacedItem() {
    mDetonatorArmed = false;
    if (mHumanMotion) {
        // The placing state is reset along with the detonator, so that it keeps nothing of the
        // item given up; an id of -1 then means no explosive.
        if (MotionState* place = mHumanMotion->GetState(HumanMotion::kState_PlaceItem)) place->Reset();
    }
    mExplosiveID = -1;
}

void SimHuman::SetShotAimPoint(const KQVector3& direction) {
    // For a direction of length 1 the point lies kShotAimDistance in front of the muzzle.
    // GetLookTargetPoint returns it while he fires.
    mShotAimPoint = GetMuzzlePosition(mCurrentState.GetSelectedItem()) + direction * kShotAimDistance;
}

// While firing, the target is the stored shot point, so the pose agrees with the shot. Otherwise
// it lies along the look, from the camera for the local player and from the muzzle for the others.
void SimHuman::GetLookTargetPoint(KQVector3& out) const {
    if (mCurrentState.IsFiringWeapon()) {
        out = mShotAimPoint;
        return;
    }
    const KQVector3 look = mCurrentState.GetLookDirection();
    if (IsLocalPlayerControlled()) {
        out = mCameraPoint + look * kPlayerLookTargetDistance;
        return;
    }
    out = GetMuzzlePosition(mCurrentState.GetSelectedItem()) + look * kLookTargetDistance;
}
