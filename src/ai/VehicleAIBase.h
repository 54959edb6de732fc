// VehicleAIBase: the part of a vehicle's AI that its company holds and steps: the vehicle it
// drives, its company, its kind (ground, helicopter, jet) and the warning of soldiers in its
// path. The individual AI's vehicle classes derive from it.
#pragma once

#include <cstdint>

#include "ai/AI.h"
#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class CoverPoint;

// One point of a vehicle's route as a plan gives it: where, the speed from there on, and the
// offset the vehicle keeps to a named object on the way.
struct VehicleRoutePoint {
    KQVector3 mPos{0.0f, 0.0f, 0.0f};
    float mSpeed = 0.0f;
    float mOffsetAngle = 0.0f;
    KQString mOffsetTarget;
    std::int32_t mMoveType = 0;
};

class VehicleAIBase : public AI {
public:
    // The kinds, as the company's stream form codes them.
    enum Kind : std::int32_t { kGround = 0, kHelicopter = 1, kJet = 2 };

    std::uint32_t GetControllerID() const override { return mControllerID; }
    void SetControllerID(std::uint32_t id) { mControllerID = id; }
    std::int32_t GetCompanyIndex() const { return mCompanyIndex; }
    void SetCompanyIndex(std::int32_t index) { mCompanyIndex = index; }

    bool IsVehicleAI() const override { return true; }
    virtual Kind GetKind() const = 0;
    bool IsGroundVehicleAI() const { return GetKind() == kGround; }
    // Tells the soldiers in the vehicle's way to step aside; nothing by default.
    virtual void WarnHumansInPath() {}
    // The cover points a ground vehicle's AI keeps around its vehicle (rebuilt after it moved,
    // current once rebuilt); none by default.
    static constexpr std::uint32_t kNumCoverPoints = 8;
    virtual bool AreCoverPointsCurrent() const { return false; }
    virtual CoverPoint* GetCoverPoint(std::uint32_t index) const {
        (void)index;
        return nullptr;
    }

    // A plan's route. BeginRoute records the points that follow as the route (driven back and
    // forth, or round without end with cycle); ClearRoute drops it, and each point added after
    // it becomes a location behaviour at the back of the script instead. EndRoute closes it.
    void BeginRoute(bool cycle);
    void ClearRoute();
    void AddRoutePoint(const KQVector3& position, float speed, float offsetAngle, const KQString& offsetTarget,
                       std::int32_t moveType);
    void EndRoute() { mRecordingRoute = false; }
    std::uint32_t GetNumRoutePoints() const override { return mRoute.Size(); }
    // Past the end as the AI base answers it.
    const KQVector3& GetRoutePoint(std::uint32_t index) const override;
    const VehicleRoutePoint& GetRouteStep(std::uint32_t index) const { return mRoute[index]; }
    bool IsRouteCycling() const { return mCycleRoute; }
    bool HasRoute() const { return mHasRoute; }

    // After the AI part: the vehicle's game-object id and the company index.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;

private:
    std::uint32_t mControllerID = kNoController;
    std::int32_t mCompanyIndex = -1;
    KQArray<VehicleRoutePoint> mRoute{4};
    bool mHasRoute = false;
    bool mRecordingRoute = false;
    bool mCycleRoute = false;
};
