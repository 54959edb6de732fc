// The player camera's views and modes, its field of view and zoom, the free camera's turn and
// pitch, and the timed shake with the gamepad's rumble.
#include "simulation/camera/SimCamera.h"

#include <cmath>
#include <limits>

#include "core/debug/KQAssert.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "simulation/camera/ISimCameraLeader.h"
#include "state/VokConstants.h"

// Shared by all cameras, so the latest SetView call of any of them decides its value.
std::uint8_t gCameraHasInput = 0;
SimCameraTuning gSimCameraTuning;
SimCameraSettings gSimCameraSettings;
// The constructor takes the first free slot and the destructor clears it. A camera made when all
// slots are taken still works but is not listed.
SimCamera* SimCamera::sLive[SimCamera::kMaxCameras] = {};

namespace {

constexpr float kTwoPi = 6.2831853f;
// Rate of the field of view's tangent, per second.
constexpr float kFieldOfViewRate = 1.0f;
// The zoom above which a zoomed weapon shows the leader in first person.
constexpr float kZoomedThreshold = 1.05f;
// Speed at which the field-of-view limit of the attached views is fully open.
constexpr float kFullSpeed = 1.8f;
// Share of the default field of view allowed to a leader who stands still.
constexpr float kFieldOfViewSlowFactor = 0.8333f;
constexpr float kShakeEnd = 1.1920929e-07f;
// The ride vibration's amplitude and period scales.
constexpr float kRideAmplitude = 0.002f;
constexpr float kRidePeriod = 0.01f;
// The chase offsets of view 2: riding a vehicle and on foot.
const KQVector3 kChaseRiding(-8.0f, 2.5f, 3.0f);
const KQVector3 kChaseOnFoot(-3.0f, 0.0f, 1.8f);

// The mean of two draws favours the middle of the range, so very weak or very strong components
// are rare.
float RandomMean() { return (gEffectsRandom.UnitFloat() + gEffectsRandom.UnitFloat()) / 2.0f; }

// A zero vector comes back unchanged instead of being divided by zero.
KQVector3 Unit(const KQVector3& v) {
    const float length = std::sqrt(v.LengthSquared());
    return length > 0.0f ? v / length : v;
}

// Zoom divides the tangent of the half angle, not the angle: a default of 90 degrees at zoom 2
// gives 2 * atan(0.5), about 53 degrees. GetLeaderZoom is the inverse.
float ZoomToFieldOfView(float zoom) { return 2.0f * std::atan(std::tan(SimCamera::DefaultFieldOfView() / 2.0f) / zoom); }

}  // namespace

float SimCamera::DefaultFieldOfView() {
    const VokConstants* constants = VokConstants::Get();
    const float fov = constants ? constants->GetDefaultFieldOfView() : kDefaultFieldOfView;
    // Only angles between 0 and pi are accepted, since the zoom and easing code takes the tangent
    // of half the angle. Anything else, NaN included, falls back to the constant.
    return fov > 0.0f && fov < 3.1415926f ? fov : kDefaultFieldOfView;
}

SimCamera::SimCamera(std::uint32_t controllerIndex, std::uint32_t viewNumber)
    : mControllerIndex(controllerIndex), mViewNumber(viewNumber), mCurrentDistance(std::numeric_limits<float>::max()) {
    for (ShakeComponent& c : mRideVibration) {
        c.mSideAmplitude = kRideAmplitude * RandomMean();
        c.mSidePeriod = kRidePeriod * RandomMean();
        c.mUpAmplitude = kRideAmplitude * RandomMean();
        c.mUpPeriod = kRidePeriod * RandomMean();
    }
    mFieldOfView = mTargetFieldOfView = DefaultFieldOfView();
    mHUD.mPlayer = static_cast<std::uint8_t>(controllerIndex);
    mHUD.mView = static_cast<std::uint8_t>(viewNumber);
    SetView(kCameraMode_OverTheShoulder);
    for (SimCamera*& slot : sLive) {
        if (!slot) {
            slot = this;
            break;
        }
    }
}

SimCamera::~SimCamera() {
    UnregisterMessageHandlers();
    PlacePhantom(nullptr);
    for (SimCamera*& slot : sLive)
        if (slot == this) slot = nullptr;
}

