// SimCamera: the camera of one split-screen view: the local player it belongs to, its view
// number, the soldier it follows, its views and modes, field of view, zoom and shake.
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "hud/IVokDisplayMgr.h"
#include "hud/filters/TimeFilter.h"

class AwarenessMgr;
class ISimCameraAimWorld;
class ISimCameraLeader;
class ISimCameraReticule;
class ISimCameraLeaderSource;
class ISimCameraRays;
class IVokSimController;
class KQGameMessage;
class KQSimRoom;
class SimScene;
struct KQDebugCamera;
namespace plat::phys {
class Phantom;
class World;
}  // namespace plat::phys

// Shared by every camera: while set, the soldier's movement inputs belong to the camera.
extern std::uint8_t gCameraHasInput;

// The over-the-shoulder tuning shared by every camera (the console changes it): the offset
// behind, right of and above the leader's eye, and the target distance.
struct SimCameraTuning {
    float mDistanceBack = 1.25f;
    float mDistanceRight = 0.12f;
    float mDistanceUp = 0.36f;
    float mTargetDistance = 8.0f;
};
extern SimCameraTuning gSimCameraTuning;

// The rest of the tuning shared by every camera (console commands and variables change it).
struct SimCameraSettings {
    float mCameraSpeed = 3.0f;            // free and chase movement, per second
    float mTurnSpeed = 0.5235988f;        // set by the console only
    bool mMovementFilter = true;          // set by the console only
    float mFilterTime = 0.25f;            // the camera filter time
    float mOtsFilterTime = 0.2f;          // "otsCameraFilterTime"
    float mOtsVelocityFilterTime = 0.2f;  // "otsVelocityFilterTime"
    float mMaxMoveOutSpeed = 1.0f;        // "maxOTSmoveOutSpeed"
    float mMinProneHeight = 0.57f;        // "minProneCameraHeight"
    float mCollisionUp = 0.5f;            // "thirdPersonCollisionDistanceUp"
    float mRidingBackFactor = 2.0f;
    // The input-debug toggles: the detached camera leaves the stance, peek, side-step and
    // turn inputs to the soldier; the camera ignores the analog look.
    bool mInputToSoldier = false;
    bool mIgnoreLook = false;
    // Debug draws of the camera, shoot-from and animated head places.
    bool mDrawCamera = false;
    bool mDrawShoot = false;
    bool mDrawHead = false;
};
extern SimCameraSettings gSimCameraSettings;

// What the HUD of one view shows, as the camera hands it over to the display once a frame.
using SimCameraHUD = VokViewHUD;

class SimCamera {
public:
    enum Mode : std::int32_t {
        kCameraMode_FirstPerson = 0,
        kCameraMode_OverTheShoulder = 1,
        kCameraMode_Chase = 2,
        kCameraMode_Free = 3,
        kCameraMode_Cinema = 5,
    };
    static constexpr float kDefaultFieldOfView = 1.5707964f;
    // The game constants' default field of view (the "fov" command changes it); the built-in
    // one before the constants exist.
    static float DefaultFieldOfView();
    static constexpr float kMaxZoom = 20.0f;
    static constexpr float kObserverZoomLevels[3] = {1.0f, 6.0f, 20.0f};
    // A shake starts within this distance of an explosion.
    static constexpr float kExplosionShakeRange = 30.0f;
    // The free camera keeps this far from straight up or down.
    static constexpr float kPitchStop = 0.2f;
    static constexpr std::uint32_t kOverShoulderMask = 0x88C;
    // The look-at ray's length, and how far along the view the point is when it hits nothing.
    static constexpr float kLookAtRayLength = 10000.0f;
    static constexpr float kLookAtFallback = 20.0f;
    // The cinema's "every camera".
    static constexpr std::uint8_t kEveryCamera = 255;
    // Input flags: forward, backward, left, right, up, down.
    enum Input : std::int32_t { kInput_Forward, kInput_Backward, kInput_Left, kInput_Right, kInput_Up, kInput_Down };

    SimCamera(std::uint32_t controllerIndex, std::uint32_t viewNumber);
    ~SimCamera();
    SimCamera(const SimCamera&) = delete;
    SimCamera& operator=(const SimCamera&) = delete;

    std::uint32_t GetControllerIndex() const { return mControllerIndex; }
    std::uint32_t GetViewNumber() const { return mViewNumber; }

