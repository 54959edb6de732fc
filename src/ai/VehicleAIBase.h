// VehicleAIBase: the part of a vehicle's AI that its company and the mission plans reach: the
// vehicle it drives, its company, its kind (ground, helicopter, jet), the warning of soldiers
// in its path, its cover points, and its route: the points a plan queues as location
// behaviours, or records to drive again and again. The individual AI's vehicle classes
// derive from it.
#pragma once

#include <cstdint>

#include "ai/AI.h"
#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class CoverPoint;

// One point of a vehicle's route: where, the speed from there on, the facing there (degrees,
// or an object to face by name) and how to get there (0 straight, 1 over the path network
// with the last stretch straight, any other value on the network all the way).
struct VehicleRoutePoint {
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    float mSpeed = 0.0f;
    float mFaceAngle = 0.0f;
    KQString mFaceObjectName;
    std::int32_t mPathMode = 0;
};

// A point's stream form: position, speed, face angle, the face-object name as a string (at
// most 255 characters), path mode. Read fails the reader when the bytes do not fit.
void WriteRoutePoint(std::ostream& out, const VehicleRoutePoint& point);
VehicleRoutePoint ReadRoutePoint(VokStreamReader& in);

class VehicleAIBase : public AI {
public:
    // The kinds, as the company's stream form codes them.
    enum Kind : std::int32_t { kGround = 0, kHelicopter = 1, kJet = 2 };
    // How a recorded route is driven again once the script runs dry.
    enum RepeatMode : std::int32_t { kRepeatNone = 0, kRepeatBackAndForth = 1, kRepeatLoop = 2 };

    std::uint32_t GetControllerID() const override { return mControllerID; }
    void SetControllerID(std::uint32_t id) { mControllerID = id; }
    std::int32_t GetCompanyIndex() const { return mCompanyIndex; }
    void SetCompanyIndex(std::int32_t index) { mCompanyIndex = index; }

    bool IsVehicleAI() const override { return true; }
    virtual Kind GetKind() const = 0;
    bool IsGroundVehicleAI() const { return GetKind() == kGround; }
    bool IsHelicopterAI() const { return GetKind() == kHelicopter; }
    // Called once the AI is made, and by Restart; nothing by default (the individual AIs
    // tell the debugging tool of their vehicle).
    virtual void Reset() {}
    // The behaviour script emptied, then Reset: the AI of a vehicle that starts again.
    virtual void Restart() {
        Clear();
        Reset();
    }
    // Tells the soldiers in the vehicle's way to step aside; nothing by default.
    virtual void WarnHumansInPath() {}
    // The vehicle was hit (a gunshot, a blast, an air vehicle's burn ending); nothing by
    // default.
    virtual void ReactToHit() {}
    // The cover points a ground vehicle's AI keeps around its vehicle (rebuilt after it moved,
    // current once rebuilt); none by default.
    static constexpr std::uint32_t kNumCoverPoints = 8;
    virtual bool AreCoverPointsCurrent() const { return false; }
    virtual CoverPoint* GetCoverPoint(std::uint32_t index) const {
        (void)index;
        return nullptr;
    }
    // A vehicle has no route points of its own (a ground vehicle answers its trail).
    std::uint32_t GetNumRoutePoints() const override { return 0; }
    const KQVector3& GetRoutePoint(std::uint32_t index) const override;

    // ---- the route
    // The points added from now on are recorded (not queued), to be driven back and forth,
    // or round without end with loop.
    void BeginRouteRecording(bool loop);
    // Recording ends; a recorded route starts at once (RepeatRoute).
    void EndRouteRecording();
    // "<name> repeating path in forward order" (or "reverse order") to the debugging tool,
    // then every recorded point queued, first to last or last to first; back and forth
    // turns the order round for the next time.
    void RepeatRoute();
    // Recorded while recording; otherwise a VehicleLocationBehavior at the back of the
    // script, counted as pending.
    void AddRoutePoint(const VehicleRoutePoint& point);
    void AddRoutePoint(const KQVector3& position, float speed, float faceAngle, const KQString& faceObjectName,
                       std::int32_t pathMode);
    // The recorded route emptied and nothing pending; the repeat mode stays.
    void ClearRoute();
    void OnRoutePointReached() { --mPendingRoutePoints; }
    std::int32_t GetPendingRoutePoints() const { return mPendingRoutePoints; }
    std::int32_t GetRouteRepeatMode() const { return mRepeatMode; }
    bool IsRecordingRoute() const { return mRecordingRoute; }
    bool IsRepeatingForward() const { return mRepeatForward; }
    std::uint32_t GetNumRecordedRoutePoints() const { return mRecordedRoute.Size(); }
    // Null past the end.
    const VehicleRoutePoint* GetRecordedRoutePoint(std::uint32_t index) const {
        return index < mRecordedRoute.Size() ? &mRecordedRoute.Get(index) : nullptr;
    }

    // After the AI part: the vehicle's game-object id and the company index.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;

protected:
    // The route's stream form: pending count (i32), repeat forward (one byte), repeat mode
    // (i32), the recorded points (u32 count, then each point with its name as a string).
    // A count the bytes left cannot hold fails the read.
    bool ReadRoute(VokStreamReader& in);
    void WriteRoute(std::ostream& out) const;

private:
    std::uint32_t mControllerID = kNoController;
    std::int32_t mCompanyIndex = -1;
    std::int32_t mPendingRoutePoints = 0;
    std::int32_t mRepeatMode = kRepeatNone;
    KQArray<VehicleRoutePoint> mRecordedRoute{1};
    bool mRepeatForward = true;
    bool mRecordingRoute = false;
};
