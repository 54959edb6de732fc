// The player camera's chase and scripted views, the swing of a continuous shake and of a
// moving vehicle, the leader's body hidden in first person, the observer's change of soldier
// and the view handed to the display.
#include <cmath>

#include "core/debug/KQAssert.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "hud/IVokDisplayMgr.h"
#include "platform/physics/PhysDebugDisplay.h"
#include "render/KQRenderer.h"
#include "scene/camera/KQCamera.h"
#include "simulation/camera/ISimCameraLeader.h"
#include "simulation/camera/SimCamera.h"
#include "state/VokConstants.h"

namespace {

// Moves the camera in the chase and scripted views, adds the swings of shakes and vehicles, and
// hands the finished view to the display. The update methods leave their result in mPosition and
// mTargetPoint, the latter a direction, and PrepareView, Draw and the debug camera read both. Draw
// may hide the leader's body, so PostDraw has to follow it to show the body again and to draw the
// marked spheres. Scripted views keep the player's own view in mPreviousMode until the return.
constexpr float kTwoPi = 6.2831853f;
constexpr float kDegreesPerRadian = 57.29578f;
// The aspect of the debug view without a renderer to ask.
constexpr float kDefaultAspect = 1.3333334f;
// The continuous shake swings with the ride vibration's shape, ten times as slow.
constexpr float kRideAmplitude = 0.002f;
// Multiplies the periods, so a ride component of 0.5 seconds swings in 5 seconds here.
constexpr float kContinuousPeriodScale = 10.0f;

// A vector of zero length comes back unchanged; the cinema methods test for that to detect a
// missing direction.
KQVector3 Unit(const KQVector3& v) {
    const float length = std::sqrt(v.LengthSquared());
    return length > 0.0f ? v / length : v;
}

// With amplitude 0.002 and period 4, the swing is 0 at time 0, 0.002 at time 1 and back to 0 at
// time 2.
float Swing(float amplitude, float period, float t) {
    // A component without a period does not swing (and would make the view NaN).
    return period > 0.0f ? amplitude * std::sin(t / period * kTwoPi) : 0.0f;
}

}  // namespace

// Needs a leader. The offset is kept in the leader's own frame and turned into the world only at
// the end, so the camera keeps its place relative to a leader who moves or turns. Opposite inputs
// held together cancel out.
void SimCamera::UpdateChase(float dt) {
    const float s = gSimCameraSettings.mCameraSpeed * dt;
    const KQVector3 forward = mChaseOrientation.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    const KQVector3 right = mChaseOrientation.Rotate(KQVector3(0.0f, -1.0f, 0.0f));
    const KQVector3 up = mChaseOrientation.Rotate(KQVector3(0.0f, 0.0f, 1.0f));
    if (mInput[kInput_Forward]) mChaseOffset += forward * s;
    if (mInput[kInput_Backward]) mChaseOffset -= forward * s;
    if (mInput[kInput_Left]) mChaseOffset -= right * s;
    if (mInput[kInput_Right]) mChaseOffset += right * s;
    if (mInput[kInput_Up]) mChaseOffset += up * s;
    if (mInput[kInput_Down]) mChaseOffset -= up * s;
    const KQQuat leader = mLeader->GetLeaderRotation();
    // The chase orientation is applied within the leader's frame, matching the rotation of
    // mChaseOffset below.
    mOrientation = leader * mChaseOrientation;
    mTargetPoint = mOrientation.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    mPosition = mLeader->GetLeaderPosition() + leader.Rotate(mChaseOffset);
}

bool SimCamera::IsCinemaForMe(std::uint8_t whom) const {
    // Must come before the shift below: the value for every camera needs no leader.
    if (whom == kEveryCamera) return true;
    KQASSERT(mLeader && "kInvalidPlayerID == whom.mPlayerID || NULL != GetLeader()");
    // The player index sits in the top two bits, so 0x40 means controller 1. The null test repeats
    // the assertion's condition for builds where an assertion does not stop the program.
    return mLeader && mLeader->IsLocalPlayerLeader() && mLeader->GetLeaderControllerIndex() == (whom >> 6);
}