    // The camera's messages: the view toggle, the master's view, shakes and the pause.
    void RegisterMessageHandlers();
    void UnregisterMessageHandlers();
    // A multiplayer game with more than one local player (or its option) ignores the toggle.
    void SetViewToggleLocked(bool locked) { mViewToggleLocked = locked; }
    // The player's vibration option.
    void SetVibration(bool on) { mVibration = on; }
    // Ends the continuous shake and stops the player's gamepad rumble.
    void StopRumble();
    void Enable() { mEnabled = true; }
    bool IsEnabled() const { return mEnabled; }
    void Shutdown() { mEnabled = false; }

    // Once a frame: a second call in the same frame does nothing. dt: the frame's seconds,
    // now: the main clock (the first form reads both from the clock manager).
    void Update();
    void Update(float dt, float now);
    bool WasUpdatedThisFrame() const { return mUpdatedThisFrame; }
    void ClearUpdatedThisFrame() { mUpdatedThisFrame = false; }
    std::uint32_t GetUpdateCount() const { return mUpdates; }

    // After the update, before any view draws: the display's scene camera takes this
    // camera's field of view, mode and view, once the camera has a place to show.
    void PrepareView();
    void BeginDraw() { ++mDraws; }
    // In first person the leader's body is hidden while the view draws; PostDraw, once the
    // scene has been drawn, shows it again when Draw hid it, and draws the marked debug
    // spheres over the scene. Draw hands the view over and has the display draw it in the
    // camera's pane (its view number, the place on the screen among the players' views).
    void Draw();
    void PostDraw();
    // After the view is drawn: the camera's place goes out to this console's HUD
    // (kMsgID_NewCameraPosition) and the aim target is chosen.
    void EndDraw() { UpdateDisplay(); }
    void UpdateDisplay();
    std::uint32_t GetDrawCount() const { return mDraws; }
    // The HUD values of the last UpdateDisplay; the number of active local players it
    // reports is set by the simulation.
    const SimCameraHUD& GetHUD() const { return mHUD; }
    void SetActiveLocalPlayers(std::uint8_t count) { mHUD.mActiveLocalPlayers = count; }
    // The view the display draws: from, along and up (up is the world's when looking
    // straight up or down).
    KQVector3 GetDrawUp() const;
    // The view as the debug draws and the physics kit's display take it: from the camera
    // along its view with the draw up, near 0.5, far 1000, the field of view at the screen's
    // aspect.
    static constexpr float kDebugNearPlane = 0.5f;
    static constexpr float kDebugFarPlane = 1000.0f;
    KQDebugCamera GetDebugCamera() const;
    // The debug spheres of the leader's eye, muzzle and animated head (ARGB colours); each
    // is marked by the update while its console toggle is on, and drawn over the scene by
    // PostDraw.
    static constexpr float kEyeSphereRadius = 0.088f;
    static constexpr float kMuzzleSphereRadius = 0.075f;
    static constexpr float kHeadSphereRadius = 0.1f;
    static constexpr std::uint32_t kEyeSphereColor = 0xFFFF0000u;
    static constexpr std::uint32_t kMuzzleSphereColor = 0xFFFFF000u;
    static constexpr std::uint32_t kHeadSphereColor = 0xFFF00000u;

    const KQVector3& GetPosition() const { return mPosition; }
    void SetPosition(const KQVector3& position) { mPosition = position; }
    // A unit direction (the update sets it from the mode's view).
    void SetViewDirection(const KQVector3& direction) { mTargetPoint = direction; }
    const KQVector3& GetViewDirection() const { return mTargetPoint; }
    const KQVector3& GetUpVector() const { return mUp; }
    float GetFieldOfView() const { return mFieldOfView; }
    float GetTargetFieldOfView() const { return mTargetFieldOfView; }
    IVokSimController* GetTarget() const { return mTarget; }
    void SetTarget(IVokSimController* target) { mTarget = target; }
    bool IsFirstPerson() const { return mMode == kCameraMode_FirstPerson; }
    std::int32_t GetCameraMode() const { return mMode; }
    std::int32_t GetRequestedCameraMode() const { return mRequestedView; }

