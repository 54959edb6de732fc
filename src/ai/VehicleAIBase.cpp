#include "ai/VehicleAIBase.h"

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
