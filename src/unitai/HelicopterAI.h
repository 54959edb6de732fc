// HelicopterAI: flies a helicopter with a small flight model of its own (velocity, angular
// velocity, throttle, gravity, drag) toward the vehicle AI's steering point, nose on a face
// position, holding the route's height or one above the terrain, chasing targets with three
// tactics; each frame the result goes to the helicopter as velocity settings. The "heli"
// console variables tune it; the "heli" commands act on the last helicopter AI updated.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "unitai/VehicleAI.h"

class SimHelicopter;

// The developer settings of the helicopters' flight (console variables "heli…").
struct HelicopterSettings {
    float mYawRate = 80.0f;               // "heliYawRate": largest yaw command (deg/s²)
    float mPitchRate = 360.0f;            // "heliPitchRate"
    float mRollRate = 360.0f;             // "heliRollRate"
    float mLinearDrag = 0.1f;             // "heliLinearDrag": velocity lost a second (fraction)
    float mAngularDrag = 0.7f;            // "heliAngularDrag"
    std::int32_t mDisplay = 0;            // "heliDisplay": above 0, the debug display
    float mTurretPitch = 0.35f;           // "heliTurretPitch": turret pitch limit (radians, ±)
    float mTurretYaw = 0.25f;             // "heliTurretYaw"
    bool mPuppy = false;                  // "heliPuppy": follow the first local player
    bool mPause = false;                  // "heliPause": every velocity setting 0
    std::int32_t mTactic = 0;             // "heliTactic": chase tactic 0, 1 or 2
    float mSafeAlt = 38.0f;               // "heliSafeAlt": height of the chase points
    float mSkyStalkDist = 50.0f;          // "heliSkyStalkDist": tactic 1, behind the target
    float mCircleBackTime = 5.0f;         // "heliCircleBackTime": tactic 2
    float mCircleBackX = 10.0f;           // "heliCircleBackX"
    float mCircleBackY = 6.0f;            // "heliCircleBackY"
    float mAttackDecel = 10.0f;           // "heliAttackDecel"
    float mAttackAccel = 4.0f;            // "heliAttackAccel"
    float mAttackRange = 70.0f;           // "heliAttackRange"
    float mAttackSpeed = 35.0f;           // "heliAttackSpeed"
    float mCircleSpeed = 18.0f;           // "heliCircleSpeed"
    float mAttackPauseTime = 3.0f;        // "heliAttackPauseTime"
    float mGravity = 10.0f;               // "heliGravity"
    float mMaxRoll = 80.0f;               // "heliMaxRoll" (degrees)
    float mMaxPitch = 35.0f;              // "heliMaxPitch" (degrees)
    float mMaxVertSpeed = 15.0f;          // "heliMaxVertSpeed"
    float mTurnTime = 1.0f;               // "heliTurnTime": a turn is braked within this
    float mYawRateCutoffAngle = 30.0f;    // "heliYawRateCutoffAngle"
    float mMaxAccel = 20.0f;              // "heliMaxAccel": horizontal acceleration limit
    float mThrustBonusX = 3.5f;           // "heliThrustBonusX": horizontal share of the lift
    float mStopTime = 3.0f;               // "heliStopTime": slowing before a stop
};
extern HelicopterSettings gHelicopter;

class HelicopterAI : public VehicleAI {
public:
    // The lift at full throttle and the velocity range the helicopter is given.
    static constexpr float kLift = 50.0f;
    static constexpr float kTurretRate = 1.0471976f;
    static constexpr float kHumanEngageRange = 50.0f;
    static constexpr float kTargetEngageRange = 100.0f;
    // A hit this far above the ground makes the soldiers near it run.
    static constexpr float kScatterHeight = 1.0f;
    static constexpr float kScatterRadius = 5.0f;
    static constexpr float kScatterMinCover = 3.0f;

    explicit HelicopterAI(std::uint32_t gameObjectID);
    ~HelicopterAI() override;

    Kind GetKind() const override { return kHelicopter; }
    // Nothing once the helicopter is out of action; otherwise the flight, the turrets, the
    // debug display under "heliDisplay", then the vehicle AI's frame.
    void Update() override;
    // The script's owner and the debug link's status record (kind 3, category 2).
    void Reset() override;
    void ReactToHit() override;
    void DrawDebugDisplay() override;
    void FollowTarget() override;
    // Turrets 0 and 1 within "heliTurretYaw" and "heliTurretPitch" at 60° a second.
    virtual bool ConfigureTurrets();