    // The map has loaded: the camera takes the scene, its room (the one at the camera, else
    // the outdoor room, which the display is told) and that room's centre as its place, and
    // puts its capsule phantom into the scene's physics world. False without a scene or a room.
    bool OnMapLoaded(const SimScene* scene);
    const KQSimRoom* GetCameraRoom() const { return mCameraRoom; }
    // Switches the view mode at once (the mission scripts' view lock).
    void SetViewMode(std::int32_t mode) { mMode = mode; }
    // The working mode; unless temporary the requested view follows it. On a change the
    // camera notes the point it looked at (a ray along the view, else 20 m along it).
    void SetMode(std::int32_t mode, bool temporary);
    std::int32_t GetPreviousMode() const { return mPreviousMode; }
    bool HasLookAtPoint() const { return mLookAtValid; }
    const KQVector3& GetLookAtPoint() const { return mLookAt; }
    const SimScene* GetScene() const { return mScene; }
    // Puts the camera's capsule phantom into the world (null: none), taking the one of an
    // earlier map out first.
    void PlacePhantom(plat::phys::World* world);
    plat::phys::Phantom* GetPhantom() const { return mPhantom; }

    // The soldier the camera follows (not owned) and the rays it keeps out of walls with.
    void SetLeader(ISimCameraLeader* leader) { mLeader = leader; }
    // kMsgID_FollowHuman finds the new leader here (null: the message changes nothing).
    void SetLeaderSource(ISimCameraLeaderSource* source) { mLeaderSource = source; }
    // The observer's view moves to that soldier: the old one's observers are told off, the
    // new one's on. False when no such soldier can be followed.
    bool FollowHuman(std::uint32_t gameObjectID);
    ISimCameraLeader* GetLeader() const { return mLeader; }
    // The mounted gun the leader mans, whose reticule the HUD shows instead of his (not
    // owned; null: his own).
    void SetMannedGun(const ISimCameraReticule* gun) { mMannedGun = gun; }
    const ISimCameraReticule* GetMannedGun() const { return mMannedGun; }
    void SetRays(const ISimCameraRays* rays) { mRays = rays; }
    void SetObserver(bool observer) { mObserver = observer; }
    bool IsObserver() const { return mObserver; }
    bool IsNightVisionOn() const { return mNightVision; }
    // The movement inputs the detached views move by.
    void SetInput(std::int32_t input, bool held) {
        if (input >= 0 && input < 6) mInput[input] = held;
    }
    bool GetInput(std::int32_t input) const { return input >= 0 && input < 6 && mInput[input]; }
    void SetExtraViews(bool on) { mExtraViews = on; }
    bool HasExtraViews() const { return mExtraViews; }

    // Views: 0 first person, 1 over the shoulder, 2 chase, 3 free, 5 cinema.
    void SetView(std::int32_t view);
    // The toggle's step through the views (0, 1; with the extra views 0 to 3).
    void ToggleView();
    bool IsDetached() const { return mRequestedView > 1; }

    // Zoom of the camera itself (observer and detached views).
    float GetZoom() const { return mZoom; }
    void SetZoom(float zoom);
    void AnalogZoom(bool in);
    void ObserverWeaponZoom(bool in);

    // The free camera's turn about the world's up and its pitch, by an analog input; in the
    // chase view they turn the chase orientation instead (without the pitch stop).
    void Turn(float input);
    void Look(float input);
    const KQQuat& GetOrientation() const { return mOrientation; }
    void SetOrientation(const KQQuat& q) { mOrientation = q; }
    // The chase camera's place and turn in the leader's frame.
    const KQVector3& GetChaseOffset() const { return mChaseOffset; }
    const KQQuat& GetChaseOrientation() const { return mChaseOrientation; }

    // The scripted camera: to a place looking at a target over the duration (whom: a
    // player byte, kEveryCamera for all), and back to the player's view, at once when the
    // duration is 0 or less, else flown back to the leader's eye.
    void CinemaSwitch(std::uint8_t whom, const KQVector3& location, const KQVector3& target, float duration, float now);
    void CinemaReturn(std::uint8_t whom, float duration, float now);
    bool IsCinemaReturnTimed() const { return mCinemaTimedReturn; }

    // Shake: a timed one of random components, with the gamepad's rumble when the player
    // has vibration on. An explosion at that distance shakes with this amplitude (0 beyond).
    void StartShake(float amplitude, float duration, float period, bool vibration);
    static float GetExplosionShakeAmplitude(float distance);
    // The rumble motors' strength of an amplitude, clamped to the 16-bit range.
    static std::uint16_t GetRumbleStrength(float amplitude);
    bool IsShaking() const { return mShake.mActive; }
    // A shake that lasts until StopRumble; its id.
    std::int32_t StartContinuousShake(float amplitude);
    bool IsContinuouslyShaking() const { return mContinuousShake.mActive; }
    std::uint32_t GetRumbleCount() const { return mRumbles; }