// Starts a glide from the present place and direction to the scripted ones. When a second switch
// arrives during a cinematic, the view remembered by the first is carried over, so the return
// still leads to the player's own view.
void SimCamera::CinemaSwitch(std::uint8_t whom, const KQVector3& location, const KQVector3& target, float duration,
                             float now) {
    if (!IsCinemaForMe(whom)) return;
    // The view to come back to is the player's own choice, not a scripted one.
    const std::int32_t chosen = mRequestedView != kCameraMode_Cinema ? mRequestedView : mPreviousMode;
    // Cancels a timed return still running; otherwise UpdateCinema would end this new shot at the
    // old end time.
    mCinemaTimedReturn = false;
    KQVector3 direction = Unit(target - location);
    // A target equal to the location gives no direction, and the camera keeps looking the way it
    // does now.
    if (direction.LengthSquared() == 0.0f) direction = Unit(mTargetPoint);
    mCinemaPosition.Start(mPosition, location, now, duration);
    mCinemaDirection.Start(mTargetPoint, direction, now, duration);
    mTargetFieldOfView = DefaultFieldOfView();
    SetView(kCameraMode_Cinema);
    // Written after SetView, so that the chosen view stands whatever SetView does to this field.
    mPreviousMode = chosen;
    gCameraHasInput = 0;
    mPosition = mCinemaPosition.mFrom;
    mTargetPoint = mCinemaDirection.mFrom;
}

void SimCamera::CinemaReturn(std::uint8_t whom, float duration, float now) {
    if (!IsCinemaForMe(whom)) return;
    // Written as a negation so that a NaN duration also takes the immediate path.
    if (!(duration > 0.0f)) {
        mCinemaTimedReturn = false;
        // If the camera has already left the scripted view, the current request is kept.
        if (mMode == kCameraMode_Cinema) mRequestedView = mPreviousMode;
        SetView(mRequestedView);
        return;
    }
    // Saved before SetView and put back after it, because UpdateCinema reads mPreviousMode when
    // the glide ends.
    const std::int32_t previous = mPreviousMode;
    mRequestedView = kCameraMode_Cinema;
    mCinemaTimedReturn = true;
    mCinemaEnd = now + duration;
    // Without a leader the glide starts and ends at the same place, and the camera holds still
    // until the time is up.
    KQVector3 eye = mPosition;
    KQVector3 facing = mTargetPoint;
    if (mLeader) {
        eye = mLeader->GetEyePosition();
        facing = Unit(mLeader->GetFacingDirection());
        // The glide ends at the normal shoulder offset, including the shorter or longer riding
        // distance, so the change to that view starts close to where it will place the camera.
        // Other views end at the eye.
        if (previous == kCameraMode_OverTheShoulder) {
            const float back = gSimCameraTuning.mDistanceBack *
                               (mLeader->IsAttachedToVehicle() ? gSimCameraSettings.mRidingBackFactor : 1.0f);
            const KQVector3 side = Unit(facing.Cross(KQVector3(0.0f, 0.0f, 1.0f)));
            const KQVector3 up = Unit(side.Cross(facing));
            eye += -facing * back + side * gSimCameraTuning.mDistanceRight + up * gSimCameraTuning.mDistanceUp;
        }
    }
    mCinemaPosition.Start(mPosition, eye, now, duration);
    mCinemaDirection.Start(mTargetPoint, facing, now, duration);
    SetView(mRequestedView);
    mPreviousMode = previous;
}

void SimCamera::UpdateCinema(float now) {
    mPosition = mCinemaPosition.Value(now);
    const KQVector3 direction = Unit(mCinemaDirection.Value(now));
    // A blend between opposite directions can shrink to nothing; the last valid direction is then
    // kept.
    if (direction.LengthSquared() > 0.0f) mTargetPoint = direction;
    if (mCinemaTimedReturn && now > mCinemaEnd) {
        mCinemaTimedReturn = false;
        // A remembered scripted view would never lead out of the cinematic, so the shoulder view
        // takes its place.
        SetView(mPreviousMode != kCameraMode_Cinema ? mPreviousMode : kCameraMode_OverTheShoulder);
    }
}

