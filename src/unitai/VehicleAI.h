// VehicleAI: the AI of one computer-driven vehicle: the route it drives (move target, the
// target after it, the point it came from), the steering point it looks ahead to, arrival,
// routing over the mission's vehicle path networks, what it hunts and fires at, and the
// command state it copies into its vehicle each frame. The ground vehicle, helicopter and
// jet AIs turn the steering point into their vehicles' controls.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ai/VehicleAIBase.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "objects/vehicles/SimVehicleState.h"
#include "unitai/VehicleAIParts.h"

class SimVehicle;
class VehiclePath;
class VehiclePathNode;
class VokSimController;

class VehicleAI : public VehicleAIBase {
public:
    // Turret request groups of the command state: fire, aim, and the AI's own flags.
    static constexpr std::uint32_t kNumTurrets = 4;

    explicit VehicleAI(std::uint32_t gameObjectID);

    // The vehicle AI of an AI the manager holds; null for another kind.
    static VehicleAI* Of(AI* ai) { return dynamic_cast<VehicleAI*>(ai); }

    // ---- the frame
    // With the AI on and the vehicle found, active and in action: the motion cache and the
    // vehicle's state read, the behaviour script run (unless halted; an empty one repeats the
    // recorded route or stops a ground vehicle), the command state written back.
    void Update() override;
    virtual float GetSpeed() const;
    virtual void UpdateMotionCache();
    virtual void OnEvent(std::int32_t a, std::int32_t b) { (void)a, (void)b; }
    // The steering leg and point of this frame, and arrival.
    virtual void UpdateSteering();
    virtual void DrawDebugDisplay();
    virtual void FollowTarget() {}
    // The leg over the path network mNavigationSet; false (nothing changed) without one.
    virtual bool FollowPath();

    // ---- targets and speeds
    // True when the target changed (the old one becomes the point moved from).
    bool SetMoveTarget(const KQVector3& target);
    bool SetNextTarget(const KQVector3& target);
    void SetMoveSpeed(float speed) { mMoveSpeed = speed; }
    void SetDesiredSpeed(float speed) { mDesiredSpeed = speed; }
    float GetMoveSpeed() const { return mMoveSpeed; }
    float GetDesiredSpeed() const { return mDesiredSpeed; }
    float GetAdjustedSpeed() const { return mAdjustedSpeed; }
    bool HasArrived() const { return mArrived; }
    bool HasMoveTarget() const { return mHasMoveTarget; }
    bool HasNextTarget() const { return mHasNextTarget; }
    const KQVector3& GetMoveTarget() const { return mMoveTarget; }
    const KQVector3& GetNextTarget() const { return mNextTarget; }
    const KQVector3& GetMoveFrom() const { return mMoveFrom; }
    const KQVector3& GetSteerPoint() const { return mSteerPoint; }
    const KQVector3& GetLocation() const { return mLocation; }
    const KQVector3& GetDirection() const { return mDirection; }
    float GetDistanceToTarget() const { return mDistanceToTarget; }
    float GetFlatDistanceToTarget() const { return mFlatDistanceToTarget; }
    // Where the vehicle should face at the current point: the named object, or 10 ahead
    // along the leg turned by the face angle; false when neither gives a point.
    bool GetFacePosition(KQVector3& out) const;
    // The hunted object, else the nearest member of the hunted unit, else the first threat
    // (whose id the hunted object becomes).
    VokSimController* GetHuntTarget();
    // Whether the vehicle's guns take on a soldier that far away; none by default.
    virtual bool CanEngageHumanAt(float distance) const {
        (void)distance;
        return false;
    }

    // ---- the parts: what the vehicle carries, knows and fires at
    VehicleAIInventory& GetInventory() { return mInventory; }
    const VehicleAIInventory& GetInventory() const { return mInventory; }
    VehicleAIAwareness& GetAwareness() { return mAwareness; }
    const VehicleAIAwareness& GetAwareness() const { return mAwareness; }
    VehicleAICombat& GetCombat() { return mCombat; }

    // ---- halting
    // The script stops running (unless the halt is locked); a ground vehicle lays out its
    // cover points.
    void Halt();
    virtual void DeployCoverPoints() {}
    void Resume() { mHalted = false; }
    bool IsHalted() const { return mHalted; }
    void SetHaltLocked(bool locked) { mHaltLocked = locked; }
    bool IsHaltLocked() const { return mHaltLocked; }