    // The over-the-shoulder camera: the screen fraction of aim assistance at a distance
    // (0 beyond 40 and on the hard difficulty), and its placement behind the leader.
    static float GetAimAssistAngle(float distance, bool hardDifficulty);
    bool PlaceBehind(const KQVector3& origin, const KQVector3& direction, float wanted, const KQVector3& side,
                     float dt);
    float GetCurrentDistance() const { return mCurrentDistance; }

    // The aim target: the nearest seen enemy within the assistance cone, at its head when
    // the reticule is steady and the head is clear, else at its chest; none when neither is
    // clear. Without assistance the aim point is 10 m along the look.
    void SetAimWorld(const ISimCameraAimWorld* world, const AwarenessMgr* awareness) {
        mAimWorld = world;
        mAwareness = awareness;
    }
    void FindAimTarget();
    bool HasAimTarget() const { return mAimFlag; }
    bool IsAimPointValid() const { return mAimPointValid; }
    const KQVector3& GetAimPoint() const { return mAimPoint; }
    void SetAimPoint(const KQVector3& point) { mAimPoint = point; }
    // A reset asks the followed soldier to take his look from the camera and to restart his
    // camera filters; it stands until the camera's next update, after the soldiers' frame.
    void RequestReset() { mResetPending = true; }
    bool IsResetPending() const { return mResetPending; }
    std::int32_t GetAimTargetID() const { return mAimTargetID; }
    // The simulation's camera override (a script's): the camera holds where it is instead of
    // following its leader or its view, until the override ends; the scripted view still runs.
    void SetOverride(bool on) { mOverride = on; }
    bool IsOverridden() const { return mOverride; }

    // The live cameras, for the console commands (null past the last).
    static constexpr std::uint32_t kMaxCameras = 8;
    static SimCamera* GetLiveCamera(std::uint32_t i) { return i < kMaxCameras ? sLive[i] : nullptr; }

private:
    struct ShakeComponent {
        float mSideAmplitude = 0.0f;
        float mSidePeriod = 0.0f;
        float mUpAmplitude = 0.0f;
        float mUpPeriod = 0.0f;
    };
    struct Shake {
        bool mActive = false;
        ShakeComponent mComponents[3];
        float mRemaining = 0.0f;
        float mDuration = 0.0f;
    };

    void HandleToggleCameraView(KQGameMessage* msg);
    void HandleToggleFreeCamera(KQGameMessage* msg);
    void HandleSetCameraShake(KQGameMessage* msg);
    void HandleSetCameraView(KQGameMessage* msg);
    void HandleAboutToPauseAction(KQGameMessage* msg);
    void HandleAnalogZoom(KQGameMessage* msg);
    void HandleObserverZoom(KQGameMessage* msg);
    void HandleMovementInput(KQGameMessage* msg);
    void HandleAnalogTurn(KQGameMessage* msg);
    void HandleAnalogLook(KQGameMessage* msg);
    void HandleFollowHuman(KQGameMessage* msg);
    void HandleToggleNightVision(KQGameMessage* msg);
    void HandleExplosionEffect(KQGameMessage* msg);
    void HandleGameStateChanged(KQGameMessage* msg);
    void HandleCinemaSwitch(KQGameMessage* msg);
    void HandleCinemaReturn(KQGameMessage* msg);
    // The message's soldier (payload 0) is the leader.
    bool IsForMyLeader(const KQGameMessage* msg) const;
    // A cinema command's whom names this camera.
    bool IsCinemaForMe(std::uint8_t whom) const;
    // The input is this camera's player's.
    bool IsForMyPlayer(const KQGameMessage* msg) const;

    void UpdateMode(float dt, float now);
    // The leader's places that the debug toggles ask for, kept until the view is drawn.
    void MarkLeaderSpheres();
    void DrawMarkedSpheres();
    struct SphereMark {
        KQVector3 centre;
        float radius;
        std::uint32_t color;
    };
    void UpdateFirstPerson(float now);
    void UpdateOverTheShoulder(float dt);
    void UpdateFree(float dt);
    void UpdateChase(float dt);
    void UpdateCinema(float now);
    void ApplyShake(float dt);
    void ApplyContinuousShake(float now);
    void ApplyRideVibration(float now);
    // Adds the side and vertical swing to the position and the view.
    void AddSwing(float side, float up);
    void MoveFieldOfView(float dt);
    float GetLeaderZoom(float fov) const;

