// VehicleAIBase: the part of a vehicle's AI that its company holds and steps: the vehicle it
// drives, its company, its kind (ground, helicopter, jet) and the warning of soldiers in its
// path. The individual AI's vehicle classes derive from it.
#pragma once

#include <cstdint>

#include "ai/AI.h"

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

    // After the AI part: the vehicle's game-object id and the company index.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;

private:
    std::uint32_t mControllerID = kNoController;
    std::int32_t mCompanyIndex = -1;
};
