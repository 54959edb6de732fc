// The physics set-up of a ground vehicle: fills every part of the ray-cast vehicle from the
// vehicle's wheel geometry and its vehicle file, with the game's tuning, and builds it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "platform/physics/PhysVehicle.h"

class VehicleFile;

// What the vehicle knows of itself before its physics is built (the set-up only reads it):
// wheel suspension tops and wheel centres in the chassis frame, wheel radii, its vehicle
// file (its "BodyMass" is the chassis mass) and whether it runs on treads.
struct GroundVehicleSetupInfo {
    KQArray<KQVector3> mWheelAnchorPoint;
    KQArray<KQVector3> mWheelCenterPoint;
    KQArray<float> mWheelRadius;
    const VehicleFile* mVehicleFile = nullptr;
    std::uint8_t mTracked = 0;
};

class GroundVehicleSetup {
public:
    // The top speed (km/h before the game's 1.605 factor) the transmission is geared for,
    // with the wheel radius it assumes.
    static constexpr float kTopSpeed = 130.0f;
    static constexpr float kGearingWheelRadius = 0.4f;
    static constexpr float kMaxRPM = 7500.0f;
    // Six wheels or more need a chassis at least this heavy.
    static constexpr float kMinHeavyChassisMass = 10000.0f;
    static constexpr std::uint32_t kMinWheels = 4;

    // The driver input, with its status at steering 0.4 and pedal -0.3 until the vehicle
    // writes its own.
    static std::unique_ptr<plat::phys::VehicleDriverInput> CreateDriverInput();

    // The vehicle on chassis in world, driven by input (both outlive it); null (with a log
    // line) when the info is refused: no vehicle file, fewer than four wheels, a wheel whose
    // centre is not below its anchor, or a chassis under kMinHeavyChassisMass on six wheels
    // or more. The caller owns the result until it hands it to a GroundVehicleAction.
    std::unique_ptr<plat::phys::RaycastVehicle> CreateVehicle(plat::phys::World& world,
                                                              plat::phys::VehicleDriverInput& input,
                                                              plat::phys::RigidBody& chassis,
                                                              const GroundVehicleSetupInfo& info);

    // Every part's description into desc, for the given chassis filter word; false (desc
    // partly filled) when the info is refused. Sets the number of wheels: the shortest of
    // the three wheel lists, at most RaycastVehicle::kMaxWheels.
    bool Describe(const GroundVehicleSetupInfo& info, std::uint32_t chassisFilterWord, plat::phys::VehicleDesc& desc);

    // One fill per part; they read the wheels that FillWheels made.
    void FillWheels(plat::phys::VehicleDesc& desc, const GroundVehicleSetupInfo& info, std::uint32_t filterWord) const;
    bool FillChassis(plat::phys::VehicleDesc& desc, const GroundVehicleSetupInfo& info) const;
    void FillSteering(plat::phys::VehicleDesc& desc) const;
    void FillEngine(plat::phys::VehicleDesc& desc, const GroundVehicleSetupInfo& info) const;
    void FillTransmission(plat::phys::VehicleDesc& desc) const;
    void FillBrake(plat::phys::VehicleDesc& desc) const;
    bool FillSuspension(plat::phys::VehicleDesc& desc, const GroundVehicleSetupInfo& info) const;
    void FillAerodynamics(plat::phys::VehicleDesc& desc) const;
    void FillDamper(plat::phys::VehicleDesc& desc) const;
    void FillVehicle(plat::phys::VehicleDesc& desc) const;

    // The engine's top RPM over the wheel's RPM at the top speed: 5.4204 for (130, 0.4, 7500).
    static float ComputePrimaryTransmissionRatio(float topSpeed, float wheelRadius, float maxRPM);

    std::uint32_t GetNumWheels() const { return mNumWheels; }

private:
    std::uint32_t mNumWheels = 0;
};
