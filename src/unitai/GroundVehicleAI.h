// GroundVehicleAI: drives a wheeled or tracked vehicle from the vehicle AI's steering point
// and speeds: gas, reverse, steering and hand brake each frame, reversing when the target
// lies far behind, slowing before targets and in turns; it warns the soldiers in its path,
// keeps a trail of its last positions for followers and lays out eight cover points round
// the vehicle while halted. The "gv" console variables override or show its controls.
#pragma once

#include <cstdint>

#include "unitai/VehicleAI.h"
#include "world/cover/CoverPoint.h"

class SimGroundVehicle;

// The developer settings of the ground vehicles' drivers (console variables "gv…").
struct GroundVehicleSettings {
    std::int32_t mDisplay = 0;       // "gvDisplay": each AI draws its debug display
    float mSpeed = -1.0f;            // "gvSpeed": at 0 or more, the desired speed
    bool mManual = false;            // "gvManual": controls from the four below
    float mGas = 0.0f;               // "gvGas"
    float mReverse = 0.0f;           // "gvReverse"
    bool mBrake = false;             // "gvBrake"
    float mSteering = 0.0f;          // "gvSteering" (degrees)
    float mSteerRate = 160.0f;       // "gvSteerRate" (degrees a second)
    float mMaxSpeedDiff = 7.0f;      // "gvMaxSpeedDiff": the speed error of a full throttle change
    float mStopTime = 1.5f;          // "gvStopTime": seconds before a target of the slow-down
    bool mTrackPlayer = false;       // "gvTrackPlayer": drive at the first local player
    float mAccelUp = 1.0f;           // "gvAccelUp"
    float mAccelDown = 1.0f;         // "gvAccelDown"
    float mSmartTurn = 0.2f;         // "gvSmartTurn": slow-down in turns (0 off)
};
extern GroundVehicleSettings gGroundVehicle;

class GroundVehicleAI final : public VehicleAI {
public:
    static constexpr std::uint32_t kTrailLength = 7;
    static constexpr float kMaxSteering = 45.0f;
    // The debug link's record of a change of controls.
    static constexpr std::uint32_t kControlsRecordType = 11;

    explicit GroundVehicleAI(std::uint32_t gameObjectID);
    ~GroundVehicleAI() override;

    Kind GetKind() const override { return kGround; }
    // Controls reset (hand brake on) and driven, the vehicle AI's frame, the trail, the
    // controls record when they changed, the debug display under "gvDisplay".
    void Update() override;
    void Reset() override;
    float GetSpeed() const override;
    // The trail, newest first.
    std::uint32_t GetNumRoutePoints() const override { return mTrailCount; }
    const KQVector3& GetRoutePoint(std::uint32_t index) const override;
    void WarnHumansInPath() override;
    void DrawDebugDisplay() override;
    void FollowTarget() override;

    float GetHumanEngageRange() const;
    float GetTargetEngageRange() const;
    bool CanEngageHumanAt(float distance) const override { return GetHumanEngageRange() >= distance; }
    bool CanEngageTargetAt(const VokSimController* target, float distance) const;

    bool AreCoverPointsCurrent() const override { return mCoverPoints[0] != nullptr && !mCoverPointsDirty; }
    CoverPoint* GetCoverPoint(std::uint32_t index) const override {
        return index < kNumCoverPoints ? mCoverPoints[index] : nullptr;
    }
    // Dirty while the vehicle drives a route unhalted; laid out again once it stops.
    void RefreshCoverPoints();
    // The eight points round the vehicle on the ground; one without ground below is taken
    // (no cover search uses it).
    void DeployCoverPoints() override;

    void SetSteering(float degrees);
    float GetWantedSteering() const { return mWantedSteering; }
    float GetAppliedSteering() const { return mAppliedSteering; }
    float GetThrottle() const { return mThrottle; }
    bool IsReversing() const { return mReversing; }

    // The drive of one frame (public for the tests): Drive runs the next three.
    void Drive();
    void UpdateSteeringInput();
    void UpdateSpeedControl();
    void RecordTrail();

    // The AI the "gvHunt" and "gvPreTurnTime" commands act on: the last one updated.
    static GroundVehicleAI* GetLastUpdated() { return sLastUpdated; }

private:
    SimGroundVehicle* Vehicle() const;
    void SendControlsIfChanged();

    KQVector3 mTrail[kTrailLength];
    std::uint32_t mTrailCount = 0;
    CoverPoint* mCoverPoints[kNumCoverPoints] = {};
    // Per point: its offset and two facing directions, in the vehicle's frame.
    KQVector3 mCoverOffsets[kNumCoverPoints * 3];
    bool mCoverPointsDirty = true;
    bool mReversing = false;
    bool mMayReverse = true;
    float mSentGas = 0.0f;
    float mSentReverse = 0.0f;
    float mSentSteering = 0.0f;
    float mSentValue = 0.0f;
    float mWantedSteering = 0.0f;
    float mAppliedSteering = 0.0f;
    float mThrottle = 0.0f;
    float mSteeringAngle = 0.0f;

    static inline GroundVehicleAI* sLastUpdated = nullptr;
};