    // ---- the command state's turret requests (turrets 0-3; any other changes nothing)
    SimVehicleState& GetCommandState() { return mCommandState; }
    float GetCommandMotionValue() const { return mCommandState.mAIValue; }
    std::uint8_t GetCommandMode() const { return mCommandState.mSelectedItem; }
    void SetTurretFiring(std::uint32_t turret, bool on);
    void SetTurretAimTarget(const KQVector3& aim, std::uint32_t turret);
    void SetTurretFlag(std::uint32_t turret);
    void ClearTurretFlag(std::uint32_t turret);
    SimVehicle* GetSimVehicle() const { return mSimVehicle; }
    void SetAlertLevel(std::int32_t level);

    // ---- what the mission scripts set
    void SetTargetObject(std::int32_t gameObjectID) { mTargetID = gameObjectID; }
    std::int32_t GetTargetObject() const { return mTargetID; }
    void SetTargetUnit(std::int32_t unitID) { mHuntUnitID = unitID; }
    std::int32_t GetTargetUnit() const { return mHuntUnitID; }
    // Also sets the has-target-location flag; clearing it keeps the point.
    void SetTargetLocation(const KQVector3& point) {
        mFireLocation = point;
        mFireLocationSet = true;
    }
    void ClearTargetLocation() { mFireLocationSet = false; }
    const KQVector3& GetTargetLocation() const { return mFireLocation; }
    bool HasTargetLocation() const { return mFireLocationSet; }
    void SetAllowFreeEngagement(bool allow) { mWeaponsFree = allow; }
    bool GetAllowFreeEngagement() const { return mWeaponsFree; }
    void SetFreeEngagementRange(float range) { mEngageRadius = range; }
    float GetFreeEngagementRange() const { return mEngageRadius; }
    void SetHuntMode(bool on) { mHuntPlayer = on; }
    bool GetHuntMode() const { return mHuntPlayer; }
    bool IsHuntingPlayer() const { return mHuntPlayer; }
    void SetTargetAimingOffset(const KQVector3& offset) { mAimOffset = offset; }
    const KQVector3& GetTargetAimingOffset() const { return mAimOffset; }
    // An index into the AI manager's vehicle path networks.
    void SetNavigationSet(std::int32_t index) { mNavigationSet = index; }
    std::int32_t GetNavigationSet() const { return mNavigationSet; }
    void SetDefaultAutoNavSpeed(float speed) { mDefaultAutoNavSpeed = speed; }
    float GetDefaultAutoNavSpeed() const { return mDefaultAutoNavSpeed; }
    // Seconds of look-ahead per unit of speed.
    void SetTurnAnticipationTime(float seconds) { mPreTurnTime = seconds; }
    float GetTurnAnticipationTime() const { return mPreTurnTime; }
    void SetReverseMovementAngle(float angle) { mReverseMovementAngle = angle; }
    float GetReverseMovementAngle() const { return mReverseMovementAngle; }
    void SetForwardMovementAngle(float angle) { mForwardMovementAngle = angle; }
    float GetForwardMovementAngle() const { return mForwardMovementAngle; }
    void SetAllowAutoNavReverse(bool allow) { mAllowAutoNavReverse = allow; }
    bool GetAllowAutoNavReverse() const { return mAllowAutoNavReverse; }
    void SetPathMode(std::int32_t mode) { mPathMode = mode; }
    std::int32_t GetPathMode() const { return mPathMode; }
    void SetFaceAngle(float degrees) { mFaceAngle = degrees; }
    float GetFaceAngle() const { return mFaceAngle; }
    void SetFaceObjectName(const KQString& name) { mFaceObjectName = name; }
    void SetUseFaceAngle(bool on) { mUseFaceAngle = on; }
    bool UsesFaceAngle() const { return mUseFaceAngle; }
    void SetArrivalRadius(float radius) { mArrivalRadius = radius; }
    void SetUseLookAhead(bool on) { mUseLookAhead = on; }

    // Empty for a ground vehicle.
    virtual void UpdateAltitudeEffects() {}

