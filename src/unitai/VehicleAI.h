// VehicleAI: the AI of one computer-driven vehicle: what it targets (an object, a unit, a
// location), whether and how far it picks targets itself, its hunt mode, the vehicle path it
// follows and how it drives; the mission scripts set them.
#pragma once

#include <cstdint>

#include "ai/VehicleAIBase.h"
#include "core/math/KQVector.h"

class VehicleAI : public VehicleAIBase {
public:
    explicit VehicleAI(std::uint32_t gameObjectID) {
        SetControllerID(gameObjectID);
        SetOwnerID(static_cast<std::int32_t>(gameObjectID));
    }

    // The vehicle's decisions come with the vehicle AI itself; nothing yet.
    void Update() override {}
    // The vehicle AI of an AI the manager holds; null for another kind.
    static VehicleAI* Of(AI* ai) { return dynamic_cast<VehicleAI*>(ai); }

    void SetTargetObject(std::int32_t gameObjectID) { mTargetObject = gameObjectID; }
    std::int32_t GetTargetObject() const { return mTargetObject; }
    void SetTargetUnit(std::int32_t unitID) { mTargetUnit = unitID; }
    std::int32_t GetTargetUnit() const { return mTargetUnit; }
    // Also sets the has-target-location flag; clearing it keeps the point.
    void SetTargetLocation(const KQVector3& point) {
        mTargetLocation = point;
        mHasTargetLocation = true;
    }
    void ClearTargetLocation() { mHasTargetLocation = false; }
    const KQVector3& GetTargetLocation() const { return mTargetLocation; }
    bool HasTargetLocation() const { return mHasTargetLocation; }
    void SetAllowFreeEngagement(bool allow) { mAllowFreeEngagement = allow; }
    bool GetAllowFreeEngagement() const { return mAllowFreeEngagement; }
    void SetFreeEngagementRange(float range) { mFreeEngagementRange = range; }
    float GetFreeEngagementRange() const { return mFreeEngagementRange; }
    void SetHuntMode(bool on) { mHuntMode = on; }
    bool GetHuntMode() const { return mHuntMode; }
    void SetTargetAimingOffset(const KQVector3& offset) { mTargetAimingOffset = offset; }
    const KQVector3& GetTargetAimingOffset() const { return mTargetAimingOffset; }
    // An index into the AI manager's vehicle path list.
    void SetNavigationSet(std::int32_t index) { mNavigationSet = index; }
    std::int32_t GetNavigationSet() const { return mNavigationSet; }
    void SetDefaultAutoNavSpeed(float speed) { mDefaultAutoNavSpeed = speed; }
    float GetDefaultAutoNavSpeed() const { return mDefaultAutoNavSpeed; }
    void SetTurnAnticipationTime(float seconds) { mTurnAnticipationTime = seconds; }
    float GetTurnAnticipationTime() const { return mTurnAnticipationTime; }
    void SetReverseMovementAngle(float angle) { mReverseMovementAngle = angle; }
    float GetReverseMovementAngle() const { return mReverseMovementAngle; }
    void SetForwardMovementAngle(float angle) { mForwardMovementAngle = angle; }
    float GetForwardMovementAngle() const { return mForwardMovementAngle; }
    void SetAllowAutoNavReverse(bool allow) { mAllowAutoNavReverse = allow; }
    bool GetAllowAutoNavReverse() const { return mAllowAutoNavReverse; }

    // Empty for a ground vehicle.
    virtual void UpdateAltitudeEffects() {}

private:
    std::int32_t mTargetObject = -1;
    std::int32_t mTargetUnit = -1;
    KQVector3 mTargetLocation{0.0f, 0.0f, 0.0f};
    bool mHasTargetLocation = false;
    bool mAllowFreeEngagement = true;
    float mFreeEngagementRange = 1000.0f;
    bool mHuntMode = false;
    KQVector3 mTargetAimingOffset{0.0f, 0.0f, 0.0f};
    std::int32_t mNavigationSet = 0;
    float mDefaultAutoNavSpeed = 5.0f;
    float mTurnAnticipationTime = 1.0f;
    float mReverseMovementAngle = 120.0f;
    float mForwardMovementAngle = 120.0f;
    bool mAllowAutoNavReverse = true;
};

// The three kinds of vehicle AI, as the company makes them and its stream form names them.
class GroundVehicleAI final : public VehicleAI {
public:
    using VehicleAI::VehicleAI;
    Kind GetKind() const override { return kGround; }
};

class HelicopterAI final : public VehicleAI {
public:
    using VehicleAI::VehicleAI;
    Kind GetKind() const override { return kHelicopter; }
};

class JetAI final : public VehicleAI {
public:
    using VehicleAI::VehicleAI;
    Kind GetKind() const override { return kJet; }
};
