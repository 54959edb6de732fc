// The ground vehicle's physics set-up: the game's tuning of every part of the vehicle.
#include "simulation/groundvehicle/GroundVehicleSetup.h"

#include <algorithm>
#include <cmath>

#include "core/debug/KQDebugger.h"
#include "data/equipment/VehicleFile.h"
#include "platform/physics/PhysBody.h"

using plat::phys::RaycastVehicle;
using plat::phys::VehicleDesc;
using plat::phys::VehicleWheelDesc;

namespace {

// Wheels 0 and 1 form the front axle: they steer and stay off the hand brake.
bool IsFrontWheel(std::uint32_t wheel) { return wheel < 2; }

}  // namespace

std::unique_ptr<plat::phys::VehicleDriverInput> GroundVehicleSetup::CreateDriverInput() {
    auto input = std::make_unique<plat::phys::VehicleDriverInput>();
    input->desc.slopeChangePointX = 0.7f;
    input->desc.initialSlope = 0.5f;
    input->desc.deadZone = 0.0f;
    input->desc.autoReverse = true;
    input->status.steering = 0.4f;
    input->status.pedal = -0.3f;
    input->status.handBrake = false;
    return input;
}

std::unique_ptr<RaycastVehicle> GroundVehicleSetup::CreateVehicle(plat::phys::World& world,
                                                                  plat::phys::VehicleDriverInput& input,
                                                                  plat::phys::RigidBody& chassis,
                                                                  const GroundVehicleSetupInfo& info) {
    VehicleDesc desc;
    // A refused info ends here, before any vehicle exists. The driver input is attached afterwards
    // because none of the fills sets it.
    if (!Describe(info, chassis.GetFilterWord(), desc)) return nullptr;
    desc.driverInput = &input;
    return std::make_unique<RaycastVehicle>(world, chassis, desc);
}

bool GroundVehicleSetup::Describe(const GroundVehicleSetupInfo& info, std::uint32_t chassisFilterWord,
                                  VehicleDesc& desc) {
    // Lists of different lengths are cut to the shortest; the hit locations name 16 wheels.
    mNumWheels = std::min({info.mWheelAnchorPoint.Size(), info.mWheelCenterPoint.Size(), info.mWheelRadius.Size(),
                           static_cast<std::uint32_t>(RaycastVehicle::kMaxWheels)});
    // This check has to come before the fills: FillChassis and FillEngine read the body mass
    // through the pointer without testing it.
    if (!info.mVehicleFile) {
        KQChannelLine(2, "ARTIST_OUT: ", "GroundVehicleSetup: no vehicle file, no physics");
        return false;
    }
    // FillWheels goes first because it sizes desc.wheels; the steering, transmission, brake and
    // suspension fills then index that list up to mNumWheels and would run past its end otherwise.
    // It also resets the entries, so running it later would wipe what those fills wrote.
    FillWheels(desc, info, chassisFilterWord);
    if (!FillChassis(desc, info)) return false;
    FillSteering(desc);
    FillEngine(desc, info);
    FillTransmission(desc);
    FillBrake(desc);
    if (!FillSuspension(desc, info)) return false;
    FillAerodynamics(desc);
    FillDamper(desc);
    FillVehicle(desc);
    return true;
}

void GroundVehicleSetup::FillWheels(VehicleDesc& desc, const GroundVehicleSetupInfo& info, std::uint32_t) const {
    // The wheels' rays carry the chassis' filter word (the vehicle layer casts with it).
    desc.wheels.assign(mNumWheels, VehicleWheelDesc{});
    for (std::uint32_t i = 0; i < mNumWheels; ++i) {
        VehicleWheelDesc& wheel = desc.wheels[i];
        // The front pair shares axle 0 and every later wheel goes on axle 1, so a six-wheeled
        // vehicle has two wheels on the first axle and four on the second.
        wheel.axle = IsFrontWheel(i) ? 0 : 1;
        wheel.radius = info.mWheelRadius[i];
        wheel.width = 0.4f;
        wheel.friction = 2.0f;
        wheel.viscosityFriction = 0.05f;
        wheel.maxFriction = 2.0f * 2.0f;
        wheel.forceFeedbackMultiplier = 0.0f;
        wheel.mass = info.mTracked ? 20.0f : 40.0f;
    }
}

