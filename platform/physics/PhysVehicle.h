// A ray-cast ground vehicle of the physics layer: a chassis body on ray-cast wheels, with its
// driver input, steering, engine, transmission, brakes, suspension, aerodynamics and spin damper.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/PhysWorld.h"

namespace plat::phys {

class RigidBody;
class Shape;
struct VehicleImpl;

// The driver's analog controls: steering -1 (left) .. 1 (right), pedal -1 .. 1 where a
// negative pedal is gas and a positive one brakes, and the hand brake.
struct VehicleDriverStatus {
    float steering = 0.0f;
    float pedal = 0.0f;
    bool handBrake = false;
};

// How the analog input becomes steering, gas and brake: below slopeChangePointX the steering
// rises with initialSlope, above it straight to full; input inside deadZone is none; with
// autoReverse a brake held while (nearly) stopped drives backwards.
struct VehicleDriverInputDesc {
    float slopeChangePointX = 0.7f;
    float initialSlope = 0.5f;
    float deadZone = 0.0f;
    bool autoReverse = true;
    // Under this forward speed (m/s) a brake held becomes reverse gas.
    float reverseSpeed = 0.5f;
};

// The driver-input component: how input maps, and the status its owner writes every frame.
struct VehicleDriverInput {
    VehicleDriverInputDesc desc;
    VehicleDriverStatus status;
};

// One wheel: its suspension top in the chassis frame (z up, forward +x, right -y), its
// suspension and its tyre.
struct VehicleWheelDesc {
    float hardpoint[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    std::int32_t axle = 0;
    float radius = 0.4f;
    float width = 0.4f;
    float friction = 2.0f;
    float viscosityFriction = 0.05f;
    float maxFriction = 4.0f;
    float forceFeedbackMultiplier = 0.0f;
    float mass = 40.0f;
    // Suspension: rest length, and strength and damping per unit of chassis mass.
    float suspensionLength = 0.5f;
    float suspensionStrength = 50.0f;
    float dampingCompression = 3.0f;
    float dampingRelaxation = 3.0f;
    bool steers = false;
    float maxBrakingTorque = 1500.0f;
    float minPedalInputToBlock = 0.9f;
    bool onHandBrake = false;
    // The share of the engine's torque this wheel takes.
    float torqueRatio = 0.25f;
};

struct VehicleEngineDesc {
    float minRPM = 1000.0f;
    float optRPM = 5500.0f;
    float maxRPM = 7500.0f;
    float torque = 2000.0f;  // at optRPM
    float torqueFactorAtMinRPM = 0.8f;
    float torqueFactorAtMaxRPM = 0.8f;
    float resistanceFactorAtMinRPM = 0.05f;
    float resistanceFactorAtOptRPM = 0.1f;
    float resistanceFactorAtMaxRPM = 0.3f;
    float clutchSlipRPM = 2000.0f;
};

struct VehicleTransmissionDesc {
    float downshiftRPM = 3500.0f;
    float upshiftRPM = 6500.0f;
    float clutchDelayTime = 0.0f;
    float reverseGearRatio = 1.0f;
    std::vector<float> gearsRatio = {1.0f, 1.0f, 1.0f, 1.0f};
    float primaryTransmissionRatio = 5.5f;
};

struct VehicleAerodynamicsDesc {
    float airDensity = 1.3f;
    float frontalArea = 1.0f;
    float dragCoefficient = 0.7f;
    float liftCoefficient = -0.3f;
    float extraGravity[3] = {0.0f, 0.0f, -5.0f};  // world space, an acceleration
};

// Damps the chassis' spin each step: by normalSpinDamping while it turns slower than
// collisionThreshold (rad/s), by collisionSpinDamping above.
struct VehicleSpinDamperDesc {
    float normalSpinDamping = 1.0f;
    float collisionSpinDamping = 0.0f;
    float collisionThreshold = 4.0f;
};

struct VehicleDesc {
    // Not owned; it outlives the vehicle. Null: the vehicle's own, with default mapping.
    VehicleDriverInput* driverInput = nullptr;
    std::vector<VehicleWheelDesc> wheels;
    float chassisMass = 1000.0f;
    float maxSteeringAngle = 0.785398f;
    // Above this speed (m/s) the steering angle shrinks with the square of the speed.
    float maxSpeedFullSteeringAngle = 57.9583f;
    VehicleEngineDesc engine;
    VehicleTransmissionDesc transmission;
    float minTimeToBlock = 1000.0f;  // seconds of a pedal over a wheel's block input
    VehicleAerodynamicsDesc aerodynamics;
    VehicleSpinDamperDesc damper;
    // The tyre friction solver's tuning.
    float frictionEqualizer = 0.5f;
    float torqueRollFactor = 0.25f;
    float torquePitchFactor = 0.5f;
    float torqueYawFactor = 0.35f;
    float extraTorqueFactor = -0.5f;
    float chassisUnitInertiaYaw = 1.0f;
    float chassisUnitInertiaRoll = 0.4f;
    float chassisUnitInertiaPitch = 1.0f;
    float maxVelocityForPositionalFriction = 10.0f;
    float normalClippingAngle = 0.1f;
};

// The chassis body of a vehicle: a box-inertia body of the given shape and mass whose centre
// of mass lies kCentreOfMassDrop below the shape's origin, and which never falls asleep. Its
// position as a body is that centre; Vehicle::GetChassisOrigin gives the shape's origin.
struct ChassisDesc {
    Shape* shape = nullptr;  // referenced
    float mass = 1.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};  // of the shape's origin
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float friction = 0.5f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    std::uint32_t filterWord = 0;
};

class RaycastVehicle {
public:
    static constexpr float kCentreOfMassDrop = 0.5f;
    static constexpr std::int32_t kMaxWheels = 16;