// There is one continuous shake at a time. A second start replaces the amplitude and the ID, so
// the ID returned earlier no longer matches mID.
std::int32_t SimCamera::StartContinuousShake(float amplitude) {
    mContinuousShake.mActive = true;
    mContinuousShake.mAmplitude = amplitude;
    mContinuousShake.mID = mContinuousShake.mNextID++;
    return mContinuousShake.mID;
}

void SimCamera::ApplyContinuousShake(float now) {
    // An amplitude of 0.004 doubles the ride's swings, as 0.004 / 0.002 = 2.
    const float scale = mContinuousShake.mAmplitude / kRideAmplitude;
    float x = 0.0f;
    float z = 0.0f;
    for (const ShakeComponent& c : mRideVibration) {
        x += Swing(c.mSideAmplitude * scale, c.mSidePeriod * kContinuousPeriodScale, now);
        z += Swing(c.mUpAmplitude * scale, c.mUpPeriod * kContinuousPeriodScale, now);
    }
    AddSwing(x, z);
}

// Uses the same components as the continuous shake, with their own amplitudes and periods.
void SimCamera::ApplyRideVibration(float now) {
    float x = 0.0f;
    float z = 0.0f;
    for (const ShakeComponent& c : mRideVibration) {
        x += Swing(c.mSideAmplitude, c.mSidePeriod, now);
        z += Swing(c.mUpAmplitude, c.mUpPeriod, now);
    }
    AddSwing(x, z);
}

void SimCamera::PrepareView() {
    // A scripted view has its own place and can be shown without a leader; the other modes cannot.
    if (!mLeader && mMode != kCameraMode_Cinema) return;
    IVokDisplayMgr* display = IVokDisplayMgr::Get();
    display->SetFieldOfView(mFieldOfView);
    display->SetCameraMode(mMode);
    display->SetCameraView(mPosition, mPosition + mTargetPoint, GetDrawUp());
    display->UpdateSceneCamera(false);
}

void SimCamera::Draw() {
    if (mMode == kCameraMode_FirstPerson && mLeader) {
        // Remembers whether the body was visible, so that PostDraw does not reveal a body that was
        // hidden already.
        mRestoreLeader = !mLeader->IsBodyHidden();
        mLeader->SetBodyHidden(true);
    }
    // The display draws the view from here, once the camera has a place: following a
    // leader or flying a scripted course.
    if (!mLeader && mMode != kCameraMode_Cinema) return;
    VokPlayerView view;
    view.mFrom = mPosition;
    view.mTo = mPosition + mTargetPoint;
    view.mUp = GetDrawUp();
    view.mFieldOfView = mFieldOfView;
    view.mSightView = mMode == kCameraMode_FirstPerson && mLeader &&
                      std::fabs(mLeader->GetCurrentFieldOfView() - DefaultFieldOfView()) > 1e-4f;
    IVokDisplayMgr* display = IVokDisplayMgr::Get();
    display->SetPlayerView(mViewNumber, view);
    display->SetCameraView(view.mFrom, view.mTo, view.mUp);
    display->UpdateSceneCamera(false);
    display->ResetDebugLines();
    // The reticule aims in the views at the leader's eye and behind its shoulder; its spread
    // is the leader's (or his manned gun's) inaccuracy the camera last read, in the
    // reticule's own units (the fraction of the constants' largest inaccuracy).
    const bool reticuleView = mLeader && (mMode == kCameraMode_FirstPerson || mMode == kCameraMode_OverTheShoulder);
    // At least one view is reported, even while no local player is counted as active.
    const std::uint32_t views = mHUD.mActiveLocalPlayers > 0 ? mHUD.mActiveLocalPlayers : 1u;
    const VokConstants* constants = VokConstants::Get();
    const float spread = mHUD.mAccuracy * (constants ? constants->GetMaxInaccuracy() : 0.0f);
    display->DrawCamera(mLeader == nullptr, mControllerIndex, mViewNumber, views, reticuleView, 0, spread);
    const float from[3] = {view.mFrom.x, view.mFrom.y, view.mFrom.z};
    const float to[3] = {view.mTo.x, view.mTo.y, view.mTo.z};
    const float up[3] = {view.mUp.x, view.mUp.y, view.mUp.z};
    const char* name = mLeader ? mLeader->GetLeaderName() : nullptr;
    // Takes half the field of view in degrees: 1.0 radian becomes about 28.6.
    plat::phys::DebugDisplay::Get().DisplayCameraView(from, to, up, kDebugNearPlane, kDebugFarPlane,
                                                      mFieldOfView / 2.0f * kDegreesPerRadian,
                                                      name ? name : "SceneCamera");
}