bool GroundVehicleSetup::FillChassis(VehicleDesc& desc, const GroundVehicleSetupInfo& info) const {
    desc.chassisMass = info.mVehicleFile->GetBodyMass();
    // Written as a negated >= so that a mass that is not a number is refused too. A mass of 8000
    // is refused on six wheels but passes this test on four.
    if (mNumWheels >= 6 && !(desc.chassisMass >= kMinHeavyChassisMass)) {
        KQChannelLine(2, "ARTIST_OUT: ", "GroundVehicleSetup: a chassis of ", desc.chassisMass, " on ", mNumWheels,
                      " wheels is under ", kMinHeavyChassisMass, ", no physics");
        return false;
    }
    // Catches zero, negative and not-a-number masses on vehicles with fewer than six wheels, which
    // the test above lets through. FillEngine derives the torque from the same mass, so it must be
    // positive by then.
    if (!(desc.chassisMass > 0.0f)) {
        KQChannelLine(2, "ARTIST_OUT: ", "GroundVehicleSetup: chassis mass ", desc.chassisMass, ", no physics");
        return false;
    }
    return true;
}

void GroundVehicleSetup::FillSteering(VehicleDesc& desc) const {
    // The angle is in radians: 0.785398 is a quarter of pi, or 45 degrees.
    desc.maxSteeringAngle = 0.785398f;
    // The same conversion as in ComputePrimaryTransmissionRatio, giving metres per second: 130 *
    // 1.605 / 3.6 is about 57.96.
    desc.maxSpeedFullSteeringAngle = 130.0f * 1.605f / 3.6f;
    for (std::uint32_t i = 0; i < mNumWheels; ++i) desc.wheels[i].steers = IsFrontWheel(i);
}

void GroundVehicleSetup::FillEngine(VehicleDesc& desc, const GroundVehicleSetupInfo& info) const {
    plat::phys::VehicleEngineDesc& engine = desc.engine;
    engine.minRPM = 1000.0f;
    engine.optRPM = 5500.0f;
    engine.maxRPM = kMaxRPM;
    const float mass = info.mVehicleFile->GetBodyMass();
    // Tracked vehicles get a flat torque whatever they weigh; wheeled ones scale with the body
    // mass. A mass of 3000 on four wheels gives 2000, and a mass of 12000 on six wheels gives
    // 24000.
    engine.torque = info.mTracked ? 10000.0f : (mNumWheels <= 4 ? mass / 1.5f : mass * 2.0f);
    engine.torqueFactorAtMinRPM = 0.8f;
    engine.torqueFactorAtMaxRPM = 0.8f;
    engine.resistanceFactorAtMinRPM = 0.05f;
    engine.resistanceFactorAtOptRPM = 0.1f;
    engine.resistanceFactorAtMaxRPM = 0.3f;
}

void GroundVehicleSetup::FillTransmission(VehicleDesc& desc) const {
    plat::phys::VehicleTransmissionDesc& transmission = desc.transmission;
    transmission.downshiftRPM = 3500.0f;
    transmission.upshiftRPM = 6500.0f;
    transmission.clutchDelayTime = 0.0f;
    transmission.reverseGearRatio = 1.0f;
    // All four gears have ratio 1, so a gear change leaves the overall gearing as it was and the
    // primary ratio set below carries all of it.
    transmission.gearsRatio.assign(4, 1.0f);
    // Equal shares that add up to 1: 0.25 each on four wheels. The zero case needs its guard
    // because too few wheels are refused only later, in FillSuspension.
    const float share = mNumWheels > 0 ? 1.0f / static_cast<float>(mNumWheels) : 0.0f;
    for (std::uint32_t i = 0; i < mNumWheels; ++i) desc.wheels[i].torqueRatio = share;
    // The gearing uses the fixed 0.4 wheel radius and not the vehicle's own radii, so every
    // vehicle gets the same primary ratio and larger wheels give a higher road speed at the same
    // RPM.
    transmission.primaryTransmissionRatio = ComputePrimaryTransmissionRatio(kTopSpeed, kGearingWheelRadius, kMaxRPM);
}

void GroundVehicleSetup::FillBrake(VehicleDesc& desc) const {
    desc.minTimeToBlock = 1000.0f;
    for (std::uint32_t i = 0; i < mNumWheels; ++i) {
        desc.wheels[i].maxBrakingTorque = 1500.0f;
        desc.wheels[i].minPedalInputToBlock = 0.9f;
        desc.wheels[i].onHandBrake = !IsFrontWheel(i);
    }
}

