// VehicleRestartPlan: a vehicle plan's Restart step: when the vehicle reaches it, the vehicle
// takes the same plan again from its first step, so that the plan loops for ever. Streamed
// with the plan's index.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"

class VehicleRestartPlan final : public PooledBehavior<VehicleRestartPlan, kVehicleRestartPlanType, 134, 1> {
public:
    static constexpr const char* kName = "VehicleRestartPlan";

    void SetPlanIndex(std::int32_t index) { mPlanIndex = index; }
    std::int32_t GetPlanIndex() const { return mPlanIndex; }
    void Reset() override;
    // "<vehicle>: looping this plan back to start" to the debugging tool, then the plan
    // again: the vehicle's script is replaced, this step released with it. It never completes.
    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The plan index (u32).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::int32_t mPlanIndex = 0;
};
