// The over-the-shoulder view: behind and beside the leader, pulled in at once when walls are
// in the way and let out slowly; and the aim assistance's screen fraction by distance.
#include <cmath>

#include "core/math/KQQuat.h"
#include "hud/filters/TimeFilter.h"
#include "simulation/camera/ISimCameraLeader.h"
#include "simulation/camera/SimCamera.h"

namespace {

// Computes where the camera sits behind the leader's shoulder. UpdateOverTheShoulder turns the
// leader's facing, peek and zoom into a direction and a wanted distance, PlaceBehind shortens that
// distance by ray casts and writes mPosition, and time filters then smooth the result relative to
// the eye. The shoulder offset, the current distance and the filters carry over from frame to
// frame, so the outcome depends on earlier calls. The aim assistance lookup stands apart and uses
// no camera state.
constexpr float kRaySpacing = 0.1f;
constexpr float kRayMargin = 0.2f;
constexpr float kWallProbe = 0.25f;
// Zoom 1.0 gives the plain shoulder offset and 3.5 the full zoom offset; 2.25 lies halfway.
constexpr float kZoomRange = 2.5f;

// Pixels of a 640-wide view by target distance; the hard difficulty has no assistance.
constexpr float kAssistDistances[5] = {1.0f, 5.0f, 10.0f, 24.0f, 40.0f};
// Paired by index with the distances, which must rise strictly: two equal neighbours would divide
// by zero in the interpolation.
constexpr float kAssistPixels[5] = {181.0f, 79.0f, 49.0f, 35.0f, 15.0f};

// A zero vector stays zero instead of becoming NaN.
KQVector3 Normalized(const KQVector3& v) {
    const float length = std::sqrt(v.LengthSquared());
    return length > 0.0f ? v / length : KQVector3(0.0f, 0.0f, 0.0f);
}

}  // namespace

// Interpolates linearly between table entries. At distance 3, t is (3 - 1) / (5 - 1) = 0.5, which
// gives 130 pixels and a fraction of about 0.203. Nearer than 1 the first entry holds; beyond 40
// the result is 0.
float SimCamera::GetAimAssistAngle(float distance, bool hardDifficulty) {
    if (hardDifficulty) return 0.0f;
    if (distance < kAssistDistances[0]) return kAssistPixels[0] / 640.0f;
    if (distance > kAssistDistances[4]) return 0.0f;
    for (int i = 1; i < 5; ++i) {
        if (distance <= kAssistDistances[i]) {
            const float t = (distance - kAssistDistances[i - 1]) / (kAssistDistances[i] - kAssistDistances[i - 1]);
            return (kAssistPixels[i - 1] + (kAssistPixels[i] - kAssistPixels[i - 1]) * t) / 640.0f;
        }
    }
    // Reached when distance is NaN, as every comparison above is then false.
    return 0.0f;
}

// Expects direction to have unit length, since distances along it are used as they are. The result
// is true in every case.
bool SimCamera::PlaceBehind(const KQVector3& origin, const KQVector3& direction, float wanted, const KQVector3& side,
                            float dt) {
    float allowed = wanted;
    bool hit = false;
    if (mRays) {
        float distance = 0.0f;
        // Two parallel rays, one to each side of the eye, catch an edge that a single centre ray
        // would miss. The shorter result counts.
        if (mRays->CastCameraRay(origin + side * kRaySpacing, direction, wanted + kRayMargin, kOverShoulderMask, distance)) {
            allowed = distance - kRayMargin;
            hit = true;
        }
        if (mRays->CastCameraRay(origin - side * kRaySpacing, direction, wanted + kRayMargin, kOverShoulderMask, distance)) {
            if (distance - kRayMargin < allowed) allowed = distance - kRayMargin;
            hit = true;
        }
    }
    // A hit closer than the margin would put the camera in front of the eye.
    if (allowed < 0.0f) allowed = 0.0f;
    // Only moving out is limited by speed. Moving in happens in the same call, so a wall does not
    // come between camera and leader while the distance catches up.
    if (allowed > mCurrentDistance) {
        mCurrentDistance += dt * gSimCameraSettings.mMaxMoveOutSpeed;
        if (mCurrentDistance > allowed) mCurrentDistance = allowed;
    } else {
        mCurrentDistance = allowed;
    }
    mPosition = origin + direction * mCurrentDistance;
    // The more distance is lost, the higher the camera rises: with 0.5 left of a wanted 2.0 it
    // goes 75 percent of the way to the raised height. The test on wanted prevents a division by
    // zero.
    if (hit && wanted > 0.0f) mPosition.z += (1.0f - mCurrentDistance / wanted) * (origin.z + gSimCameraSettings.mCollisionUp - mPosition.z);
    if (mLeader && mLeader->IsProne()) {
        const float floor = origin.z + gSimCameraSettings.mMinProneHeight;
        if (mPosition.z < floor) mPosition.z = floor;
    }
    if (mRays) {
        KQQuat rotation;
        rotation.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), Normalized(mFacing));
        const KQVector3 up = rotation.Rotate(KQVector3(0.0f, 0.0f, 1.0f));
        const KQVector3 right = rotation.Rotate(KQVector3(0.0f, -1.0f, 0.0f));
        const KQVector3 probes[4] = {up, -up, right, -right};
        for (const KQVector3& probe : probes) {
            float distance = 0.0f;
            // A wall 0.1 away pushes the camera 0.15 back, leaving the full probe length. Each
            // probe starts from the position the previous one left.
            if (mRays->CastCameraRay(mPosition, probe, kWallProbe, kOverShoulderMask, distance))
                mPosition -= probe * (kWallProbe - distance);
        }
    }
    return true;
}