bool GroundVehicleSetup::FillSuspension(VehicleDesc& desc, const GroundVehicleSetupInfo& info) const {
    // Must come before the anchors are read: with no wheels, mNumWheels - 1 would wrap around to a
    // huge unsigned index.
    if (mNumWheels < kMinWheels) {
        KQChannelLine(2, "ARTIST_OUT: ", "GroundVehicleSetup: ", mNumWheels, " wheels, at least ", kMinWheels,
                      " needed, no physics");
        return false;
    }
    // The damping follows the wheelbase: the spread of the first and last anchors along x.
    const float spread = std::fabs(info.mWheelAnchorPoint[0].x - info.mWheelAnchorPoint[mNumWheels - 1].x);
    // Longer vehicles are damped less, and both limits belong to the shorter class. First and last
    // anchors at x 1.5 and -1.5 spread 3.0 and give 3.0; a spread of 5 gives 2.0 and one of 7
    // gives 0.5.
    const float damping = spread <= 3.5f ? 3.0f : (spread <= 6.0f ? 2.0f : 0.5f);
    for (std::uint32_t i = 0; i < mNumWheels; ++i) {
        const KQVector3& anchor = info.mWheelAnchorPoint[i];
        // The length is measured down the z axis: an anchor at z 0.9 over a centre at z 0.4 gives
        // 0.5. A centre level with its anchor or above it gives zero or less and is refused below,
        // as is a result that is not a number.
        const float length = anchor.z - info.mWheelCenterPoint[i].z;
        if (!(length > 0.0f)) {
            KQChannelLine(2, "ARTIST_OUT: ", "GroundVehicleSetup: wheel ", i, " has suspension length ", length,
                          ", no physics");
            return false;
        }
        VehicleWheelDesc& wheel = desc.wheels[i];
        wheel.suspensionLength = length;
        wheel.suspensionStrength = info.mTracked ? 30.0f : 50.0f;
        wheel.dampingCompression = damping;
        wheel.dampingRelaxation = damping;
        wheel.hardpoint[0] = anchor.x;
        wheel.hardpoint[1] = anchor.y;
        wheel.hardpoint[2] = anchor.z;
        wheel.direction[0] = 0.0f;
        wheel.direction[1] = 0.0f;
        // The wheel hangs straight down the chassis z axis, the same axis the suspension length
        // was measured along; changing one without the other would put the wheel centre in the
        // wrong place.
        wheel.direction[2] = -1.0f;
    }
    return true;
}

// This fill and the two after it write constants only and read neither the wheels nor the info, so
// their place in the order does not matter.
void GroundVehicleSetup::FillAerodynamics(VehicleDesc& desc) const {
    plat::phys::VehicleAerodynamicsDesc& air = desc.aerodynamics;
    air.airDensity = 1.3f;
    air.frontalArea = 1.0f;
    air.dragCoefficient = 0.7f;
    air.liftCoefficient = -0.3f;
    air.extraGravity[0] = 0.0f;
    air.extraGravity[1] = 0.0f;
    air.extraGravity[2] = -5.0f;
}

void GroundVehicleSetup::FillDamper(VehicleDesc& desc) const {
    desc.damper.normalSpinDamping = 1.0f;
    desc.damper.collisionSpinDamping = 0.0f;
    desc.damper.collisionThreshold = 4.0f;
}

void GroundVehicleSetup::FillVehicle(VehicleDesc& desc) const {
    desc.frictionEqualizer = 0.5f;
    desc.torqueRollFactor = 0.25f;
    desc.torquePitchFactor = 0.5f;
    desc.torqueYawFactor = 0.35f;
    desc.extraTorqueFactor = -0.5f;
    desc.chassisUnitInertiaYaw = 1.0f;
    desc.chassisUnitInertiaRoll = 0.4f;
    desc.chassisUnitInertiaPitch = 1.0f;
    desc.maxVelocityForPositionalFriction = 10.0f;
    desc.normalClippingAngle = 0.1f;
}

float GroundVehicleSetup::ComputePrimaryTransmissionRatio(float topSpeed, float wheelRadius, float maxRPM) {
    const float metresPerSecond = topSpeed * 1.605f / 3.6f;
    const float wheelRPM = metresPerSecond / wheelRadius * 60.0f / 6.28318f;
    return maxRPM / wheelRPM;
}