// Mostly records a request: mMode follows in the next UpdateMode, except for the cinema view,
// which switches here.
void SimCamera::SetView(std::int32_t view) {
    mRequestedView = view;
    gCameraHasInput = IsDetached() ? 1 : 0;
    if (view == kCameraMode_Free) mChaseOffset = KQVector3(0.0f, 0.0f, 0.0f);
    // The offset depends on whether the leader is riding at the moment of the call.
    if (view == kCameraMode_Chase) mChaseOffset = mLeader && mLeader->IsAttachedToVehicle() ? kChaseRiding : kChaseOnFoot;
    if (view == kCameraMode_OverTheShoulder)
        mShoulderOffset = KQVector3(gSimCameraTuning.mDistanceBack, gSimCameraTuning.mDistanceRight,
                                    gSimCameraTuning.mDistanceUp);
    if (view == kCameraMode_Cinema) SetMode(kCameraMode_Cinema, false);
    if (view < 2 && !mObserver) mZoom = 1.0f;
    mUp = KQVector3(0.0f, 0.0f, 1.0f);
}

// With extra views it cycles through 0 to 3, otherwise between 0 and 1. A request past the end
// goes back to 0.
void SimCamera::ToggleView() {
    std::int32_t view = mRequestedView + 1;
    if (mExtraViews) {
        if (view >= 4) view = 0;
    } else if (view >= 2) {
        view = 0;
    }
    SetView(view);
}

void SimCamera::SetZoom(float zoom) {
    mZoom = zoom < 1.0f ? 1.0f : (zoom > kMaxZoom ? kMaxZoom : zoom);
    // Only the target is set; MoveFieldOfView brings the current value to it over the next frames.
    mTargetFieldOfView = ZoomToFieldOfView(mZoom);
}

void SimCamera::AnalogZoom(bool in) {
    if (!IsDetached() && !mObserver) return;
    SetZoom(in ? mZoom + 1.0f : mZoom - 1.0f);
}

// Steps to the next level in the given direction and wraps: in from the top goes to the lowest
// level, out from the bottom to the highest. The 0.05 margin keeps a zoom that already sits on a
// level from choosing it again. The search needs the levels in ascending order.
void SimCamera::ObserverWeaponZoom(bool in) {
    float zoom = 0.0f;
    if (in) {
        zoom = kObserverZoomLevels[0];
        for (float level : kObserverZoomLevels) {
            if (level > mZoom + 0.05f) {
                zoom = level;
                break;
            }
        }
    } else {
        zoom = kObserverZoomLevels[2];
        for (int i = 2; i >= 0; --i) {
            if (kObserverZoomLevels[i] < mZoom - 0.05f) {
                zoom = kObserverZoomLevels[i];
                break;
            }
        }
    }
    SetZoom(zoom);
}

// Dividing by the zoom keeps aiming steady when zoomed: input 2 turns 0.2 radians at zoom 1 and
// 0.05 at zoom 4. The turn goes on the left of the product, about the world's up axis, so it adds
// no roll.
void SimCamera::Turn(float input) {
    const float angle = input / mZoom / 10.0f;
    KQQuat turn(KQVector3(0.0f, 0.0f, 1.0f), angle);
    if (mMode == kCameraMode_Chase) {
        turn *= mChaseOrientation;
        mChaseOrientation = turn.Normalize();
        return;
    }
    turn *= mOrientation;
    mOrientation = turn.Normalize();
}

void SimCamera::Look(float input) {
    const float angle = -(input / mZoom / 10.0f);
    if (mMode == kCameraMode_Chase) {
        mChaseOrientation *= KQQuat(KQVector3(0.0f, -1.0f, 0.0f), angle);
        mChaseOrientation.Normalize();
        return;
    }
    // The pitch is tried on a copy and goes about the camera's own side axis, on the right of the
    // product.
    KQQuat pitched = mOrientation;
    pitched *= KQQuat(KQVector3(0.0f, -1.0f, 0.0f), angle);
    pitched.Normalize();
    const KQVector3 forward = pitched.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    // The angle to straight up or down is acos(|forward.z|).
    const float toVertical = std::acos(std::fmin(1.0f, std::fabs(forward.z)));
    // A pitch that would come too near the vertical is dropped whole, not cut to the limit, so the
    // view cannot tip over. The chase branch above has no such stop.
    if (toVertical > kPitchStop) mOrientation = pitched;
}