void SimCamera::UpdateOverTheShoulder(float dt) {
    const bool riding = mLeader->IsAttachedToVehicle();
    const SimCameraTuning& tuning = gSimCameraTuning;
    const float back = tuning.mDistanceBack * (riding ? gSimCameraSettings.mRidingBackFactor : 1.0f);
    const KQVector3 target(back, mLeader->IsPeekingLeft() ? -tuning.mDistanceRight : tuning.mDistanceRight,
                           tuning.mDistanceUp);
    // The offset moves towards its target at the default offset's length per second.
    const KQVector3 defaultOffset(back, tuning.mDistanceRight, tuning.mDistanceUp);
    const KQVector3 toTarget = target - mShoulderOffset;
    const float remaining = std::sqrt(toTarget.LengthSquared());
    const float step = std::sqrt(defaultOffset.LengthSquared()) * dt;
    // The comparison also covers a remaining length of zero, which would otherwise be divided by.
    mShoulderOffset = remaining <= step ? target : mShoulderOffset + toTarget * (step / remaining);

    const KQVector3 origin = mLeader->GetEyePosition();
    const float z = mObserver ? mZoom : GetLeaderZoom(mLeader->GetCurrentFieldOfView());
    // For an observer both zooms are mZoom, so neither scaling of the wanted distance below
    // applies.
    const float zt = mObserver ? mZoom : GetLeaderZoom(mLeader->GetTargetFieldOfView());
    float h = (z - 1.0f) / kZoomRange;
    if (h < 0.0f) h = 0.0f;
    if (h > 1.0f) h = 1.0f;
    const KQVector3 zoomOffset(0.3f, 0.21f, mLeader->IsUpright() ? 0.05f : 0.1f);
    const KQVector3 offset = zoomOffset * h + mShoulderOffset * (1.0f - h);
    const KQVector3 side = Normalized(mFacing.Cross(KQVector3(0.0f, 0.0f, 1.0f)));
    const KQVector3 up = Normalized(side.Cross(mFacing));
    const KQVector3 toCamera = -mFacing * offset.x + side * offset.y + up * offset.z;
    float wanted = std::sqrt(toCamera.LengthSquared());
    const KQVector3 direction = wanted > 0.0f ? toCamera / wanted : KQVector3(0.0f, 0.0f, 0.0f);
    // Zooming in draws the camera to the eye: from 1 towards 3, at zoom 2 half the distance is
    // left. Zooming out reverses it: from a settled 3 towards 1, at zoom 2.5 a quarter is back.
    if (z < zt && zt > 1.0f) wanted *= (zt - z) / (zt - 1.0f);
    else if (z > zt && mSettledZoom != zt) wanted *= (mSettledZoom - z) / (mSettledZoom - zt);
    if (wanted < 0.0f) wanted = 0.0f;
    PlaceBehind(origin, direction, wanted, side, dt);
    // The place behind the leader is smoothed over "otsCameraFilterTime"; coming from another
    // view the camera starts where it belongs.
    const KQVector3 placed = mPosition - origin;
    // The filters work on the offset from the eye, not on the world position, so the leader's own
    // movement is followed without delay.
    const float placedAxes[3] = {placed.x, placed.y, placed.z};
    float smoothed[3] = {};
    for (int i = 0; i < 3; ++i) {
        TimeFilter& filter = mPositionFilter[i];
        filter.SetPositiveTime(gSimCameraSettings.mOtsFilterTime);
        filter.SetNegativeTime(gSimCameraSettings.mOtsFilterTime);
        if (mLookAtValid || !mPositionFilterPrimed) filter.SetValue(placedAxes[i]);
        smoothed[i] = filter.Update(placedAxes[i], dt);
    }
    mPositionFilterPrimed = true;
    mPosition = origin + KQVector3(smoothed[0], smoothed[1], smoothed[2]);
    // Despite its name this holds a direction; the view code adds it to mPosition to get a point
    // to look at.
    mTargetPoint = mFacing;
    if (!mObserver && !riding) {
        mFieldOfView = mLeader->GetCurrentFieldOfView();
        mTargetFieldOfView = mFieldOfView;
    }
}