    // The caller owns the body (it adds it to its world and removes it).
    static RigidBody* CreateChassis(const ChassisDesc& desc);

    // Wheels cast their rays in world with the chassis' filter word, past the chassis. The
    // chassis body is the vehicle's own (not owned); its mass becomes desc.chassisMass.
    // Wheels past kMaxWheels are dropped.
    RaycastVehicle(World& world, RigidBody& chassis, const VehicleDesc& desc);
    ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    // One vehicle step of dt seconds: reads the driver status, drives, brakes and steers the
    // wheels, casts them, and pushes the chassis.
    void Step(float dt);

    VehicleDriverStatus& GetDriverStatus() { return mInput->status; }
    const VehicleDriverStatus& GetDriverStatus() const { return mInput->status; }
    VehicleDriverInput& GetDriverInput() const { return *mInput; }
    const VehicleDesc& GetDesc() const { return mDesc; }
    RigidBody& GetChassis() const { return mChassis; }
    // The chassis shape's origin (kCentreOfMassDrop above the body's centre, in its frame).
    void GetChassisOrigin(float out[3]) const;

    std::int32_t GetNumWheels() const { return static_cast<std::int32_t>(mDesc.wheels.size()); }
    // Wheels out of range answer zeros and take nothing.
    void GetWheelPosition(std::int32_t wheel, float out[3]) const;
    void GetWheelRotation(std::int32_t wheel, float out[4]) const;  // x, y, z, w
    float GetWheelSpin(std::int32_t wheel) const;  // the rolled angle, radians
    bool IsWheelInContact(std::int32_t wheel) const;
    float GetWheelRadius(std::int32_t wheel) const;
    void SetWheelRadius(std::int32_t wheel, float radius);
    float GetWheelFriction(std::int32_t wheel) const;
    void SetWheelFriction(std::int32_t wheel, float friction);

    // Speed along the chassis' forward axis (m/s, negative backwards), engine RPM, gear
    // (0 the first; -1 reverse), the current steering angle (radians, right positive).
    float GetForwardSpeed() const;
    float GetRPM() const { return mRPM; }
    std::int32_t GetGear() const { return mReverse ? -1 : mGear; }
    float GetSteeringAngle() const { return mSteeringAngle; }

    VehicleImpl* GetImpl() const { return mImpl; }

private:
    float MapSteering(float x) const;
    float EngineTorque(float gas) const;

    VehicleImpl* mImpl;
    World& mWorld;
    RigidBody& mChassis;
    VehicleDesc mDesc;
    VehicleDriverInput mOwnInput;
    VehicleDriverInput* mInput;
    std::int32_t mGear = 0;
    bool mReverse = false;
    float mRPM = 0.0f;
    float mSteeringAngle = 0.0f;
    float mBlockTime = 0.0f;
};

// Steps a vehicle it owns every period-th physics step (counter counts the steps between).
class VehicleStepAction : public Action {
public:
    VehicleStepAction(RaycastVehicle* vehicle, std::int32_t counter, std::int32_t period)
        : mCounter(counter), mPeriod(period), mVehicle(vehicle) {}
    ~VehicleStepAction() override;
    void Apply(World& world, float dt) override;

    RaycastVehicle* GetVehicle() const { return mVehicle; }
    std::int32_t GetCounter() const { return mCounter; }
    std::int32_t GetPeriod() const { return mPeriod; }
    std::int32_t GetNumVehicleSteps() const { return mSteps; }

private:
    std::int32_t mCounter;
    std::int32_t mPeriod;
    RaycastVehicle* mVehicle;
    std::int32_t mSteps = 0;
};

// The same vehicles with the kit's own defaults, for measuring the layer's overhead: count
// bare kit ray-cast vehicles on a ground box of 1800 x 1800 m in their own world (its top at
// z 0), driven in circles.
class KitVehicleWorld {
public:
    explicit KitVehicleWorld(std::int32_t count);
    ~KitVehicleWorld();
    KitVehicleWorld(const KitVehicleWorld&) = delete;
    KitVehicleWorld& operator=(const KitVehicleWorld&) = delete;
    void Step(float dt);
    // The first chassis' height (it stays on the ground while the vehicles drive).
    float GetFirstZ() const;

private:
    struct Impl;
    Impl* mImpl;
};

}  // namespace plat::phys