// Falls off linearly: 0.1 at the explosion, 0.05 at half the range, 0 from the full range on.
float SimCamera::GetExplosionShakeAmplitude(float distance) {
    if (distance >= kExplosionShakeRange) return 0.0f;
    return 0.1f * (kExplosionShakeRange - distance) / kExplosionShakeRange;
}

// Amplitude 0.1 gives 50000, and from about 0.131 the result stays at 65535. The cap comes before
// the cast, because converting a float too large for the type is undefined. The negated test also
// turns NaN into 0.
std::uint16_t SimCamera::GetRumbleStrength(float amplitude) {
    const float strength = amplitude * 500000.0f;
    if (!(strength > 0.0f)) return 0;
    return strength >= 65535.0f ? 65535 : static_cast<std::uint16_t>(strength);
}

// Replaces any timed shake still running; the two do not add up. Each component gets its own
// random amplitude and period, so no two shakes swing alike.
void SimCamera::StartShake(float amplitude, float duration, float period, bool vibration) {
    mShake.mActive = true;
    mShake.mRemaining = duration;
    mShake.mDuration = duration;
    for (ShakeComponent& c : mShake.mComponents) {
        c.mSideAmplitude = amplitude * RandomMean();
        c.mSidePeriod = period * RandomMean();
        c.mUpAmplitude = amplitude * RandomMean();
        c.mUpPeriod = period * RandomMean();
    }
    if (!vibration) return;
    ++mRumbles;
    const std::uint16_t strength = GetRumbleStrength(amplitude);
    // The casts fix the width of each payload item. Strength and duration each go in twice, and
    // the receiver depends on this order.
    KQSendMessage(kMsgID_SetGamepadShakeWithFalloff, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(mControllerIndex));
        msg->AddPayload(static_cast<unsigned short>(strength));
        msg->AddPayload(static_cast<unsigned short>(strength));
        msg->AddPayload(duration);
        msg->AddPayload(duration);
    });
}

void SimCamera::StopRumble() {
    // Ends the continuous shake too, but a timed shake goes on swinging the view until its time is
    // up.
    mContinuousShake.mActive = false;
    KQSendMessage(kMsgID_StopGamepadRumble, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(mControllerIndex));
    });
}

void SimCamera::ApplyShake(float dt) {
    mShake.mRemaining -= dt;
    // The test for a zero duration also protects the division below.
    if (mShake.mRemaining < kShakeEnd || mShake.mDuration <= 0.0f) {
        mShake.mActive = false;
        return;
    }
    // f fades the swing from 1 to 0 while t drives the sine. With duration 2 and 0.5 left, f is
    // 0.25 and t is 1.5; a period of 0.4 makes 3.75 turns, sine -1, so the component adds -0.25 of
    // its amplitude.
    const float f = mShake.mRemaining / mShake.mDuration;
    const float t = mShake.mDuration - mShake.mRemaining;
    float x = 0.0f;
    float z = 0.0f;
    for (const ShakeComponent& c : mShake.mComponents) {
        // A component without a period does not swing (and would make the view NaN).
        if (c.mSidePeriod > 0.0f) x += f * c.mSideAmplitude * std::sin(t / c.mSidePeriod * kTwoPi);
        if (c.mUpPeriod > 0.0f) z += f * c.mUpAmplitude * std::sin(t / c.mUpPeriod * kTwoPi);
    }
    AddSwing(x, z);
}

void SimCamera::AddSwing(float x, float z) {
    // A level vector across the view. Looking straight up or down makes it zero, and only the
    // vertical swing is left.
    KQVector3 side = mTargetPoint.Cross(KQVector3(0.0f, 0.0f, 1.0f));
    const float length = std::sqrt(side.LengthSquared());
    side = length > 0.0f ? side / length : KQVector3(0.0f, 0.0f, 0.0f);
    const KQVector3 offset = side * x + KQVector3(0.0f, 0.0f, z);
    mPosition += offset;
    // The first-person and free views keep a direction in mTargetPoint, not a place, so adding the
    // offset here also tilts the view a little.
    mTargetPoint += offset;
}

float SimCamera::GetLeaderZoom(float fov) const {
    const float t = std::tan(fov / 2.0f);
    // A field of view of zero or less counts as no zoom.
    return t > 0.0f ? std::tan(DefaultFieldOfView() / 2.0f) / t : 1.0f;
}

