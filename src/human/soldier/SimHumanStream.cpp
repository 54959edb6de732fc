// The soldier's saved-game form: its items in order, written raw and little-endian, and
// the reading back, which refuses what does not fit (names past their bounds, values that
// are not finite, items of classes an inventory does not hold) and then sets the soldier up
// again as its models, items and selected slot require.
#include <cmath>
#include <istream>
#include <ostream>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQObject.h"
#include "data/campaign/IKQActorSource.h"
#include "data/character/ActorData.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/VokStreamReader.h"
#include "hud/filters/TimeFilter.h"
#include "human/filters/VectorTimeFilter.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/RagdollController.h"
#include "human/soldier/SimHuman.h"
#include "scene/node/KQNode.h"
#include "scene/portal/IActor.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/IInventoryItem.h"
#include "state/IVokStateMgr.h"

namespace {

constexpr const char* kWho = "SimHuman::Read";
constexpr std::uint32_t kNoGun = 0xFFFFFFFFu;

void PutQuat(std::ostream& out, const KQQuat& q) {
    for (int i = 0; i < 4; ++i) VokPut(out, q[i]);
}

// A record that does not fit fails the stream, so the saved-game reader stops there.
void Refuse(std::istream& in) { in.setstate(std::ios::failbit); }

bool Finite(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool SameTurn(const KQMatrix33& a, const KQMatrix33& b) {
    for (int i = 0; i < 9; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > 1e-4f) return false;
    return true;
}

}  // namespace

void SimHuman::Write(std::ostream& out) const {
    VokSimController::Write(out);
    if (mActorData) {
        mActorData->Write(out);
    } else {
        ActorData().Write(out);
    }
    mCurrentState.Write(out);
    mLastState.Write(out);
    PutQuat(out, GetWorldPose().mRotation);
    VokPutVector(out, GetPreviousPosition());
    VokPutVector(out, GetLastPosition());
    VokPut<std::uint8_t>(out, mIsAttachedToVehicle ? 1 : 0);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mVehicleID));
    VokPutVector(out, mFallVelocity);
    VokPut(out, mFallSpeed);
    VokPut(out, mFallStartHeight);
    VokPut<std::uint8_t>(out, mHardLanding ? 1 : 0);
    VokPut<std::int32_t>(out, static_cast<std::int32_t>(mWoundCount));
    VokPut<std::int32_t>(out, static_cast<std::int32_t>(mStance));
    if (mHumanMotion) mHumanMotion->Write(out);
    VokPut<std::uint8_t>(out, mWasIncapacitated ? 1 : 0);
    mReticule.Write(out);
    mInventory.Write(out);
    mDroppedInventory.Write(out);
    VokPutVector(out, mRootLocation);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mPlatoonID));
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mFireTeamID));
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mMemberIndex));
    VokPut<std::uint8_t>(out, mNightVisionOn ? 1 : 0);
    const std::uint32_t nameLength = mDisplayName.Length();
    VokPut(out, nameLength);
    for (std::uint32_t i = 0; i < nameLength; ++i) VokPut<char16_t>(out, mDisplayName.CStr()[i]);
    VokPut<std::uint32_t>(out, mStationaryGun ? mStationaryGun->GetGameObjectID() : kNoGun);
    PutQuat(out, mBodyRotation);
    VokPut<std::uint8_t>(out, mRespawnPending ? 1 : 0);
    VokPut<std::uint8_t>(out, mIsObserver ? 1 : 0);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mLastHitBone));
    VokPutVector(out, mEyePoint);
    const std::uint32_t kitLength = mKitFilename.Length();
    VokPut(out, kitLength);
    out.write(mKitFilename.CStr(), kitLength);
    VokPut<std::uint8_t>(out, mAT4Selected ? 1 : 0);
    VokPut<std::uint8_t>(out, mIsWounded ? 1 : 0);
    // The body's ragdoll: in the physics world, in phantom mode.
    VokPut<std::uint8_t>(out, mHumanMotion && mHumanMotion->IsRagdollInWorld() ? 1 : 0);
    VokPut<std::uint8_t>(out, mHumanMotion && mHumanMotion->IsRagdollPhantom() ? 1 : 0);
    VokPut<std::uint8_t>(out, mIsIncapacitated ? 1 : 0);
    VokPut<std::uint8_t>(out, mIncapacitatedByTeammate ? 1 : 0);
    VokPut<std::uint8_t>(out, mDecorationAwarded ? 1 : 0);
    VokPut(out, mIncapacitatedTimeBeforeTreatment);
    VokPut(out, mIncapacitationStartTime);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mIncapacitatedByID));
    VokPutVector(out, mCachePosition);
    VokPut<std::uint8_t>(out, mControlFlags);
    VokPut<std::uint8_t>(out, mIsLazing ? 1 : 0);
    VokPutVector(out, mLazePoint);
    // The stick values his controller sent for his next update, and the settings a script
    // or the player left on him.
    for (float v : {mAnalogTurn[0], mAnalogTurn[1], mAnalogLook[0], mAnalogLook[1], mDriveForward, mDriveSide,
                    mHumanSpeedMultiplier, mGrenadeRange})
        VokPut<float>(out, v);
    VokPut<std::uint8_t>(out, mTargetRangeOn ? 1 : 0);
    // How he was moving: the smoothed speeds and turn, the slope he measured, the stick's
    // split between forward and side, so that the step after a load is the one he would take.
    const KQVector3 look = mLookFilter ? KQVector3(mLookFilter->GetX().GetValue(), mLookFilter->GetY().GetValue(),
                                                   mLookFilter->GetZ().GetValue())
                                       : KQVector3(0.0f, 0.0f, 0.0f);
    for (float v : {mForwardSpeedFilter ? mForwardSpeedFilter->GetValue() : 0.0f,
                    mSideSpeedFilter ? mSideSpeedFilter->GetValue() : 0.0f, mTurnFilter ? mTurnFilter->GetValue() : 0.0f,
                    mTurnRate, mLastSpeed, mForwardAmount, mSideAmount, mNextSlopeSampleTime, mNextFidgetTime})
        VokPut<float>(out, v);
    VokPutVector(out, look);
    VokPutVector(out, mMotionVelocity);
    VokPutVector(out, mWorkingDirection);
    VokPut<std::int32_t>(out, mSlopeSampleIndex);
    for (float v : mSlopeSamples) VokPut<float>(out, v);
    // The body's turn as the matrix it is kept in: the quaternion above rounds it, and a
    // loaded soldier would step a hair off the line he walked.
    const KQMatrix33 turn = GetActor() ? GetActor()->GetTransform().GetRotation() : KQMatrix33();
    for (float v : turn.m) VokPut<float>(out, v);
}

