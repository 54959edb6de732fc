/*
 * Works out, once per update, where the soldier's weapon sits in model space and how both hands
 * must be placed to hold it. UpdateHands drives it: gun helper points are cached, the grip flags
 * and the weapon control state yield one gun pose, that pose goes to the weapon node, and each
 * hand's target is derived from it. Weapon control, weapon pointing and the two hands run separate
 * state machines, whose blends are timed by the owner's motion clock. The gun pose has to come
 * first, because computing it advances the control state that the hands then read. Handles of
 * manned guns and vehicle weapons take a shorter path that leaves these states alone.
 */
#include "human/motion/HumanMotionHandUpdater.h"

#include <algorithm>
#include <cmath>

#include "assets/anim/MotionNames.h"
#include "assets/character/IMotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/perf/IKQPerfLabels.h"
#include "human/motion/GripCommands.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanHandsOwner.h"
#include "human/motion/IHumanMotionOwner.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kLimbReach = 6.0f;
constexpr float kIKReach = 3.0f;

// Equals the inverse only for a unit quaternion, which is how the code below uses it: to undo a
// rotation or to go from world to model space.
KQQuat Conjugate(const KQQuat& q) { return KQQuat(-q.x, -q.y, -q.z, q.w); }

KQQuat Slerp(const KQQuat& from, const KQQuat& to, float t) {
    KQQuat out;
    KQQuat::FastSlerp(out, from, to, t);
    return out;
}

const char* HandGripName(std::uint16_t hand) { return hand == HumanMotionHandUpdater::kLeftHand ? "grip" : "trigger"; }

bool IsHand(std::uint16_t hand) {
    return hand == HumanMotionHandUpdater::kLeftHand || hand == HumanMotionHandUpdater::kRightHand;
}

// Tests each axis on its own, so the limit is a box and not a sphere: (5, 5, 5) passes a reach of
// 6 although its length is about 8.7.
bool WithinReach(const KQVector3& p, float reach) {
    return std::fabs(p.x) < reach && std::fabs(p.y) < reach && std::fabs(p.z) < reach;
}

// Each missing helper point is written to the artists' log once a run.
void ArtistLineOnce(bool& written, const char* text, const char* name, const char* tail = "") {
    if (written) return;
    written = true;
    KQChannelLine(2, "ARTIST_OUT: ", text, name, tail);
}

}  // namespace

// --- State

void HumanMotionHandUpdater::Reset() {
    // None of these states has a blend running, so the old start poses and times may stay: each is
    // written again before a blend reads it. Forgetting the node key makes CacheGunHelpers read
    // the helper points again for the next weapon.
    mWeaponControlState = kInRight;
    mWeaponPointingState = kWithAnimation;
    mLeftHand = Hand{};
    mRightHand = Hand{};
    mCachedWeaponNode = nullptr;
}

IMotionManager& HumanMotionHandUpdater::Motion() const { return *mHM.GetMotion(); }
// A non-null result also proves that mHM has an owner, which is why code that has checked it calls
// mHM.GetOwner() without a further test.
IHumanHandsOwner* HumanMotionHandUpdater::Hands() const {
    return mHM.GetOwner() ? mHM.GetOwner()->GetHandsOwner() : nullptr;
}
float HumanMotionHandUpdater::Now() const { return mHM.GetOwner() ? mHM.GetOwner()->GetMotionTime() : 0.0f; }

float HumanMotionHandUpdater::Ratio(float startTime, float duration) const {
    // With a start at 2.0 s, a duration of 0.3 s and the clock at 2.15 s this gives 0.5. The clamp
    // keeps late frames from carrying a blend past its target.
    const float ratio = (Now() - startTime) / duration;
    return std::clamp(ratio, 0.0f, 1.0f);
}

bool HumanMotionHandUpdater::IsGunOnShoulder() const { return (mHM.GetGripFlags() & GripCommands::kOnShoulder) != 0; }

bool HumanMotionHandUpdater::IsGunInHandForCurrentMotion(std::uint16_t hand) const {
    KQASSERT_TEXT(IsHand(hand), "hand == kL_handBoneNameType || hand == kR_handBoneNameType");
    const std::uint32_t bit = hand == kLeftHand ? GripCommands::kInLeftHand : GripCommands::kInRightHand;
    // For a bone that is no hand the bit chosen above is the right hand's, so the IsHand test is
    // needed to make the answer false if execution gets past the assert.
    return IsHand(hand) && (mHM.GetGripFlags() & bit) != 0;
}

bool HumanMotionHandUpdater::IsHandAttachedForCurrentMotion(std::uint16_t hand) const {
    KQASSERT_TEXT(IsHand(hand), "hand == kL_handBoneNameType || hand == kR_handBoneNameType");
    const std::uint32_t bit = hand == kLeftHand ? GripCommands::kLeftAttached : GripCommands::kRightAttached;
    return IsHand(hand) && (mHM.GetGripFlags() & bit) != 0;
}