// Eases the tangent of the half angle at a fixed rate: from 90 degrees (tangent 1) to a tangent of
// 0.5 takes half a second. fmin and fmax prevent overshoot.
void SimCamera::MoveFieldOfView(float dt) {
    if (mFieldOfView == mTargetFieldOfView) return;
    float t = std::tan(mFieldOfView / 2.0f);
    const float target = std::tan(mTargetFieldOfView / 2.0f);
    const float step = dt * kFieldOfViewRate;
    t = t < target ? std::fmin(t + step, target) : std::fmax(t - step, target);
    mFieldOfView = 2.0f * std::atan(t);
    // Copies the target exactly, because a trip through tan and atan may be off by rounding and
    // the equality test at the top would then fail.
    if (t == target) mFieldOfView = mTargetFieldOfView;
}

void SimCamera::Update() {
    const KQClockMgr* clock = KQClockMgr::Get();
    // Without a clock the camera still updates, with no time passing.
    Update(clock ? clock->GetFrameTime() : 0.0f, clock ? clock->GetCurrentTime() : 0.0f);
}

void SimCamera::UpdateDisplay() {
    KQSendMessage(kMsgID_NewCameraPosition, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(mPosition);
        msg->AddPayload(mTargetPoint);
    });
    FindAimTarget();
    // The reticule shows in the views at the leader's eye and behind its shoulder.
    const bool attached = mMode == kCameraMode_FirstPerson || mMode == kCameraMode_OverTheShoulder;
    mHUD.mLeaderMissing = mLeader == nullptr;
    mHUD.mPlayer = static_cast<std::uint8_t>(mControllerIndex);
    mHUD.mView = static_cast<std::uint8_t>(mViewNumber);
    mHUD.mReticuleShown = attached && mLeader;
    // A manned gun's reticule stands in for the leader's own.
    const ISimCameraReticule* reticule = mMannedGun ? mMannedGun : mLeader;
    // mReticuleShown implies a leader, so reticule is not null where it is used here and on the
    // next line.
    mHUD.mReticuleSteady = mHUD.mReticuleShown && reticule->IsReticuleSteady();
    mHUD.mAccuracy = mHUD.mReticuleShown ? reticule->GetAccuracyFraction() : 0.0f;
    IVokDisplayMgr::Get()->SetViewHUD(mViewNumber, mHUD);
}

void SimCamera::Update(float dt, float now) {
    // Later calls do nothing until mUpdatedThisFrame is cleared, so shakes and easing do not
    // advance twice in a frame.
    if (mUpdatedThisFrame) return;
    mUpdatedThisFrame = true;
    ++mUpdates;
    // The soldiers have had the reset in their frame.
    mResetPending = false;
    if (!mEnabled) return;
    // Under an override the camera stands still unless the cinema view is running or requested.
    if (mOverride && mMode != kCameraMode_Cinema && mRequestedView != kCameraMode_Cinema) return;
    // Views 0 and 1 start each frame from the default, so a leader's zoom lasts only while
    // UpdateFirstPerson sets it again.
    if (mRequestedView <= 1 && !mObserver) {
        mFieldOfView = DefaultFieldOfView();
        mTargetFieldOfView = DefaultFieldOfView();
    }
    UpdateMode(dt, now);
    MoveFieldOfView(dt);
    if ((mMode == kCameraMode_FirstPerson || mMode == kCameraMode_OverTheShoulder) && mLeader) {
        const float slow = kFieldOfViewSlowFactor * DefaultFieldOfView();
        float speed = mLeader->GetMovementSpeed();
        if (speed < 0.0f) speed = 0.0f;
        // The limit grows with speed: 0.8333 of the default at rest, about 0.917 at 0.9 metres a
        // second and the full default at 1.8. It can only narrow the view.
        const float limit = slow + (speed / kFullSpeed) * (DefaultFieldOfView() - slow);
        if (mFieldOfView > limit) mFieldOfView = limit;
    }
}

