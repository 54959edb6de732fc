/*
 * Carries a soldier up an obstacle in step with one interrupt motion. Enter picks the motion and
 * works out the start, end and target positions. Update then moves the soldier from start to end
 * by elapsed time, keeps the motion playing and reports progress; once the motion is over it sets
 * the soldier on the target and starts the locomotion motions without a blend. The owner's clamber
 * interface may be null, so its use depends on a check.
 */
#include "human/motion/MotionStateClamber.h"

#include <cstdio>

#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanClamberOwner.h"
#include "human/motion/IHumanMotionOwner.h"
#include "sim/constants/SimConstants.h"

namespace {

struct ClamberHeights {
    float high = 1.1f;
    float medium = 0.9f;
    float step = 0.5f;
};

// Starts from the struct's defaults, so the heights are usable even when the constants do not
// exist.
ClamberHeights Heights() {
    ClamberHeights h;
    if (const SimConstants* constants = SimConstants::Get()) {
        h.high = constants->GetClamberHeightHigh();
        h.medium = constants->GetClamberHeightMedium();
        h.step = constants->GetStepHeight();
    }
    return h;
}

void WriteVector(std::ostream& out, const KQVector3& v) {
    for (float f : {v.x, v.y, v.z}) KQWriteFloat(out, &f);
}

KQVector3 ReadVector(std::istream& in) {
    KQVector3 v;
    KQReadFloat(in, &v.x);
    KQReadFloat(in, &v.y);
    KQReadFloat(in, &v.z);
    return v;
}

}  // namespace

IHumanClamberOwner* MotionStateClamber::Clamber() const { return Owner().GetClamberOwner(); }

void MotionStateClamber::Reset() {
    mClamberMotion.Reset();
    mPanelEntry = kNoPanelEntry;
    mTotalTime = 0.0f;
    mElapsedTime = 0.0f;
    mStartPosition = mEndPosition = mTargetPosition = KQVector3(0.0f, 0.0f, 0.0f);
    mNoMotion = false;
}

bool MotionStateClamber::ChooseClamberMotion(float& lift, float& endLift) {
    IHumanClamberOwner* clamber = Clamber();
    if (!clamber) return false;
    mTargetPosition = clamber->GetClamberPoint();
    mTargetPosition.z = clamber->FindClamberGround(mTargetPosition);
    const float rise = mTargetPosition.z - clamber->GetClamberLocation().z;
    const float h = clamber->GetClamberHeight();
    // The negated test refuses a NaN height as well.
    if (!(h > 0.0f)) {
        KQASSERT(false && "Clamber down is not supported");
        return false;
    }
    const ClamberHeights heights = Heights();
    float nominal = heights.step;
    if (h > heights.high) {
        mClamberMotion.SetInterruptMotion(kChestMotion);
        mClamberKind = kKind_High;
        nominal = heights.high;
    } else if (h > heights.medium) {
        mClamberMotion.SetInterruptMotion(kWaistMotion);
        mClamberKind = kKind_Medium;
        nominal = heights.medium;
    } else {
        mClamberMotion.SetInterruptMotion(kKneeMotion);
        mClamberKind = kKind_Low;
    }
    lift = h - nominal;
    endLift = rise - nominal;
    return true;
}

void MotionStateClamber::Enter(std::int32_t previous) {
    (void)previous;
    Reset();
    float lift = 0.0f, endLift = 0.0f;
    if (!ChooseClamberMotion(lift, endLift)) {
        mNoMotion = true;
        return;
    }
    mClamberMotion.SetBlendIn(false);
    // ChooseClamberMotion returned true, so the clamber owner is not null here.
    IHumanClamberOwner& clamber = *Clamber();
    const KQVector3 at = clamber.GetClamberLocation();
    mStartPosition = mEndPosition = at;
    // For a soldier neither local nor observed, the start stays at the present location and Update
    // moves it from there.
    if (Owner().IsMotionLocalPlayer() || Owner().IsMotionObserved()) {
        mStartPosition = at + KQVector3(0.0f, 0.0f, lift);
        clamber.MoveClamberTo(mStartPosition);
    }
    // The end differs from the start only when endLift exceeds lift; otherwise the soldier holds
    // still until the motion ends.
    mEndPosition = lift < endLift ? at + KQVector3(0.0f, 0.0f, endLift) : mStartPosition;
    clamber.ResetClamberMovement();
    mTotalTime = mClamberMotion.GetDuration(&Motion());
}

