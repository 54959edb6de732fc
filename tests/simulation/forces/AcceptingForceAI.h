// AcceptingForceAI: a forces' AI for the simulation tests that makes every AI it is asked for
// and does nothing else; tests override what they watch.
#pragma once

#include "simulation/forces/ISimForceAI.h"

namespace simulation_test {

class AcceptingForceAI : public ISimForceAI {
public:
    bool CreateCompanyAI(std::uint32_t, const char*) override { return true; }
    bool CreatePlatoonAI(std::uint32_t, std::uint32_t, const char*) override { return true; }
    void AddStation(std::uint32_t, std::uint32_t, std::int32_t, const KQVector3&, const KQVector3&, float, std::int32_t,
                    std::uint8_t) override {}
    bool CreateFireTeamAI(std::uint32_t, std::uint32_t, std::uint32_t, const char*, bool) override { return true; }
    void AssignFireTeamPlan(std::uint32_t, std::uint32_t, std::uint32_t, const SetupFileData&, std::int32_t) override {}
    bool CreateHumanAI(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const char*, std::uint32_t) override {
        return true;
    }
    bool CreateVehicleAI(VehicleKind, std::uint32_t, std::uint32_t, const char*, std::uint32_t) override { return true; }
    void AssignVehiclePlan(std::uint32_t, const SetupFileData&, std::int32_t) override {}
    bool ResetHumanAI(std::uint32_t) override { return true; }
    bool RestartVehicleAI(std::uint32_t) override { return true; }
};

}  // namespace simulation_test