void SimCamera::UpdateMode(float dt, float now) {
    // SetMode sets this again only when the mode changes, so it marks the first frame of a new
    // view.
    mLookAtValid = false;
    MarkLeaderSpheres();
    if (!mLeader) {
        // Without a leader only the free and the scripted views can run.
        if (mRequestedView != kCameraMode_Free && mRequestedView != kCameraMode_Cinema) return;
        SetMode(mRequestedView, false);
    } else {
        mFacing = mLeader->GetFacingDirection();
        // z is the zoom now and zt the one the soldier moves towards. The test z >= zt below keeps
        // the shoulder view until zooming in is complete; once zt falls to 1 the switch ends at
        // once.
        const float z = mObserver ? mZoom : GetLeaderZoom(mLeader->GetCurrentFieldOfView());
        const float zt = mObserver ? mZoom : GetLeaderZoom(mLeader->GetTargetFieldOfView());
        // A zoomed weapon, or riding, shows the leader in first person for the while; the
        // scripted view keeps its course.
        const bool zoomed = z >= zt && zt > kZoomedThreshold && z > kZoomedThreshold &&
                            mRequestedView == kCameraMode_OverTheShoulder;
        // A temporary switch leaves mRequestedView alone, so the requested view returns by itself
        // when the leader gets out or lowers the weapon.
        if (mRequestedView != kCameraMode_Cinema && (zoomed || mLeader->IsAttachedToVehicle()))
            SetMode(kCameraMode_FirstPerson, true);
        else
            SetMode(mRequestedView, false);
        if (z == zt) mSettledZoom = zt;
    }
    switch (mMode) {
        case kCameraMode_FirstPerson: if (mLeader) UpdateFirstPerson(now); break;
        case kCameraMode_OverTheShoulder: if (mLeader) UpdateOverTheShoulder(dt); break;
        case kCameraMode_Chase: if (mLeader) UpdateChase(dt); break;
        case kCameraMode_Free: UpdateFree(dt); break;
        case kCameraMode_Cinema: UpdateCinema(now); break;
        default: KQASSERT(false); break;
    }
    // The shakes come last because the views write position and direction afresh and would wipe
    // out an earlier offset.
    if (mContinuousShake.mActive) ApplyContinuousShake(now);
    if (mShake.mActive) ApplyShake(dt);
}

void SimCamera::SetMode(std::int32_t mode, bool temporary) {
    if (!temporary) mRequestedView = mode;
    if (mode == mMode) return;
    if (!temporary) mPreviousMode = mMode;
    mMode = mode;
    // Finds the point the old view looked at while mPosition and mTargetPoint still belong to that
    // view. With no rays or no hit, a point kLookAtFallback ahead is used.
    const KQVector3 view = Unit(mTargetPoint);
    float hit = 0.0f;
    if (mRays && mRays->CastCameraRay(mPosition, view, kLookAtRayLength, kOverShoulderMask, hit))
        mLookAt = mPosition + view * hit;
    else
        mLookAt = mPosition + view * kLookAtFallback;
    mLookAtValid = true;
}

void SimCamera::UpdateFirstPerson(float now) {
    mTargetPoint = mFacing;
    mPosition = mLeader->GetEyePosition();
    if (mLeader->IsAttachedToVehicle()) {
        if (mLeader->IsVehicleMoving()) ApplyRideVibration(now);
    } else if (mLookAtValid) {
        // Coming from another view the camera keeps looking at the same point.
        const KQVector3 toPoint = mLookAt - mPosition;
        if (toPoint.LengthSquared() > 0.0f) mTargetPoint = mFacing = Unit(toPoint);
    }
    if (!mObserver && !mLeader->IsAttachedToVehicle()) {
        // Both values are set, so MoveFieldOfView has nothing left to ease and the camera follows
        // the soldier's own zoom exactly.
        mFieldOfView = mLeader->GetCurrentFieldOfView();
        mTargetFieldOfView = mFieldOfView;
    }
}

void SimCamera::UpdateFree(float dt) {
    const float s = gSimCameraSettings.mCameraSpeed * dt;
    const KQVector3 forward = mOrientation.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    // Right is minus y, as x points forward and z up.
    const KQVector3 right = mOrientation.Rotate(KQVector3(0.0f, -1.0f, 0.0f));
    const KQVector3 up = mOrientation.Rotate(KQVector3(0.0f, 0.0f, 1.0f));
    mTargetPoint = forward;
    // Moves follow the camera's own axes, so forward climbs when the view is pitched up. They add
    // up, and opposite inputs cancel out.
    KQVector3 move(0.0f, 0.0f, 0.0f);
    if (mInput[0]) move += forward * s;
    if (mInput[1]) move -= forward * s;
    if (mInput[2]) move -= right * s;
    if (mInput[3]) move += right * s;
    if (mInput[4]) move += up * s;
    if (mInput[5]) move -= up * s;
    mPosition += move;
}