void SimHuman::Read(std::istream& in) {
    Reset();
    mRunButtonDown = false;
    bool ragdollInWorld = false, ragdollPhantom = false;
    VokSimController::Read(in);
    if (!in) return;
    KQASSERT_TEXT(!mActorData, "mActorData == NULL");
    if (!mActorData) {
        IKQActorSource* actors = IKQActorSource::Get();
        mActorData = actors ? actors->CreateActorData() : nullptr;
        if (!mActorData) mActorData = new ActorData();
    }
    mActorData->Read(in);
    if (in) mCurrentState.Read(in);
    if (in) mLastState.Read(in);
    if (!in) return;
    if (!InitializeModels()) {
        KQChannelLine(0, "SimHuman: ", *this, ": Could not load my models");
        in.setstate(std::ios::failbit);
        return;
    }

    KQQuat rotation;
    {
        VokStreamReader r(in, kWho);
        for (int i = 0; i < 4; ++i) rotation[i] = r.Get<float>();
        const KQVector3 previous = r.Vector();
        const KQVector3 last = r.Vector();
        const bool attached = r.Get<std::uint8_t>() != 0;
        const auto vehicle = static_cast<std::int32_t>(r.Get<std::uint32_t>());
        const KQVector3 fallVelocity = r.Vector();
        const float fallSpeed = r.Get<float>();
        const float fallStart = r.Get<float>();
        const bool hard = r.Get<std::uint8_t>() != 0;
        const auto wounds = r.Get<std::int32_t>();
        const auto stance = r.Get<std::int32_t>();
        if (!r.Ok()) return Refuse(in);
        if (!rotation.IsValid() || !Finite(previous) || !Finite(last) || !Finite(fallVelocity) ||
            !std::isfinite(fallSpeed) || !std::isfinite(fallStart) || wounds < 0 || stance < 0 || stance > 3) {
            r.Fail("soldier value", 0);
            in.setstate(std::ios::failbit);
            return;
        }
        // A rotation that is not of unit length leaves the body as it stands.
        if (GetActor() && !GetParent() && rotation.IsUnit()) SetOrientation(rotation);
        SetLastPositions(previous, last);
        UpdateRoom();
        const SimConstants* constants = SimConstants::Get();
        const float probe = constants ? constants->GetGroundProbeHeight() : 0.0f;
        mCurrentState.SetPreviousLocation(mCurrentState.GetLocation() + KQVector3(0.0f, 0.0f, probe + kStartLift));
        mIsAttachedToVehicle = attached;
        // The saved form keeps no riding flag of its own: a rider read back rides again.
        mFrame.riding = attached;
        // A rider's seat as his last frame left it: the vehicle's facing (his own, which the
        // seat gave him) and the seat's orientation (his own). Without them his first frame
        // back in the seat takes the vehicle's heading for a turn and turns his look by it.
        if (attached) {
            KQVector3 facing = mCurrentState.GetFacing();
            facing.z = 0.0f;
            if (facing.LengthSquared() > 1e-12f) mFrame.lastVehicleFacing = facing.Normalized();
            if (rotation.IsUnit()) mFrame.seatOrientation = rotation;
            // The seat point, where his shots leave from, is the place his seat gave him (the
            // record keeps no seat point of its own): not the world's origin until his vehicle
            // seats him again.
            mFrame.seatPoint = mCurrentState.GetLocation();
        }
        mVehicleID = vehicle;
        mFallVelocity = fallVelocity;
        mFallSpeed = fallSpeed;
        mFallStartHeight = fallStart;
        mHardLanding = hard;
        mWoundCount = static_cast<std::uint32_t>(wounds);
        mStance = static_cast<std::uint32_t>(stance);
    }
    if (mHumanMotion) mHumanMotion->Read(in);
    if (!in) return;
    {
        VokStreamReader r(in, kWho);
        mWasIncapacitated = r.Get<std::uint8_t>() != 0;
        if (!r.Ok()) return Refuse(in);
    }
    mReticule.Initialize(this);
    mReticule.Read(in);
    if (!in) return;
    mInventory.Read(in);
    if (!in) return;
    mDroppedInventory.Read(in);
    if (!in) return;

    std::int32_t gunID = -1;
    {
        VokStreamReader r(in, kWho);
        const KQVector3 root = r.Vector();
        if (!r.Ok()) return Refuse(in);
        if (!Finite(root)) {
            r.Fail("root position", 0);
            in.setstate(std::ios::failbit);
            return;
        }
        mRootLocation = root;
        mReceivedState = mCurrentState;
        // The body carries the models of the items read (slots without one lose theirs).
        for (std::int32_t slot = 0; slot < 4; ++slot) UpdateItemModel(slot);
        const std::int8_t selected = mCurrentState.GetSelectedItem();
        // The item goes back in the hand with the reticule as it was saved, not as new.
        const Reticule::Data saved = mReticule.GetData();
        SelectItem(selected);
        mReticule.RestoreData(saved);
        mTargetRangeOn = HasUsableFirstItem();
        if (const auto* first = dynamic_cast<const IInventoryItem*>(mInventory.GetItem(0)))
            mSlot0ItemType = first->GetDataIndex();
        mPlatoonID = static_cast<std::int32_t>(r.Get<std::uint32_t>());
        mFireTeamID = static_cast<std::int32_t>(r.Get<std::uint32_t>());
        mMemberIndex = static_cast<std::int32_t>(r.Get<std::uint32_t>());
        mNightVisionOn = r.Get<std::uint8_t>() != 0;
        const std::uint32_t nameLength = r.Count<std::uint32_t>(2, kMaxDisplayNameLength, "display name length");
        if (!r.Ok()) return Refuse(in);
        std::u16string name(nameLength, u'\0');
        for (char16_t& c : name) c = r.Get<char16_t>();
        if (!r.Ok()) return Refuse(in);
        mDisplayName.Set(name.c_str(), static_cast<unsigned short>(nameLength));
        if (IsDisabled()) Disable();
        if (GetActor() && !GetParent()) SetPosition(mCurrentState.GetLocation());
        const auto gun = r.Get<std::uint32_t>();
        gunID = gun == kNoGun ? -1 : static_cast<std::int32_t>(gun);
        for (int i = 0; i < 4; ++i) mBodyRotation[i] = r.Get<float>();
        mRespawnPending = r.Get<std::uint8_t>() != 0;
        mIsObserver = r.Get<std::uint8_t>() != 0;
        const auto lastHit = r.Get<std::uint32_t>();
        mLastHitBone = lastHit <= kNumBoneTypes + 1 ? static_cast<std::int32_t>(lastHit) : 27;
        const KQVector3 eye = r.Vector();
        if (Finite(eye)) mEyePoint = eye;
        const KQString kit = r.Text(kMaxKitFilenameLength);
        if (!r.Ok()) return Refuse(in);
        mKitFilename = kit;
        mAT4Selected = r.Get<std::uint8_t>() != 0;
        mIsWounded = r.Get<std::uint8_t>() != 0;
        ragdollInWorld = r.Get<std::uint8_t>() != 0;
        ragdollPhantom = r.Get<std::uint8_t>() != 0;
        mIsIncapacitated = r.Get<std::uint8_t>() != 0;
        mIncapacitatedByTeammate = r.Get<std::uint8_t>() != 0;
        mDecorationAwarded = r.Get<std::uint8_t>() != 0;
        const float beforeTreatment = r.Get<float>();
        const float start = r.Get<float>();
        mIncapacitatedByID = static_cast<std::int32_t>(r.Get<std::uint32_t>());
        const KQVector3 cache = r.Vector();
        mControlFlags = r.Get<std::uint8_t>();
        mIsLazing = r.Get<std::uint8_t>() != 0;
        const KQVector3 laze = r.Vector();
        float controls[8];
        for (float& v : controls) v = r.Get<float>();
        const bool targetRange = r.Get<std::uint8_t>() != 0;
        if (!r.Ok()) return Refuse(in);
        for (float& v : controls)
            if (!std::isfinite(v)) v = 0.0f;
        mAnalogTurn[0] = controls[0];
        mAnalogTurn[1] = controls[1];
        mAnalogLook[0] = controls[2];
        mAnalogLook[1] = controls[3];
        mDriveForward = controls[4];
        mDriveSide = controls[5];
        mHumanSpeedMultiplier = controls[6] > 0.0f ? controls[6] : 1.0f;
        mGrenadeRange = std::isfinite(controls[7]) && controls[7] != 0.0f ? controls[7] : kNoGrenadeRange;
        mTargetRangeOn = targetRange;
        float motion[9];
        for (float& v : motion) v = r.Get<float>();
        const KQVector3 look = r.Vector();
        const KQVector3 velocity = r.Vector();
        const KQVector3 working = r.Vector();
        const auto slopeIndex = r.Get<std::int32_t>();
        float slopes[5];
        for (float& v : slopes) v = r.Get<float>();
        if (!r.Ok()) return Refuse(in);
        for (float& v : motion)
            if (!std::isfinite(v)) v = 0.0f;
        if (mForwardSpeedFilter) mForwardSpeedFilter->SetValue(motion[0]);
        if (mSideSpeedFilter) mSideSpeedFilter->SetValue(motion[1]);
        if (mTurnFilter) mTurnFilter->SetValue(motion[2]);
        mTurnRate = motion[3];
        mLastSpeed = motion[4];
        mForwardAmount = motion[5];
        mSideAmount = motion[6];
        mNextSlopeSampleTime = motion[7];
        mNextFidgetTime = motion[8];
        if (mLookFilter && Finite(look)) mLookFilter->SetValue(look);
        mMotionVelocity = Finite(velocity) ? velocity : KQVector3(0.0f, 0.0f, 0.0f);
        if (Finite(working) && working.LengthSquared() > 0.0f) mWorkingDirection = working;
        const auto samples = static_cast<std::int32_t>(sizeof mSlopeSamples / sizeof mSlopeSamples[0]);
        mSlopeSampleIndex = slopeIndex >= 0 && slopeIndex < samples ? slopeIndex : 0;
        for (std::int32_t i = 0; i < samples; ++i) mSlopeSamples[i] = std::isfinite(slopes[i]) ? slopes[i] : 1.0f;
        KQMatrix33 turn;
        bool turnFinite = true;
        for (float& v : turn.m) {
            v = r.Get<float>();
            turnFinite = turnFinite && std::isfinite(v);
        }
        if (!r.Ok()) return Refuse(in);
        // Only a turn that is the quaternion's, to a rounding, replaces it.
        if (turnFinite && GetActor() && !GetParent() && rotation.IsUnit() && SameTurn(turn, KQMatrix33(rotation)))
            SetOrientation(turn);
        mIncapacitatedTimeBeforeTreatment = std::isfinite(beforeTreatment) ? beforeTreatment : 0.0f;
        mIncapacitationStartTime = std::isfinite(start) ? start : -1.0f;
        mCachePosition = Finite(cache) ? cache : KQVector3(0.0f, 0.0f, 0.0f);
        mLazePoint = Finite(laze) ? laze : KQVector3(0.0f, 0.0f, 0.0f);
        // The ragdoll as it was saved: its mode, and back in the world when it was there.
        if (mHumanMotion && mHumanMotion->GetRagdoll()) {
            mHumanMotion->GetRagdoll()->SetPhantomMode(ragdollPhantom);
            if (ragdollInWorld) {
                mHumanMotion->GetRagdoll()->AddToWorld();
            } else {
                mHumanMotion->DisableRagdoll();
            }
        }
    }
    // The update mans the gun again once it finds it.
    mStationaryGun = nullptr;
    mGunToManID = gunID;
    mCurrentState.SetStance(mStance);
    // The controller is not part of the form: a local player's avatar is given back to the
    // local player (a saved game is a single player's), so that he is the player's again,
    // not a soldier no one controls and no AI runs.
    if (IsLocalPlayerControlled()) {
        const IVokStateMgr* states = IVokStateMgr::Get();
        KQASSERT_TEXT(states && states->InSinglePlayerMode(), "IVokStateMgr::Get()->InSinglePlayerMode()");
        if (states) mControllerIdx = states->GetFirstActivePlayerNdx();
    }
    AttachAudioController();
    if (IsOutOfAction()) {
        if (KQNode* node = GetNode()) node->SetStateFlag(true);
    }
}
