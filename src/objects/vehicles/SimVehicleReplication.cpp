// The vehicle's side of its state replication: timing the updates' arrivals, the host's
// check of a client's update, and steering the current state towards the received one.
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/vehicles/SimVehicle.h"

#include <cmath>

namespace {

// An update enters at ReadRemoteUpdate, which times its arrival first because both the
// plausibility check and the steering divide the work by mUpdateInterval. The host takes over a
// plausible update and then broadcasts its own state either way, so a refused client is corrected.
// A client takes over what it receives, jumping to it or steering there. mRemoteState holds the
// last accepted update and mState the one being simulated; ApplyRemoteState carries values from
// the first to the second.
bool IsSimMaster() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems && systems->IsMaster(kSystemChannel_Sim);
}

}  // namespace

void SimVehicle::RecordUpdateArrival(float now) {
    // Shifts from the far end so that no time is overwritten before it is copied; index 0 ends up
    // the newest.
    for (std::uint32_t i = kNumUpdateTimes - 1; i > 0; --i) mUpdateTimes[i] = mUpdateTimes[i - 1];
    mUpdateTimes[0] = now;
    // The span from oldest to newest arrival times about one fifteenth: 1.5 seconds gives an
    // interval of 0.1.
    mUpdateInterval = (mUpdateTimes[0] - mUpdateTimes[kNumUpdateTimes - 1]) * 0.0666667f;
    mNextUpdateTime = now + mUpdateInterval;
    mUpdateArrived = false;
}

bool SimVehicle::IsPlausibleUpdate(const KQGameMessage* msg) const {
    KQASSERT(IsSimMaster() && "IVokRulesMgr::Get()->IsMaster( kSystemChannel_Sim )");
    KQASSERT(msg && "msg");
    // The form is checked before the position is read out of the message.
    if (!mRemoteState.IsValid(const_cast<KQGameMessage*>(msg))) return false;
    // Every update is checked, whatever its time stamp: an old stamp lets nothing through.
    const KQVector3 position = SimVehicleState::MessagePosition(msg);
    if ((position - mState.mPosition).LengthSquared() >= kImplausibleDistanceSquared) return false;
    // Without a positive interval no speed can be worked out, and the distance test above stands
    // alone. Otherwise each axis is held to the limit on its own.
    if (mUpdateInterval > 0.0f) {
        const KQVector3 v = SimVehicleState::VelocityToReach(mState.mPosition, position, mUpdateInterval);
        if (std::fabs(v.x) > kImplausibleSpeed || std::fabs(v.y) > kImplausibleSpeed ||
            std::fabs(v.z) > kImplausibleSpeed)
            return false;
    }
    return true;
}

void SimVehicle::ReadRemoteUpdate(KQGameMessage* msg) {
    const bool isLocal = IsLocalOwner();
    const bool isServer = IsSimMaster();
    KQASSERT(!(isLocal && isServer) && "!( isLocal && isServer )");
    // The host's own vehicle is its own authority, so an update for it is dropped even where
    // assertions do nothing.
    if (isLocal && isServer) return;
    // Refused updates count as arrivals too.
    RecordUpdateArrival(KQClockMgr::GameTime());
    if (isServer) {
        if (IsPlausibleUpdate(msg)) {
            mRemoteState.ReadFromMessage(msg);
            ApplyRemoteState(false);
        } else {
            KQChannelLine(0, "SimVehicle: update for ", GetActorName().CStr(), " refused, the host's state goes out");
        }
        // The host's own state goes out at once: the accepted one, or the answer to a
        // refused one.
        BroadcastNow();
        return;
    }
    mRemoteState.ReadFromMessage(msg);
    // The owning client always jumps, since what reaches it is the host's word on its vehicle.
    // Other clients jump only past the snap distance and otherwise steer, which hides small
    // differences.
    const bool snap = isLocal || (mRemoteState.mPosition - mState.mPosition).LengthSquared() > kSnapDistanceSquared;
    ApplyRemoteState(snap);
}

void SimVehicle::ApplyRemoteState(bool snap) {
    if (mUpdateInterval <= 0.0f) mState.mTurnRate = 0.0f;
    if (IsDead() || (StopsWithoutDriver() && !mDriver)) {
        mState.mVelocity = KQVector3(0.0f, 0.0f, 0.0f);
        mState.mSpeed = 0.0f;
        mState.mAcceleration = KQVector3(0.0f, 0.0f, 0.0f);
    }
    if (snap || mUpdateInterval <= 0.0f) {
        mState.mPosition = mRemoteState.mPosition;
        mState.mVelocity = mRemoteState.mVelocity;
        // The last frame's position moves along, so the jump leaves no difference between the two
        // states.
        mLastFrameState.mPosition = mState.mPosition;
        EnterOutdoorRoom();
    } else if (!IsDead()) {
        mState.mTurnRate = SimVehicleState::AngularRate(SimVehicleState::NormalizeAngle(mState.mFacingAngle),
                                                        mRemoteState.mFacingAngle, mUpdateInterval);
        // Aims at where the sender will be one interval on: a speed of 4 with acceleration 2 and
        // an interval of 0.1 gives 4.2 for the prediction. VelocityToReach then spreads the way
        // there over the same interval.
        const KQVector3 velocity = mRemoteState.mVelocity + mRemoteState.mAcceleration * mUpdateInterval;
        const KQVector3 target = SimVehicleState::PredictedPosition(mRemoteState.mPosition, velocity, mUpdateInterval);
        mState.mVelocity = SimVehicleState::VelocityToReach(mState.mPosition, target, mUpdateInterval);
    }
    // The facing itself follows through the turn rate.
    mState.mTurretDirection = mRemoteState.mTurretDirection;
    mState.mTurretAngle = mRemoteState.mTurretAngle;
    mState.mAIMode = mRemoteState.mAIMode;
    mState.mControl = mRemoteState.mControl;
    mState.mSelectedItem = mRemoteState.mSelectedItem;
    mState.mAimLocation = mRemoteState.mAimLocation;
    // Compared with the last frame, because mState already holds the received choice; SelectItem
    // runs only on a change.
    if (mState.mSelectedItem != mLastFrameState.mSelectedItem) {
        KQChannelLine(0, "SimVehicle: ", mVehicleFileName.CStr(), " selecting inventory item ",
                      static_cast<unsigned>(mState.mSelectedItem));
        SelectItem(mState.mSelectedItem);
    }
}
