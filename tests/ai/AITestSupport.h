// Test stand-ins of the AI's layer: a vehicle AI that counts its frames and warnings.
#pragma once

#include <cstdint>

#include "ai/VehicleAIBase.h"

namespace ai_test {

class CountingVehicle : public VehicleAIBase {
public:
    CountingVehicle(std::uint32_t id, std::uint8_t kind) : mKind(static_cast<Kind>(kind)) { SetControllerID(id); }
    Kind GetKind() const override { return mKind; }
    void Update() override { ++mUpdates; }
    void WarnHumansInPath() override { ++mWarnings; }
    Kind mKind;
    int mUpdates = 0;
    int mWarnings = 0;
};

}  // namespace ai_test
