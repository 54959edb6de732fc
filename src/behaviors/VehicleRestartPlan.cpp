/*
 * Loops a vehicle's plan by passing the stored index to RestartVehiclePlan; an AI that is null or
 * no vehicle's goes to the base behaviour instead.
 */
#include "behaviors/VehicleRestartPlan.h"

#include "ai/MissionPlans.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/druvo/DruvoAccess.h"

void VehicleRestartPlan::Reset() {
    mPlanIndex = 0;
    Behavior::Reset();
}

void VehicleRestartPlan::ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) {
    if (!ai || !ai->IsVehicleAI()) {
        Behavior::ExecuteVehicle(ai, completed, addElement);
        return;
    }
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << ai->GetName().CStr() << ": looping this plan back to start";
    link.FlushText(static_cast<std::int32_t>(ai->GetControllerID()));
    // The restart releases this step with the script: nothing of it is touched after.
    const std::int32_t plan = mPlanIndex;
    // The index is passed from a local because the member goes away with this step during the
    // call.
    RestartVehiclePlan(*ai, plan);
}

void VehicleRestartPlan::WriteFields(std::ostream& out) const {
    // A negative index survives the unsigned trip: -1 is written as 4294967295 and read back as
    // -1.
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mPlanIndex));
}

bool VehicleRestartPlan::ReadFields(VokStreamReader& in) {
    const std::uint32_t plan = in.Get<std::uint32_t>();
    if (!in.Ok()) return false;
    mPlanIndex = static_cast<std::int32_t>(plan);
    return true;
}
