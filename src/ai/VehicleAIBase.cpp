#include "ai/VehicleAIBase.h"

#include "ai/IBehaviorMaker.h"
#include "ai/KQScript.h"
#include "frame/messages/VokStreamReader.h"

bool VehicleAIBase::Read(VokStreamReader& in) {
    if (!AI::Read(in)) return false;
    const std::uint32_t controller = in.Get<std::uint32_t>();
    const std::int32_t company = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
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

void VehicleAIBase::BeginRoute(bool cycle) {
    mRoute.RemoveAll();
    mHasRoute = true;
    mRecordingRoute = true;
    mCycleRoute = cycle;
}

void VehicleAIBase::ClearRoute() {
    mRoute.RemoveAll();
    mHasRoute = false;
    mRecordingRoute = false;
    mCycleRoute = false;
}

void VehicleAIBase::AddRoutePoint(const KQVector3& position, float speed, float offsetAngle,
                                  const KQString& offsetTarget, std::int32_t moveType) {
    const VehicleRoutePoint point{position, speed, offsetAngle, offsetTarget, moveType};
    if (mRecordingRoute) {
        mRoute.Add(point);
        return;
    }
    // Without a route the vehicle drives to each point in turn, as its script's steps.
    IBehaviorMaker* maker = IBehaviorMaker::Get();
    if (Behavior* step = maker ? maker->MakeVehicleLocation(point) : nullptr) PushBack(step);
}

const KQVector3& VehicleAIBase::GetRoutePoint(std::uint32_t index) const {
    return index < mRoute.Size() ? mRoute[index].mPos : AI::GetRoutePoint(index);
}