    // After the vehicle AI base: the game constants' value, the parts (awareness, combat,
    // inventory), the route, the cached location and direction, the desired speed, the halt
    // lock and the reserved vector.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;

protected:
    // What the stream's reserved vector is written as: the vector read, unless a kind of
    // vehicle AI keeps something of its own there.
    virtual KQVector3 ReservedVectorToWrite() const { return mReservedVector; }
    // The command state reset, then the vehicle's replicated facing, turret, mode, aim,
    // motion value and speed copied in; WriteVehicleState copies the requests, facing,
    // turret, aim and motion value back.
    void ReadVehicleState();
    void WriteVehicleState();
    // The leg to steer this frame.
    void SetSteeringLeg(const KQVector3& to, const KQVector3& next, const KQVector3& from);
    // One line of the debug display (printf form) at the display's next line.
    template <typename... Values>
    void DebugLine(const char* format, Values... values) {
        char text[96];
        std::snprintf(text, sizeof text, format, values...);
        DebugText(text);
    }
    void DebugText(const char* text);
    // The network of mNavigationSet; null without one.
    const VehiclePath* GetNavigationPath() const;
    // The script's owner set to the vehicle, and the debug link's status record of the
    // vehicle: kind 3, the AI's name, the script's serial number, where it stands, category.
    static constexpr std::uint8_t kStatusCategoryGround = 1;
    static constexpr std::uint8_t kStatusCategoryAir = 2;
    void SendStatusRecord(std::uint8_t category);

    std::uint32_t mConstantsValue = 0;
    SimVehicle* mSimVehicle = nullptr;
    SimVehicleState mCommandState;
    VehicleAICombat mCombat{*this};
    VehicleAIAwareness mAwareness{*this};
    VehicleAIInventory mInventory{*this};
    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
    KQVector3 mDirection{1.0f, 0.0f, 0.0f};
    KQVector3 mReservedVector{0.0f, 0.0f, 0.0f};
    bool mHalted = false;
    bool mHaltLocked = false;
    bool mHasMoveTarget = false;
    KQVector3 mMoveTarget{0.0f, 0.0f, 0.0f};
    KQVector3 mNextTarget{0.0f, 0.0f, 0.0f};
    KQVector3 mMoveFrom{0.0f, 0.0f, 0.0f};
    float mMoveSpeed = 0.0f;
    bool mArrived = false;
    bool mHasNextTarget = false;
    float mDistanceToTarget = 0.0f;
    float mFlatDistanceToTarget = 0.0f;
    float mArrivalRadius = 6.0f;
    bool mFlatArrival = false;
    bool mUseLookAhead = true;
    float mDesiredSpeed = 0.0f;
    float mAdjustedSpeed = 0.0f;
    std::int32_t mDebugLine = 35;
    std::int32_t mTargetID = -1;
    std::int32_t mHuntUnitID = -1;
    KQVector3 mFireLocation{0.0f, 0.0f, 0.0f};
    bool mFireLocationSet = false;
    bool mWeaponsFree = true;
    float mEngageRadius = 1000.0f;
    float mFaceAngle = 0.0f;
    KQString mFaceObjectName;
    bool mUseFaceAngle = true;
    bool mHuntPlayer = false;
    KQVector3 mAimOffset{0.0f, 0.0f, 0.0f};
    std::int32_t mNavigationSet = 0;
    VehiclePathNode* mNearNodeA = nullptr;
    VehiclePathNode* mNearNodeB = nullptr;
    VehiclePathNode* mNextNode = nullptr;
    VehiclePathNode* mTargetNode = nullptr;
    KQVector3 mNearPoint{0.0f, 0.0f, 0.0f};
    bool mSameEdge = false;
    VehiclePathNode* mTargetNodeA = nullptr;
    VehiclePathNode* mTargetNodeB = nullptr;
    KQVector3 mTargetPoint{0.0f, 0.0f, 0.0f};
    KQVector3 mSteerTo{0.0f, 0.0f, 0.0f};
    KQVector3 mSteerNext{0.0f, 0.0f, 0.0f};
    KQVector3 mSteerFrom{0.0f, 0.0f, 0.0f};
    KQVector3 mSteerPoint{0.0f, 0.0f, 0.0f};
    bool mHasSteeringLeg = false;
    float mNodeRadius = 6.0f;
    VehiclePathNode* mReachedNode = nullptr;
    std::int32_t mPathMode = 0;
    float mDefaultAutoNavSpeed = 5.0f;
    float mPreTurnTime = 1.0f;
    float mReverseMovementAngle = 120.0f;
    float mForwardMovementAngle = 120.0f;
    bool mAllowAutoNavReverse = true;
};