std::int32_t HumanMotionHandUpdater::GetHandState(std::uint16_t hand) const {
    KQASSERT_TEXT(IsHand(hand), "hand == kL_handBoneNameType || hand == kR_handBoneNameType");
    return hand == kLeftHand ? mLeftHand.state : mRightHand.state;
}

// The result indexes mGunHelpers directly, so an index outside 0 to 3 falls back to helper 0
// rather than reading beyond the array.
std::int32_t HumanMotionHandUpdater::GripIndexOf(std::uint16_t hand) const {
    const std::int32_t index = hand == kLeftHand ? mHM.GetLeftGripIndex() : mHM.GetRightGripIndex();
    return index >= 0 && index < kNumGunHelpers ? index : 0;
}

// Lets one switch serve both hands: view 1 means in this hand, 2 in the other, 4 from shoulder to
// this hand, 8 from the other hand to this one. For example, kLeftToShoulder (5) seen from the
// left hand is 3, the same view the right hand has of kRightToShoulder. A state outside the table
// is returned unchanged.
std::int32_t HumanMotionHandUpdater::GetWeaponStateForHand(std::int32_t state, std::uint16_t hand) {
    if (hand != kLeftHand) return state;
    // Seen from the left hand the two sides swap.
    static constexpr std::int32_t kSwapped[9] = {0, 2, 1, 5, 6, 3, 4, 8, 7};
    return state >= 0 && state < 9 ? kSwapped[state] : state;
}

std::int32_t HumanMotionHandUpdater::WeaponStateFromHand(std::int32_t view, std::uint16_t hand) {
    // The swap is its own inverse (1 with 2, 3 with 5, 4 with 6, 7 with 8), so the same table
    // converts back. An edit to the table has to keep these pairs, or states written from a
    // left-hand view would come back as different ones.
    return GetWeaponStateForHand(view, hand);
}

const char* HumanMotionHandUpdater::GetControlStateName(std::int32_t state) {
    static constexpr const char* kNames[9] = {"On shoulder",       "In right",          "In left",
                                              "right to shoulder", "shoulder to right", "left to shoulder",
                                              "shoulder to left",  "right to left",     "left to right"};
    return state >= 0 && state < 9 ? kNames[state] : "";
}

const char* HumanMotionHandUpdater::GetPointingStateName(std::int32_t state) {
    static constexpr const char* kNames[4] = {"at target", "to target", "to animation", "with animation"};
    return state >= 0 && state < 4 ? kNames[state] : "";
}