    std::uint32_t mControllerIndex;
    std::uint32_t mViewNumber;
    bool mEnabled = false;
    bool mUpdatedThisFrame = false;
    std::uint32_t mUpdates = 0;
    std::uint32_t mDraws = 0;
    std::uint32_t mRumbles = 0;
    IVokSimController* mTarget = nullptr;
    const SimScene* mScene = nullptr;
    const KQSimRoom* mCameraRoom = nullptr;
    plat::phys::Phantom* mPhantom = nullptr;
    ISimCameraLeader* mLeader = nullptr;
    const ISimCameraReticule* mMannedGun = nullptr;
    const ISimCameraRays* mRays = nullptr;
    bool mObserver = false;
    bool mExtraViews = false;

    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQQuat mOrientation;
    KQVector3 mTargetPoint{1.0f, 0.0f, 0.0f};
    KQVector3 mUp{0.0f, 0.0f, 1.0f};
    KQVector3 mFacing{1.0f, 0.0f, 0.0f};
    float mFieldOfView = kDefaultFieldOfView;
    float mTargetFieldOfView = kDefaultFieldOfView;
    float mZoom = 1.0f;
    float mSettledZoom = 1.0f;
    std::int32_t mRequestedView = kCameraMode_OverTheShoulder;
    std::int32_t mMode = kCameraMode_OverTheShoulder;
    std::int32_t mPreviousMode = kCameraMode_OverTheShoulder;
    bool mInput[6] = {};
    Shake mShake;
    // The continuous shake, and the ride vibration's components (drawn once).
    struct ContinuousShake {
        bool mActive = false;
        std::int32_t mID = -1;
        float mAmplitude = 0.0f;
        std::int32_t mNextID = 0;
    };
    ContinuousShake mContinuousShake;
    ShakeComponent mRideVibration[3];
    // A vector moved from a start to an end over a duration, by main-clock time.
    struct Interpolator {
        KQVector3 mFrom{0.0f, 0.0f, 0.0f};
        KQVector3 mTo{0.0f, 0.0f, 0.0f};
        float mStart = 0.0f;
        float mDuration = 0.0f;
        void Start(const KQVector3& from, const KQVector3& to, float now, float duration) {
            mFrom = from;
            mTo = to;
            mStart = now;
            mDuration = duration;
        }
        KQVector3 Value(float now) const {
            if (!(mDuration > 0.0f) || now >= mStart + mDuration) return mTo;
            const float t = now <= mStart ? 0.0f : (now - mStart) / mDuration;
            return mFrom + (mTo - mFrom) * t;
        }
    };
    Interpolator mCinemaPosition;
    Interpolator mCinemaDirection;
    float mCinemaEnd = 0.0f;
    bool mCinemaTimedReturn = false;
    KQVector3 mChaseOffset{0.0f, 0.0f, 0.0f};
    KQQuat mChaseOrientation;
    KQVector3 mLookAt{0.0f, 0.0f, 0.0f};
    bool mLookAtValid = false;
    bool mNightVision = false;
    bool mRestoreLeader = false;
    SphereMark mSphereMarks[3] = {};
    std::uint32_t mNumSphereMarks = 0;
    ISimCameraLeaderSource* mLeaderSource = nullptr;
    SimCameraHUD mHUD;
    KQVector3 mShoulderOffset{1.25f, 0.12f, 0.36f};
    // The over-the-shoulder place's smoothing, one filter an axis.
    TimeFilter mPositionFilter[3];
    bool mPositionFilterPrimed = false;
    float mCurrentDistance;
    bool mHandlersRegistered = false;
    bool mViewToggleLocked = false;
    bool mVibration = true;
    const ISimCameraAimWorld* mAimWorld = nullptr;
    const AwarenessMgr* mAwareness = nullptr;
    bool mAimFlag = false;
    bool mAimPointValid = false;
    KQVector3 mAimPoint{0.0f, 0.0f, 0.0f};
    bool mResetPending = false;
    std::int32_t mAimTargetID = -1;
    bool mOverride = false;

    static SimCamera* sLive[kMaxCameras];
};