KQDebugCamera SimCamera::GetDebugCamera() const {
    const KQRenderer* renderer = KQRenderer::Get();
    const float width = renderer ? static_cast<float>(renderer->GetScreenWidth()) : 0.0f;
    const float height = renderer ? static_cast<float>(renderer->GetScreenHeight()) : 0.0f;
    KQCamera camera;
    // A missing renderer leaves width and height at 0, and the default aspect avoids dividing by
    // them.
    camera.SetPerspectiveFov(mFieldOfView, width > 0.0f && height > 0.0f ? width / height : kDefaultAspect,
                             kDebugNearPlane, kDebugFarPlane);
    camera.LookAt(mPosition, mPosition + mTargetPoint, GetDrawUp());
    camera.UpdateMatrices();
    return camera.GetDebugCamera();
}

void SimCamera::MarkLeaderSpheres() {
    const SimCameraSettings& s = gSimCameraSettings;
    // Restarts the list on each call, so a frame adds at most three marks and mSphereMarks needs
    // room for three.
    mNumSphereMarks = 0;
    if (!mLeader) return;
    if (s.mDrawCamera) mSphereMarks[mNumSphereMarks++] = {mLeader->GetEyePosition(), kEyeSphereRadius, kEyeSphereColor};
    if (s.mDrawShoot)
        mSphereMarks[mNumSphereMarks++] = {mLeader->GetAimMuzzlePosition(), kMuzzleSphereRadius, kMuzzleSphereColor};
    if (s.mDrawHead)
        mSphereMarks[mNumSphereMarks++] = {mLeader->GetAnimatedHeadPosition(), kHeadSphereRadius, kHeadSphereColor};
}

// Drawn after the scene, through the view the camera handed over this frame: drawn
// before it, the sky (which draws first, without depth) would paint over them.
void SimCamera::DrawMarkedSpheres() {
    KQRenderer* renderer = KQRenderer::Get();
    if (renderer && mNumSphereMarks > 0) {
        const KQDebugCamera camera = GetDebugCamera();
        for (std::uint32_t i = 0; i < mNumSphereMarks; ++i)
            renderer->DebugDrawSphere(camera, mSphereMarks[i].centre, mSphereMarks[i].radius, mSphereMarks[i].color,
                                      KQTransform());
    }
    // Cleared even when there is no renderer, so old marks are not drawn in a later frame.
    mNumSphereMarks = 0;
}

void SimCamera::PostDraw() {
    if (mMode == kCameraMode_FirstPerson && mLeader && mRestoreLeader) mLeader->SetBodyHidden(false);
    // Cleared in every mode, so a change of view between frames cannot leave a stale request to
    // show the body.
    mRestoreLeader = false;
    DrawMarkedSpheres();
}

KQVector3 SimCamera::GetDrawUp() const {
    // Straight up or down the world's up is along the view: the x axis stands in.
    if (std::fabs(mTargetPoint.x) <= 1e-6f && std::fabs(mTargetPoint.y) <= 1e-6f) return KQVector3(1.0f, 0.0f, 0.0f);
    return mUp;
}

bool SimCamera::FollowHuman(std::uint32_t gameObjectID) {
    ISimCameraLeader* next = mLeaderSource ? mLeaderSource->FindCameraLeader(gameObjectID) : nullptr;
    // The new leader is looked up before anything changes: on failure no message goes out and the
    // old leader stays.
    if (!next) return false;
    if (mLeader) {
        // The old ID must be read before mLeader is replaced. The observer is switched off for the
        // old soldier first and then on for the new one.
        const std::uint32_t old = mLeader->GetCameraLeaderID();
        KQSendMessage(kMsgID_SetObserverOff, KQMessageRoute::Send(),
                      [&](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(old)); });
    }
    mLeader = next;
    KQSendMessage(kMsgID_SetObserverOn, KQMessageRoute::Send(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(gameObjectID));
        msg->AddPayload(static_cast<unsigned char>(mControllerIndex));
    });
    return true;
}