// Converts a rotation matrix to a quaternion. X and Y must be unit length and perpendicular, since
// Z is taken from their cross product without normalizing. For X = (0, 1, 0) and Y = (-1, 0, 0), Z
// is (0, 0, 1), the trace is 1, s is about 2.83, and z and w both come out near 0.707: a quarter
// turn about z.
KQQuat HumanMotionHandUpdater::BasisRotation(const KQVector3& X, const KQVector3& Y) {
    const KQVector3 Z = X.Cross(Y);
    // m[row][column] with the columns X, Y, Z (the images of the axes).
    const float m00 = X.x, m01 = Y.x, m02 = Z.x;
    const float m10 = X.y, m11 = Y.y, m12 = Z.y;
    const float m20 = X.z, m21 = Y.z, m22 = Z.z;
    const float trace = m00 + m11 + m22;
    KQQuat q;
    // Each branch divides by the component that is large in its case, so s stays well away from
    // zero. A half turn about x has the diagonal 1, -1, -1 and trace -1, where the first formula
    // would divide by zero; the second gives s = 4, x = 1 and w = 0.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = KQQuat((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s);
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = KQQuat(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = KQQuat((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = KQQuat((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
    }
    return q.Normalize();
}

// --- The frame

void HumanMotionHandUpdater::CacheGunHelpers() {
    IHumanHandsOwner* hands = Hands();
    const void* node = hands ? hands->GetWeaponNodeKey() : nullptr;
    // The helper points are read once per weapon node, so a change of the points under an
    // unchanged key is not picked up.
    if (node == mCachedWeaponNode) return;
    mCachedWeaponNode = node;
    // The weapon model's axes turned into the hand's: about z by π/2, then about y by −π/2.
    const KQQuat w = KQQuat(KQVector3(0.0f, 0.0f, 1.0f), kHalfPi) * KQQuat(KQVector3(0.0f, 1.0f, 0.0f), -kHalfPi);
    // Static, so the flags are shared by all soldiers and a helper name is reported once,
    // whichever weapon lacked it first.
    static bool written[kNumGunHelpers] = {};
    for (std::int32_t i = 0; i < kNumGunHelpers; ++i) {
        const char* name = GripCommands::GetGripPointName(i);
        Pose pose;
        if (hands && hands->GetWeaponHelperPoint(name, pose.position, pose.rotation)) {
            // Rotation and position take the same turn, so later code can treat the helpers as
            // given in the axes of the gun pose. UpdateHands applies this turn again when it hands
            // the pose to the weapon node.
            mGunHelpers[i].rotation = w * pose.rotation;
            mGunHelpers[i].position = w.Rotate(pose.position);
        } else {
            ArtistLineOnce(written[i], "Error: Unable to find gun helper point ", name);
            mGunHelpers[i] = Pose{};
        }
    }
}

// The two flags are static, so each kind of message appears once for the whole run and names only
// the first motion found, not every motion that lacks the flags. The lambda puts off the name
// lookup until a message is really written.
void HumanMotionHandUpdater::ReportMissingFlags() {
    const std::uint32_t flags = mHM.GetGripFlags();
    const auto name = [this]() {
        return GetMotionName(static_cast<MotionNameType>(Motion().GetNextMotionID(0, 0)));
    };
    static bool anchorWritten = false;
    static bool handsWritten = false;
    if (!(flags & (GripCommands::kOnShoulder | GripCommands::kInLeftHand | GripCommands::kInRightHand)) &&
        !anchorWritten) {
        anchorWritten = true;
        KQChannelLine(0, "Motion: ", name(), " has no anchor flag ");
    }
    if (!(flags & (GripCommands::kLeftAttached | GripCommands::kRightAttached)) && !handsWritten) {
        handsWritten = true;
        KQChannelLine(0, "Motion: ", name(), " has no hands on the gun ");
    }
}

void HumanMotionHandUpdater::UpdateHands(KQQuat& leftRotation, KQQuat& rightRotation) {
    static KQPerfLabel label("HumanMotionHandUpdaterUpdate_UpdateHands");
    KQPerfScope scope(label);
    IHumanHandsOwner* hands = Hands();
    // Without a weapon there is nothing to blend, so the control state jumps straight to what the
    // flags say, and stays as it was if no flag is set. Hands become unattached, so once a weapon
    // appears they move to it from the animated pose instead of snapping on.
    if (!hands || !hands->GetWeaponNodeKey()) {
        if (IsGunOnShoulder()) mWeaponControlState = kOnShoulder;
        else if (IsGunInHandForCurrentMotion(kLeftHand)) mWeaponControlState = kInLeft;
        else if (IsGunInHandForCurrentMotion(kRightHand)) mWeaponControlState = kInRight;
        mLeftHand.state = mRightHand.state = kHS_Unattached;
        leftRotation = Motion().GetBoneRotation(kLeftHand);
        rightRotation = Motion().GetBoneRotation(kRightHand);
        return;
    }
    CacheGunHelpers();
    ReportMissingFlags();
    // Call this once per update and before UpdateHand: it advances the control and pointing
    // states, and UpdateHand looks at the new control state to decide whether a hand needs inverse
    // kinematics.
    const Pose gun = ComputeGunPose();
    // Must stay equal to w in CacheGunHelpers. A model point p is then drawn at gun.position +
    // gun.rotation * (toNode * p), and toNode * p is just the cached helper position, so the hands
    // meet the weapon where it is shown.
    const KQQuat toNode = KQQuat(KQVector3(0.0f, 0.0f, 1.0f), kHalfPi) * KQQuat(KQVector3(0.0f, 1.0f, 0.0f), -kHalfPi);
    hands->SetWeaponNodePose(gun.position, gun.rotation * toNode);
    const Pose left = GetHandTargetOnGun(kLeftHand, gun);
    const Pose right = GetHandTargetOnGun(kRightHand, gun);
    UpdateHand(kLeftHand, left, leftRotation);
    UpdateHand(kRightHand, right, rightRotation);
}

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::ComputeGunPose() {
    IHumanHandsOwner* hands = Hands();
    // The shoulder flag wins, except in letter box mode, where the weapon is kept in a hand. The
    // left hand needs its own flag; the right hand is the fallback, also for a motion with no
    // anchor flag.
    if (IsGunOnShoulder() && !(hands && hands->IsLetterBoxMode())) {
        KQASSERT_TEXT(!(mHM.GetGripFlags() & GripCommands::kInRightHand),
                      "IsGunInHandForCurrentMotion(kR_handBoneNameType) == false");
        KQASSERT_TEXT(!(mHM.GetGripFlags() & GripCommands::kInLeftHand),
                      "IsGunInHandForCurrentMotion(kL_handBoneNameType) == false");
        return UpdateShoulderControl();
    }
    if (mHM.GetGripFlags() & GripCommands::kInLeftHand) {
        KQASSERT_TEXT(!(mHM.GetGripFlags() & GripCommands::kOnShoulder), "mHM->IsGunOnShoulderForCurrentMotion() == false");
        KQASSERT_TEXT(!(mHM.GetGripFlags() & GripCommands::kInRightHand),
                      "IsGunInHandForCurrentMotion(kR_handBoneNameType) == false");
        return UpdateHandControl(kLeftHand);
    }
    return UpdateHandControl(kRightHand);
}

// Returns the start pose itself, which is the blend at ratio 0, so the weapon does not jump on the
// frame a transition begins.
HumanMotionHandUpdater::Pose HumanMotionHandUpdater::StartTransition(const Pose& from) {
    mTransitionStart = from;
    mTransitionStartTime = Now();
    return from;
}

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::UpdateShoulderControl() {
    switch (mWeaponControlState) {
    case kOnShoulder: return GetGunPoseOnShoulder();
    case kInRight: {
        // The pose is taken while the old state still holds, and the state is changed after it.
        // The same order is kept in the other cases that begin a transition.
        const Pose from = GetGunPoseForHand(kRightHand);
        mWeaponControlState = kRightToShoulder;
        return StartTransition(from);
    }
    case kInLeft: {
        const Pose from = GetGunPoseForHand(kLeftHand);
        mWeaponControlState = kLeftToShoulder;
        return StartTransition(from);
    }
    case kRightToShoulder:
    case kLeftToShoulder: {
        // The step chooses its destination from the control state, so it has to run before
        // FinishWeaponTransition may replace that state with a rest state.
        const Pose pose = StepWeaponTransition();
        FinishWeaponTransition();
        return pose;
    }
    case kShoulderToRight:
    case kRightToLeft: {
        // Turning back in the middle of a blend: the pose reached so far becomes the new start and
        // the full 0.33 s begins again. A weapon on its way from right to left counts as coming
        // from the right.
        const Pose from = StepWeaponTransition();
        mWeaponControlState = kRightToShoulder;
        return StartTransition(from);
    }
    default: {
        const Pose from = StepWeaponTransition();
        mWeaponControlState = kLeftToShoulder;
        return StartTransition(from);
    }
    }
}

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::UpdateHandControl(std::uint16_t hand) {
    const std::uint16_t other = hand == kLeftHand ? kRightHand : kLeftHand;
    // Working in views avoids a second switch for the left hand. For the left hand view 4 is
    // written back as kShoulderToLeft and view 8 as kRightToLeft.
    switch (GetWeaponStateForHand(mWeaponControlState, hand)) {
    case 0: {
        const Pose from = GetGunPoseOnShoulder();
        mWeaponControlState = WeaponStateFromHand(4, hand);
        return StartTransition(from);
    }
    case 1: return GetGunPoseForHand(hand);
    case 2: {
        const Pose from = GetGunPoseForHand(other);
        mWeaponControlState = WeaponStateFromHand(8, hand);
        return StartTransition(from);
    }
    case 4:
    case 8: {
        const Pose pose = StepWeaponTransition();
        FinishWeaponTransition();
        return pose;
    }
    default: {
        // Views 3, 5, 6 and 7 are all heading somewhere other than this hand. They restart as view
        // 8 from the pose reached so far; the source in that name does not matter to the blend,
        // which reads only the destination from the state and starts from the stored pose.
        const Pose from = StepWeaponTransition();
        mWeaponControlState = WeaponStateFromHand(8, hand);
        return StartTransition(from);
    }
    }
}

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::StepWeaponTransition() {
    // The destination is worked out anew on every step, so the weapon lands on the hand or
    // shoulder where it is now, not where it was when the blend began.
    Pose to;
    switch (mWeaponControlState) {
    case kRightToShoulder:
    case kLeftToShoulder: to = GetGunPoseOnShoulder(); break;
    case kShoulderToRight:
    case kLeftToRight: to = GetGunPoseForHand(kRightHand); break;
    default: to = GetGunPoseForHand(kLeftHand); break;
    }
    const float ratio = Ratio(mTransitionStartTime, kTransitionTime);
    Pose pose;
    pose.position = mTransitionStart.position + (to.position - mTransitionStart.position) * ratio;
    // The rotation runs 2.5 times as fast as the position and is done at ratio 0.4, about 0.13 s
    // in. At ratio 0.2 the weapon has covered 20% of the way but half of the turn. The min stops
    // the slerp from running past its end.
    pose.rotation = Slerp(mTransitionStart.rotation, to.rotation, std::min(1.0f, kRotationSpeedUp * ratio));
    return pose;
}

void HumanMotionHandUpdater::FinishWeaponTransition() {
    if ((Now() - mTransitionStartTime) / kTransitionTime < 1.0f) return;
    switch (mWeaponControlState) {
    case kRightToShoulder:
    case kLeftToShoulder: mWeaponControlState = kOnShoulder; break;
    case kShoulderToRight:
    case kLeftToRight: mWeaponControlState = kInRight; break;
    case kShoulderToLeft:
    case kRightToLeft: mWeaponControlState = kInLeft; break;
    default: break;
    }
}

// --- Weapon poses

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::GetGunPoseOnShoulder() {
    Pose pose;
    IHumanHandsOwner* hands = Hands();
    if (!hands || !hands->GetWeaponNodeKey()) {
        KQASSERT_TEXT(false, "mController->GetWeaponNode()");
        KQChannelLine(0, "HumanMotionHandUpdater::GetGunPositionOrientationForWeaponOnShoulder. Weapon node is null! "
                         "Weird!");
        return pose;
    }
    // Helper 3 is the point of the gun that is laid on the character's "shoulder" point.
    const KQVector3 gunAttach = mGunHelpers[3].position;
    KQVector3 humanAttach(0.0f, 0.0f, 0.0f);
    KQQuat unused;
    if (!Motion().GetHelperPoint(KQString("shoulder"), &unused, &humanAttach)) {
        static bool written = false;
        ArtistLineOnce(written, "Error: Unable to find character helper point ", "shoulder");
        humanAttach = KQVector3(0.0f, 0.0f, 0.0f);
    }
    const KQQuat world = mHM.GetOwner()->GetMotionWorldRotation();
    const KQQuat toModel = Conjugate(world);
    const KQVector3 shoulderWorld = world.Rotate(humanAttach) + hands->GetHandsWorldPosition();
    // The aim line runs from the shoulder point in world space and is then turned into model
    // space, where all weapon poses are kept. A target right at the shoulder gives no direction,
    // so the model's x axis stands in and Normalize never gets a zero vector.
    KQVector3 dir = toModel.Rotate(hands->GetHandsAimTarget() - shoulderWorld);
    if (dir.LengthSquared() < 1e-12f) dir = KQVector3(1.0f, 0.0f, 0.0f);
    dir.Normalize();
    KQVector3 up = toModel.Rotate(KQVector3(0.0f, 0.0f, 1.0f));
    KQVector3 rt = dir.Cross(up);
    // Aiming straight up or down: any side will do.
    if (rt.LengthSquared() < 1e-12f) rt = KQVector3(0.0f, -1.0f, 0.0f);
    rt.Normalize();
    up = rt.Cross(dir);
    const KQVector3 minusRt(-rt.x, -rt.y, -rt.z);
    // The negated side vector makes the third basis axis point up rather than down. With dir = (1,
    // 0, 0) and up = (0, 0, 1), rt is (0, -1, 0), the basis is the identity, and only the quarter
    // turn about the gun's own x axis remains.
    pose.rotation = BasisRotation(dir, minusRt) * KQQuat(KQVector3(1.0f, 0.0f, 0.0f), -kHalfPi);
    // Moves the gun back by its rotated attach point, so that this point, and not the gun's
    // origin, falls on the shoulder.
    pose.position = humanAttach - pose.rotation.Rotate(gunAttach);
    return pose;
}

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::PointingBlend(const KQQuat& toward) {
    // Only the rotation carries meaning; the position is a zero filler, and the callers read
    // .rotation alone.
    return Pose{KQVector3(0.0f, 0.0f, 0.0f), Slerp(mPointingStartRotation, toward, Ratio(mPointingStartTime, kPointingTime))};
}

// Besides returning a pose this advances the pointing state, so it is more than a query. Only the
// rotation is blended between aiming and animation; the position comes from whichever of the two
// is wanted now.
HumanMotionHandUpdater::Pose HumanMotionHandUpdater::GetGunPoseForHand(std::uint16_t hand) {
    if (mHM.WantsAimPose()) {
        Pose pose = GetGunPoseForAiming(hand);
        switch (mWeaponPointingState) {
        case kAtTarget: break;
        case kToTarget:
            // The ratio in PointingBlend is clamped to 1, so this last step already yields the
            // full aimed rotation and the change of state shows no jump.
            if ((Now() - mPointingStartTime) / kPointingTime > 1.0f) mWeaponPointingState = kAtTarget;
            pose.rotation = PointingBlend(pose.rotation).rotation;
            break;
        default: {
            // Starts from the rotation shown at present. If the weapon was still turning back to
            // the animation, that is the unfinished blend, which must be evaluated before the
            // start rotation and time below are overwritten.
            const KQQuat from = mWeaponPointingState == kToAnimation
                                    ? PointingBlend(GetGunPoseFromAnimation(hand).rotation).rotation
                                    : GetGunPoseFromAnimation(hand).rotation;
            mPointingStartRotation = from;
            mPointingStartTime = Now();
            mWeaponPointingState = kToTarget;
            pose.rotation = from;
            break;
        }
        }
        return pose;
    }
    Pose pose = GetGunPoseFromAnimation(hand);
    switch (mWeaponPointingState) {
    case kWithAnimation: break;
    case kToAnimation:
        if ((Now() - mPointingStartTime) / kPointingTime > 1.0f) mWeaponPointingState = kWithAnimation;
        pose.rotation = PointingBlend(pose.rotation).rotation;
        break;
    default: {
        // Mirrors the case above: from rest at the target it starts at the aimed rotation, and
        // from an unfinished turn toward the target at the rotation reached so far.
        const KQQuat from = mWeaponPointingState == kAtTarget ? GetGunPoseForAiming(hand).rotation
                                                              : PointingBlend(GetGunPoseForAiming(hand).rotation).rotation;
        mPointingStartRotation = from;
        mPointingStartTime = Now();
        mWeaponPointingState = kToAnimation;
        pose.rotation = from;
        break;
    }
    }
    return pose;
}

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::GetGunPoseFromAnimation(std::uint16_t hand) {
    Pose grip;
    Pose pose;
    if (!Motion().GetHelperPoint(KQString(HandGripName(hand)), &grip.rotation, &grip.position)) {
        KQASSERT_TEXT(false, "character hand helper point");
        return pose;
    }
    const Pose& gunGrip = mGunHelpers[GripIndexOf(hand)];
    // Solves gun * gunGrip = grip for the gun: first the rotation, then the position that brings
    // the gun's grip point onto the hand's helper point.
    pose.rotation = grip.rotation * Conjugate(gunGrip.rotation);
    pose.position = grip.position - pose.rotation.Rotate(gunGrip.position);
    return pose;
}

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::GetGunPoseForAiming(std::uint16_t hand) {
    Pose pose;
    IHumanHandsOwner* hands = Hands();
    if (!hands) return pose;
    Pose bone;
    Motion().GetBoneTransform(hand, bone.position, bone.rotation);
    const KQQuat world = mHM.GetOwner()->GetMotionWorldRotation();
    const KQVector3 boneWorld = world.Rotate(bone.position) + hands->GetHandsWorldPosition();
    const KQVector3 toTarget = hands->GetHandsAimTarget() - boneWorld;
    // The target direction is expressed in the bone's own axes because the resulting turn is
    // multiplied on the right of bone.rotation below. There it swings the bone's x axis toward the
    // target.
    const KQVector3 inBone = Conjugate(world * bone.rotation).Rotate(toTarget);
    KQQuat targetQuat;
    // With the target practically at the hand there is no direction to turn to, so targetQuat
    // keeps its default value.
    if (inBone.LengthSquared() > 1e-12f) targetQuat.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), inBone);
    pose.rotation = bone.rotation * targetQuat;
    // Here the gun's grip point is put on the hand bone itself, while GetGunPoseFromAnimation puts
    // it on the hand's helper point.
    pose.position = bone.position - pose.rotation.Rotate(mGunHelpers[GripIndexOf(hand)].position);
    return pose;
}

// --- Hands

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::GetHandTargetOnGun(std::uint16_t hand, const Pose& gun) {
    const Pose& helper = mGunHelpers[GripIndexOf(hand)];
    const Pose onGun{gun.rotation.Rotate(helper.position) + gun.position, gun.rotation * helper.rotation};
    return GetPoseForHandOnHelperPoint(hand, onGun);
}

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::GetPoseForHandOnHelperPoint(std::uint16_t hand,
                                                                                  const Pose& target) {
    KQASSERT_TEXT(WithinReach(target.position, kLimbReach), "fabs( targetPtInModelSpace.x ) < 6.0f");
    KQASSERT_TEXT(IsHand(hand), "bone == kL_handBoneNameType || bone == kR_handBoneNameType");
    Pose grip;
    if (!Motion().GetHelperPoint(KQString(HandGripName(hand)), &grip.rotation, &grip.position)) {
        static bool written[2] = {};
        ArtistLineOnce(written[hand == kLeftHand ? 0 : 1],
                       "ERROR: HumanMotionHandUpdater::GetPositionOrientationForHandOnHelperPoint unable to find "
                       "helper point : ",
                       HandGripName(hand), ". Bad artist, no twinkie!");
        // Without the hand's helper point its offset from the bone is unknown, so the bone is sent
        // to the grip point itself.
        return target;
    }
    Pose bone;
    Motion().GetBoneTransform(hand, bone.position, bone.rotation);
    Pose pose;
    // Keeps the angle the animation has between the hand's helper point and its bone, while the
    // helper point takes the target's rotation.
    pose.rotation = target.rotation * Conjugate(grip.rotation) * bone.rotation;
    const float d = (bone.position - grip.position).Length();
    const KQVector3 along = pose.rotation.Rotate(KQVector3(d, 0.0f, 0.0f));
    // Only the distance from bone to helper point is used, laid along the bone's x axis, with
    // opposite signs for the two hands. With d = 0.1, no rotation and a target at (0.5, 0, 1.2),
    // the left bone goes to x = 0.4 and the right one to x = 0.6.
    pose.position = hand == kLeftHand ? target.position - along : target.position + along;
    KQASSERT_TEXT(WithinReach(pose.position, kLimbReach), "fabs( boneLoc->x ) < 6.0f");
    return pose;
}

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::CurrentHandPose(std::uint16_t hand) const {
    Pose pose;
    Motion().GetBoneTransform(hand, pose.position, pose.rotation);
    return pose;
}

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::BlendToGrip(const Hand& h, const Pose& target) const {
    const float ratio = Ratio(h.startTime, kHandMoveTime);
    return Pose{h.start.position + (target.position - h.start.position) * ratio,
                Slerp(h.start.rotation, target.rotation, ratio)};
}

HumanMotionHandUpdater::Pose HumanMotionHandUpdater::BlendFromGrip(std::uint16_t hand, const Hand& h,
                                                                   const Pose& target) const {
    // Both ends are taken from the current frame, the grip on the gun and the animated bone; h
    // supplies only the start time.
    const float ratio = Ratio(h.startTime, kHandMoveTime);
    const Pose bone = CurrentHandPose(hand);
    return Pose{target.position + (bone.position - target.position) * ratio,
                Slerp(target.rotation, Motion().GetBoneRotation(hand), ratio)};
}

// Returns whether handRotation was written. On false it still holds the animation's rotation that
// the caller passed in, and no anchor was added.
bool HumanMotionHandUpdater::UpdateHand(std::uint16_t hand, const Pose& target, KQQuat& handRotation) {
    Hand& h = HandOf(hand);
    if (IsHandAttachedForCurrentMotion(hand)) {
        switch (h.state) {
        case kHS_Unattached: StartMovingToGrip(hand, target); return false;
        case kHS_MovingToGrip: StepMovingToGrip(hand, target, handRotation); return true;
        case kHS_MovingFromGrip:
            handRotation = Motion().GetBoneRotation(hand);
            StartMovingToGrip(hand, target);
            return true;
        default: {
            const std::int32_t view = GetWeaponStateForHand(mWeaponControlState, hand);
            // At view 1 the gun is placed from this hand, so pulling the hand to the gun would
            // make each depend on the other. While the gun is still travelling (views 3 to 8), or
            // is held elsewhere, the hand is led to its grip point.
            if (!IsGunInHandForCurrentMotion(hand) || view >= 3) {
                SetHandIK(hand, target.position);
                handRotation = target.rotation;
                return true;
            }
            // The animation holds the weapon in this hand.
            return false;
        }
        }
    }
    switch (h.state) {
    case kHS_Unattached: return false;
    case kHS_MovingToGrip:
        StartMovingFromGrip(hand, target);
        handRotation = Motion().GetBoneRotation(hand);
        return true;
    case kHS_MovingFromGrip: StepMovingFromGrip(hand, target, handRotation); return true;
    // An attached hand that is being let go stays on the gun for this frame, so the blend back to
    // the animation begins where the hand was.
    default:
        StartMovingFromGrip(hand, target);
        SetHandIK(hand, target.position);
        handRotation = target.rotation;
        return true;
    }
}

void HumanMotionHandUpdater::StartMovingToGrip(std::uint16_t hand, const Pose& target) {
    Hand& h = HandOf(hand);
    KQASSERT_TEXT(h.state == kHS_MovingFromGrip || h.state == kHS_Unattached,
                  "GetHandState(hand) == kHS_MovingFromGrip || GetHandState(hand) == kHS_Unattached");
    // Read before the state changes, because the old state tells where the hand is: partway back
    // to the animation, or in the animated pose.
    h.start = h.state == kHS_MovingFromGrip ? BlendFromGrip(hand, h, target) : CurrentHandPose(hand);
    h.state = kHS_MovingToGrip;
    h.startTime = Now();
}

void HumanMotionHandUpdater::StepMovingToGrip(std::uint16_t hand, const Pose& target, KQQuat& handRotation) {
    Hand& h = HandOf(hand);
    const float ratio = Ratio(h.startTime, kHandMoveTime);
    const Pose pose = BlendToGrip(h, target);
    handRotation = pose.rotation;
    if (ratio >= 1.0f) h.state = kHS_Attached;
    // Each result becomes the next start while startTime stays, so the remaining gap shrinks by (1
    // - ratio) per step: ratios of 0.25 and then 0.5 leave 0.75 and then 0.375 of it.
    h.start = pose;
    SetHandIK(hand, pose.position);
}

void HumanMotionHandUpdater::StartMovingFromGrip(std::uint16_t hand, const Pose& target) {
    Hand& h = HandOf(hand);
    h.start = h.state == kHS_MovingToGrip ? BlendToGrip(h, target) : target;
    h.state = kHS_MovingFromGrip;
    h.startTime = Now();
}

void HumanMotionHandUpdater::StepMovingFromGrip(std::uint16_t hand, const Pose& target, KQQuat& handRotation) {
    Hand& h = HandOf(hand);
    const float ratio = Ratio(h.startTime, kHandMoveTime);
    const Pose pose = BlendFromGrip(hand, h, target);
    handRotation = pose.rotation;
    if (ratio < 1.0f) {
        SetHandIK(hand, pose.position);
        return;
    }
    h.state = kHS_Unattached;
    // At ratio 1 the rotation already equals the animation's, so the anchor is released instead of
    // renewed, and the hand counts as unattached from here on.
    Motion().ReleaseLimbAnchor(hand, kReleaseBlend);
}

void HumanMotionHandUpdater::SetHandIK(std::uint16_t hand, const KQVector3& point) {
    // A limit on the distance from the model's origin, tighter than the per-axis limit of 6 that
    // is checked on hand targets.
    KQASSERT_TEXT(point.Length() < kIKReach, "point.Length() >= 0 && point.Length() < 3.0f");
    if (hand == kLeftHand) Motion().AddLimbAnchor(kLeftHand, kLeftUpperArm, kLeftForearm, point, 0.0f);
    else Motion().AddLimbAnchor(kRightHand, kRightUpperArm, kRightForearm, point, 0.0f);
}

// --- Handles of guns and vehicle weapons

void HumanMotionHandUpdater::AttachHandsToHandles(bool vehicle, KQQuat& leftRotation, KQQuat& rightRotation) {
    // Places both hands at once, without blending and without touching the hand or weapon states.
    // If no handles are available, both rotations are left as the caller passed them.
    IHumanHandsOwner* hands = Hands();
    Pose left;
    Pose right;
    if (!hands || !hands->GetWeaponHandles(vehicle, left.position, left.rotation, right.position, right.rotation)) {
        if (vehicle) KQChannelLine(0, "HEY! AttachHandsToVehicleWeapon is called, but the vehicle is null! ");
        else KQASSERT_TEXT(false, "mController->GetMannedGun()");
        return;
    }
    // World poses into the soldier's model space.
    const KQQuat toModel = Conjugate(mHM.GetOwner()->GetMotionWorldRotation());
    const KQVector3 origin = hands->GetHandsWorldPosition();
    for (Pose* pose : {&left, &right}) {
        // The origin is subtracted before turning, since it is a world position. This has to
        // precede GetPoseForHandOnHelperPoint, whose grip points, bones and range checks are all
        // in model space.
        pose->position = toModel.Rotate(pose->position - origin);
        pose->rotation = toModel * pose->rotation;
    }
    const Pose leftBone = GetPoseForHandOnHelperPoint(kLeftHand, left);
    const Pose rightBone = GetPoseForHandOnHelperPoint(kRightHand, right);
    leftRotation = leftBone.rotation;
    rightRotation = rightBone.rotation;
    Motion().AddLimbAnchor(kLeftHand, kLeftUpperArm, kLeftForearm, leftBone.position, 0.0f);
    Motion().AddLimbAnchor(kRightHand, kRightUpperArm, kRightForearm, rightBone.position, 0.0f);
}

void HumanMotionHandUpdater::AttachHandsToMannedGun(KQQuat& leftRotation, KQQuat& rightRotation) {
    AttachHandsToHandles(false, leftRotation, rightRotation);
}

void HumanMotionHandUpdater::AttachHandsToVehicleWeapon(KQQuat& leftRotation, KQQuat& rightRotation) {
    AttachHandsToHandles(true, leftRotation, rightRotation);
}

void HumanMotionHandUpdater::ShowDebugText() {
    mHM.AddDebugTextLine("Weapon control state: ", GetControlStateName(mWeaponControlState));
    // On the shoulder the gun is aimed straight at the target without use of the pointing state,
    // so the stored state would mislead there.
    mHM.AddDebugTextLine("Weapon pointing state: ", mWeaponControlState == kOnShoulder
                                                        ? "effectively at target"
                                                        : GetPointingStateName(mWeaponPointingState));
}