bool MotionStateClamber::Update() {
    // A clamber that chose no motion would never end: it finishes at once.
    IHumanClamberOwner* clamber = Clamber();
    if (mNoMotion || !clamber) return true;
    mElapsedTime += Owner().GetMotionFrameTime();
    const float f = mElapsedTime / kLiftTime;
    // After one second no more steps are made, while a longer motion plays on.
    if (f <= 1.0f) clamber->MoveClamberTo(mStartPosition + (mEndPosition - mStartPosition) * f);
    // A clamber motion without frames never starts, so it would never finish: the soldier is
    // put on the top at once instead of staying in the clamber for good.
    if (mTotalTime <= 0.0f || mClamberMotion.IsFinished(Motion())) {
        // The camera is at its new height at once, not smoothed up from below the wall.
        mHumanMotion->ResetCameraFilter();
        HideProgress();
        // The steps above may stop short of the end, and the end may differ from the target, so
        // the final place is set outright.
        clamber->MoveClamberTo(mTargetPosition);
        MotionSet body, arms;
        ChooseLocomotionMotions(body, arms);
        body.SetBlendFrames(0.0f);
        body.Play(Motion());
        if (arms != body) {
            arms.SetBlendFrames(0.0f);
            arms.Play(Motion());
        }
        return true;
    }
    mClamberMotion.Play(Motion());
    ShowProgress(mElapsedTime, mTotalTime, kPanelKind);
    // Enter turned blend-in off, so the first Play runs without it and later ones with it.
    mClamberMotion.SetBlendIn(true);
    return false;
}

// A true result has side effects, so ask only when the change of state will follow.
bool MotionStateClamber::CanExitTo(std::int32_t next) {
    if (next != HumanMotion::kState_Death && next != HumanMotion::kState_Incapacitated) return false;
    if (IHumanClamberOwner* clamber = Clamber())
        clamber->MoveClamberTo(clamber->FixupClamberLocation(clamber->GetClamberFeetPosition()));
    HideProgress();
    return true;
}

// ReadState must take the fields in this same order, with the end position before the start.
void MotionStateClamber::WriteState(std::ostream& out) const {
    mClamberMotion.Write(out);
    KQWriteInt32(out, &mPanelEntry);
    KQWriteFloat(out, &mTotalTime);
    KQWriteFloat(out, &mElapsedTime);
    WriteVector(out, mEndPosition);
    WriteVector(out, mStartPosition);
    WriteVector(out, mTargetPosition);
}

void MotionStateClamber::ReadState(std::istream& in) {
    mClamberMotion.Read(in);
    KQReadInt32(in, &mPanelEntry);
    KQReadFloat(in, &mTotalTime);
    KQReadFloat(in, &mElapsedTime);
    mEndPosition = ReadVector(in);
    mStartPosition = ReadVector(in);
    mTargetPosition = ReadVector(in);
}

void MotionStateClamber::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Clamber");
    char text[96];
    std::snprintf(text, sizeof(text), "%u", mClamberMotion.GetMotion1());
    mHumanMotion->AddDebugTextLine("\tMotion 1:", text);
    std::snprintf(text, sizeof(text), "%u", mClamberMotion.GetMotion2());
    mHumanMotion->AddDebugTextLine("\tMotion 2:", text);
    if (const IHumanClamberOwner* clamber = Clamber()) {
        const KQVector3 at = clamber->GetClamberLocation();
        std::snprintf(text, sizeof(text), "%f, %f, %f", static_cast<double>(at.x), static_cast<double>(at.y),
                      static_cast<double>(at.z));
        mHumanMotion->AddDebugTextLine("Loc: ", text);
        std::snprintf(text, sizeof(text), "%f", static_cast<double>(clamber->GetClamberHeight()));
        mHumanMotion->AddDebugTextLine("Clamber height: ", text);
    }
}
