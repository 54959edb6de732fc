/*
 * Holds a vehicle's route, and saves and restores it through the stream. A point given to
 * AddRoutePoint is recorded while recording is on, and otherwise becomes a location behavior at
 * the back of the queue. Ending a recording plays it back through that same method, forwards or in
 * reverse. The read and write functions mirror each other field by field, so their order must be
 * changed together.
 */
#include "ai/VehicleAIBase.h"

#include "ai/IBehaviorMaker.h"
#include "ai/KQScript.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/druvo/DruvoAccess.h"

namespace {

// The fewest bytes a recorded point takes in the stream (its name empty).
constexpr std::uint32_t kRoutePointBytes = 7 * 4;
// The longest face-object name a stream may give.
constexpr std::uint32_t kMaxFaceObjectName = 255;

}  // namespace

void WriteRoutePoint(std::ostream& out, const VehicleRoutePoint& point) {
    VokPutVector(out, point.mPosition);
    VokPut<float>(out, point.mSpeed);
    VokPut<float>(out, point.mFaceAngle);
    VokPutText(out, point.mFaceObjectName);
    VokPut<std::int32_t>(out, point.mPathMode);
}

VehicleRoutePoint ReadRoutePoint(VokStreamReader& in) {
    VehicleRoutePoint point;
    point.mPosition = in.Vector();
    point.mSpeed = in.Get<float>();
    point.mFaceAngle = in.Get<float>();
    point.mFaceObjectName = in.Text(kMaxFaceObjectName);
    point.mPathMode = in.Get<std::int32_t>();
    return point;
}

bool VehicleAIBase::Read(VokStreamReader& in) {
    if (!AI::Read(in)) return false;
    const std::uint32_t controller = in.Get<std::uint32_t>();
    const std::int32_t company = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    // Both values are taken over only after the reader reports success, so a short stream does not
    // leave half of them changed. The owner ID follows the controller ID.
    mControllerID = controller;
    mCompanyIndex = company;
    SetOwnerID(static_cast<std::int32_t>(controller));
    return true;
}

void VehicleAIBase::Write(std::ostream& out) const {
    AI::Write(out);
    VokPut<std::uint32_t>(out, mControllerID);
    VokPut<std::int32_t>(out, mCompanyIndex);
}

bool VehicleAIBase::ReadRoute(VokStreamReader& in) {
    const std::int32_t pending = in.Get<std::int32_t>();
    const bool forward = in.Get<bool>();
    const std::int32_t mode = in.Get<std::int32_t>();
    const std::uint32_t count = in.Count<std::uint32_t>(kRoutePointBytes, 0xFFFFu, "recorded route points");
    if (!in.Ok()) return false;
    // The points are collected in a local array and the members are set at the end, so a stream
    // that fails midway leaves the current route as it was.
    KQArray<VehicleRoutePoint> route(1);
    for (std::uint32_t i = 0; i < count && in.Ok(); ++i) route.Add(ReadRoutePoint(in));
    if (!in.Ok()) return false;
    mPendingRoutePoints = pending;
    mRepeatForward = forward;
    mRepeatMode = mode;
    mRecordedRoute = route;
    return true;
}

void VehicleAIBase::WriteRoute(std::ostream& out) const {
    VokPut<std::int32_t>(out, mPendingRoutePoints);
    VokPut<std::uint8_t>(out, mRepeatForward ? 1 : 0);
    VokPut<std::int32_t>(out, mRepeatMode);
    VokPut<std::uint32_t>(out, mRecordedRoute.Size());
    for (const VehicleRoutePoint& point : mRecordedRoute) WriteRoutePoint(out, point);
}

// Ignores the index and returns the X axis. The vector is static, so the reference stays valid
// after the call.
const KQVector3& VehicleAIBase::GetRoutePoint(std::uint32_t) const {
    static const KQVector3 kXAxis(1.0f, 0.0f, 0.0f);
    return kXAxis;
}

void VehicleAIBase::BeginRouteRecording(bool loop) {
    mRepeatForward = true;
    mRecordedRoute.RemoveAll();
    mRepeatMode = loop ? kRepeatLoop : kRepeatBackAndForth;
    mRecordingRoute = true;
}

void VehicleAIBase::EndRouteRecording() {
    // Must be cleared before RepeatRoute, or AddRoutePoint would append the points to the
    // recording instead of queueing them.
    mRecordingRoute = false;
    if (mRepeatMode != kRepeatNone) RepeatRoute();
}

void VehicleAIBase::RepeatRoute() {
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << GetName().CStr()
                         << (mRepeatForward ? " repeating path in forward order" : " repeating path in reverse order");
    link.FlushText(static_cast<std::int32_t>(mControllerID));
    const std::uint32_t count = mRecordedRoute.Size();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Queued from a copy: AddRoutePoint never records while this runs, but the point's
        // name is handed on by reference.
        const VehicleRoutePoint point = mRecordedRoute.Get(mRepeatForward ? i : count - 1 - i);
        AddRoutePoint(point);
    }
    // The next call then runs the other way, so the vehicle returns along the points it has just
    // driven.
    if (mRepeatMode == kRepeatBackAndForth) mRepeatForward = !mRepeatForward;
}

void VehicleAIBase::AddRoutePoint(const VehicleRoutePoint& point) {
    if (mRecordingRoute) {
        mRecordedRoute.Add(point);
        return;
    }
    IBehaviorMaker* maker = IBehaviorMaker::Get();
    Behavior* step = maker ? maker->MakeVehicleLocation(point) : nullptr;
    if (!step) return;
    PushBack(step);
    // Counted only when a step was really queued; a recorded point or a failed creation leaves the
    // number alone.
    ++mPendingRoutePoints;
}

void VehicleAIBase::AddRoutePoint(const KQVector3& position, float speed, float faceAngle,
                                  const KQString& faceObjectName, std::int32_t pathMode) {
    AddRoutePoint(VehicleRoutePoint{position, speed, faceAngle, faceObjectName, pathMode});
}

// Resets the recording and the counter only. Steps already queued, the repeat mode and the
// recording flag are not touched here.
void VehicleAIBase::ClearRoute() {
    mRecordedRoute.RemoveAll();
    mPendingRoutePoints = 0;
}