    float GetHumanEngageRange() const { return kHumanEngageRange; }
    float GetTargetEngageRange() const { return kTargetEngageRange; }
    bool CanEngageHumanAt(float) const override { return true; }
    bool CanEngageTargetAt(const VokSimController*, float) const { return true; }

    // The AI part, then the whole vehicle AI record (which holds the AI part again: the
    // second read replaces the first). The flight state is not streamed, but the move target
    // is, in the record's reserved vector (zero without one): a helicopter read back flies on
    // to where it was flying (its last route point is often passed before it gets there, as
    // the landing point of a route that ends in a wait) instead of hanging where it was read.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;

    // ---- the flight (public for the tests and the console)
    // The pose, the targets, the angles, then with a move target the attitude, the
    // controls and the plan of the next frame.
    void UpdateFlight();
    void UpdateAttitude();
    void ApplyControls();
    void PlanFlight();
    void PlanHorizontal();
    void PlanVertical();
    // The rate command of one axis: error and limit in degrees, rate in degrees a second.
    static float AxisCommand(float error, float rate, float limit);

    const KQVector3& GetVelocity() const { return mVelocity; }
    const KQVector3& GetAngularVelocity() const { return mAngularVelocity; }
    float GetThrottle() const { return mThrottle; }
    float GetDesiredHeight() const { return mDesiredHeight; }
    float GetDesiredPitch() const { return mDesiredPitch; }
    float GetDesiredRoll() const { return mDesiredRoll; }
    const KQVector3& GetFacePoint() const { return mFacePosition; }
    float GetFaceYaw() const { return mFaceYaw; }
    std::int32_t GetAttackState() const { return mAttackState; }
    bool IsOnAttackRun() const { return mAttackRun; }
    // The console's settings.
    void AddVelocity(const KQVector3& impulse) { mVelocity += impulse; }
    void AddAngularVelocity(const KQVector3& impulse) { mAngularVelocity += impulse; }
    void SetFacePosition(const KQVector3& at) {
        mFacePosition = at;
        mAutoFace = false;
    }
    void SetAutoFace(bool on) { mAutoFace = on; }
    void ToggleFollowTerrain() { mFollowTerrain = !mFollowTerrain; }
    bool IsFollowingTerrain() const { return mFollowTerrain; }
    void SetTerrainAltitude(float height) { mTerrainAltitude = height; }
    const KQVector3& GetPosition() const { return mPosition; }
    const KQVector3& GetDir() const { return mDir; }
    const KQVector3& GetLeft() const { return mLeft; }
    const KQVector3& GetUp() const { return mUp; }

    // The AI the "heli" commands act on: the last one updated.
    static HelicopterAI* GetLastUpdated() { return sLastUpdated; }

protected:
    KQVector3 ReservedVectorToWrite() const override;
    // The helicopter driven this frame (null without one).
    SimHelicopter* Helicopter() const;
    // This frame's pose from the helicopter's node (tests place it themselves).
    virtual void ReadPose();
    virtual float FrameTime() const;
    // The ground below a point; false where there is none.
    virtual bool FindGround(const KQVector3& point, float& height) const;

    KQVector3 mFacePosition{0.0f, 0.0f, 0.0f};
    float mFaceYaw = 0.0f;
    float mSteerPitch = 0.0f;
    float mRollAngle = 0.0f;
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    KQVector3 mAngularVelocity{0.0f, 0.0f, 0.0f};
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mDir{1.0f, 0.0f, 0.0f};
    KQVector3 mLeft{0.0f, 1.0f, 0.0f};
    KQVector3 mUp{0.0f, 0.0f, 1.0f};
    float mThrottle = 0.0f;
    float mDesiredHeight = 0.0f;
    float mDesiredPitch = 0.0f;
    float mDesiredRoll = 0.0f;
    float mCurrentRoll = 0.0f;
    float mCurrentPitch = 0.0f;
    float mSteerDistance = 0.0f;
    float mPlanDistance = 0.0f;
    float mHorizontalSpeed = 0.0f;
    bool mAutoFace = true;
    bool mFollowTerrain = false;
    float mTerrainAltitude = 3.0f;
    std::int32_t mAttackState = 0;
    float mAttackTimer = 0.0f;
    float mCircleSide = 1.0f;
    bool mAttackRun = true;

private:
    // Yaw, pitch and roll (degrees) from the nose to a point.
    void FaceAngles(const KQVector3& point, float& yaw, float& pitch, float& roll) const;
    void SetTargets(const KQVector3& point) {
        SetMoveTarget(point);
        SetNextTarget(point);
    }

    static inline HelicopterAI* sLastUpdated = nullptr;
};
