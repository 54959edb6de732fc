// The ray-cast vehicle over the kit's: the layer computes the driver input, engine,
// transmission, brakes, steering, aerodynamics and spin damping, and the kit's ray-cast
// vehicle casts the wheels, springs the suspension and solves the tyre friction.
#include "platform/physics/PhysVehicle.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysInternal.h"
#include "platform/physics/PhysReport.h"

namespace plat::phys {

namespace {

// Turns radians per second into revolutions per minute: 10 rad/s is about 95.5 RPM.
constexpr float kRadiansToRPM = 60.0f / 6.28318f;

// Casts a wheel's ray through the layer's filter with the wheel's filter word, past the
// chassis and past phantoms.
class WheelRayCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    WheelRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* chassis,
                     const CollisionFilter& filter, std::uint32_t word)
        : ClosestRayResultCallback(from, to), mChassis(chassis), mFilter(filter), mWord(word) {}

    // Replaces the kit's group and mask test entirely. An object without a RigidBody behind it is
    // passed over, and the layer's filter decides on the rest by comparing the chassis' word with
    // the body's.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == mChassis) return false;
        const RigidBody* body = BodyOf(object);
        return body && mFilter.IsRayEnabled(mWord, body->GetFilterWord());
    }

private:
    const btCollisionObject* mChassis;
    const CollisionFilter& mFilter;
    std::uint32_t mWord;
};

class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(World& world, RigidBody& chassis) : mWorld(world), mChassis(chassis) {}

    // Called by the kit's vehicle once per wheel and update; null tells it the wheel hangs in the
    // air. The filter word is read at each cast, so a change on the chassis takes effect at the
    // next one.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        WheelRayCallback callback(from, to, mChassis.GetImpl()->body.get(), mWorld.GetCollisionFilter(),
                                  mChassis.GetFilterWord());
        mWorld.GetImpl()->world->rayTest(from, to, callback);
        if (!callback.hasHit()) return nullptr;
        result.m_hitPointInWorld = callback.m_hitPointWorld;
        result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
        result.m_distFraction = callback.m_closestHitFraction;
        auto* hit = const_cast<btRigidBody*>(btRigidBody::upcast(callback.m_collisionObject));
        return hit ? static_cast<void*>(hit) : static_cast<void*>(&mFixed);
    }

private:
    World& mWorld;
    RigidBody& mChassis;
    // What the wheels stand on when the hit is no body of the kit.
    btRigidBody mFixed{0.0f, nullptr, nullptr};
};

// Box inertia of the body's shape's bounding box for mass; the body keeps its gravity.
void SetBoxInertia(RigidBody& body, float mass) {
    btRigidBody& kit = *body.GetImpl()->body;
    btVector3 low, high;
    kit.getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 size = high - low;
    const btVector3 inertia(mass / 12.0f * (size.y() * size.y() + size.z() * size.z()),
                            mass / 12.0f * (size.x() * size.x() + size.z() * size.z()),
                            mass / 12.0f * (size.x() * size.x() + size.y() * size.y()));
    const btVector3 gravity = kit.getGravity();
    kit.setMassProps(mass, inertia);
    // The kit turns gravity from an acceleration into a force using the current mass, so it is set
    // again after the mass changes. The world-space inertia is likewise derived and needs its own
    // refresh.
    kit.setGravity(gravity);
    kit.updateInertiaTensor();
    // The layer's own record of mass and inertia is kept equal to what the kit now holds.
    body.GetImpl()->mass = mass;
    body.GetImpl()->inertia = inertia;
}

// Piecewise linear through (minRPM, atMin), (optRPM, atOpt), (maxRPM, atMax).
float ThroughRPM(const VehicleEngineDesc& e, float rpm, float atMin, float atOpt, float atMax) {
    if (rpm <= e.minRPM) return atMin;
    if (rpm <= e.optRPM) return atMin + (atOpt - atMin) * (rpm - e.minRPM) / std::max(e.optRPM - e.minRPM, 1.0f);
    if (rpm <= e.maxRPM) return atOpt + (atMax - atOpt) * (rpm - e.optRPM) / std::max(e.maxRPM - e.optRPM, 1.0f);
    return atMax;
}

// A control in -1..1; anything not finite is 0.
float Control(float value) { return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f; }

}  // namespace

// Members are destroyed in reverse order, so the vehicle goes before the raycaster it points to.
// Keep the raycaster declared first.
struct VehicleImpl {
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
};

// Builds a body whose frame lies below the shape's origin while the shape itself lands at
// desc.position. With a drop of 0.5 and an upright chassis at z = 2, the body goes to 1.5 and the
// raised shape back to 2; GetChassisOrigin makes the same step in reverse. A null shape is
// reported and gives null.
RigidBody* RaycastVehicle::CreateChassis(const ChassisDesc& desc) {
    if (!desc.shape) {
        ReportAssert(kReport_NullArgument, "shape", __FILE__, __LINE__);
        return nullptr;
    }
    RouteKitAllocations();
    // The shape sits kCentreOfMassDrop above the body's frame, so the body's centre of mass
    // lies that far below the shape's origin.
    const float raise[3] = {0.0f, 0.0f, kCentreOfMassDrop};
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    auto* raised = new TransformShape(desc.shape, raise, identity);
    BodyDesc body;
    body.shape = raised;
    body.motion = kMotion_BoxInertia;
    // A mass that is zero, negative or not a number becomes 1, since the inertia below needs a
    // positive one.
    body.mass = desc.mass > 0.0f ? desc.mass : 1.0f;
    const btQuaternion rotation(desc.rotation[0], desc.rotation[1], desc.rotation[2], desc.rotation[3]);
    // The drop is turned with the chassis before it is subtracted, so it stays along the chassis'
    // own up axis when the chassis is tilted.
    const btVector3 centre = btVector3(desc.position[0], desc.position[1], desc.position[2]) -
                             quatRotate(rotation, btVector3(0.0f, 0.0f, kCentreOfMassDrop));
    for (int i = 0; i < 3; ++i) body.position[i] = centre[i];
    for (int i = 0; i < 4; ++i) body.rotation[i] = desc.rotation[i];
    body.friction = desc.friction;
    body.linearDamping = desc.linearDamping;
    body.angularDamping = desc.angularDamping;
    body.filterWord = desc.filterWord;
    auto* chassis = new RigidBody(body);
    // Gives up the reference that came with creating the transform; from here it lives by the
    // body's reference.
    raised->RemoveReference();
    SetBoxInertia(*chassis, body.mass);
    // A body the kit has put to sleep is not simulated, so a parked vehicle would not answer to
    // its pedal.
    chassis->GetImpl()->body->setActivationState(DISABLE_DEACTIVATION);
    return chassis;
}

// Copies the description, repairs what Step relies on and builds the kit's vehicle wheel by wheel.
// A driver input passed in the description is used in place, not copied, and must outlive the
// vehicle; without one, the vehicle's own input serves.
RaycastVehicle::RaycastVehicle(World& world, RigidBody& chassis, const VehicleDesc& desc)
    : mImpl((RouteKitAllocations(), new VehicleImpl())), mWorld(world), mChassis(chassis), mDesc(desc),
      mInput(desc.driverInput ? desc.driverInput : &mOwnInput) {
    if (mDesc.wheels.size() > static_cast<std::size_t>(kMaxWheels)) mDesc.wheels.resize(kMaxWheels);
    // Step indexes the gears without a check, so there must be at least one.
    if (mDesc.transmission.gearsRatio.empty()) mDesc.transmission.gearsRatio.push_back(1.0f);
    btRigidBody& kit = *chassis.GetImpl()->body;
    if (mDesc.chassisMass > 0.0f) SetBoxInertia(chassis, mDesc.chassisMass);
    kit.setActivationState(DISABLE_DEACTIVATION);

    mImpl->raycaster = std::make_unique<WheelRaycaster>(world, chassis);
    btRaycastVehicle::btVehicleTuning tuning;
    // The kit's vehicle is not added to the world as an action here; Step calls its updateVehicle
    // directly.
    mImpl->vehicle = std::make_unique<btRaycastVehicle>(tuning, &kit, mImpl->raycaster.get());
    // z up, forward along +x, right along -y.
    mImpl->vehicle->setCoordinateSystem(1, 2, 0);
    // The lower bound on the inverse mass keeps a chassis of infinite mass from dividing by zero;
    // it counts as 1,000,000.
    const float mass = static_cast<float>(1.0 / std::max(kit.getInvMass(), btScalar(1e-6)));
    for (const VehicleWheelDesc& w : mDesc.wheels) {
        // Hardpoints are given from the shape's origin, which sits kCentreOfMassDrop above the
        // body's frame, so they are raised by the same amount.
        const btVector3 hardpoint(w.hardpoint[0], w.hardpoint[1], w.hardpoint[2] + kCentreOfMassDrop);
        const btVector3 direction(w.direction[0], w.direction[1], w.direction[2]);
        btWheelInfo& info = mImpl->vehicle->addWheel(hardpoint, direction.normalized(), btVector3(0.0f, -1.0f, 0.0f),
                                                     w.suspensionLength, w.radius, tuning, w.steers);
        info.m_suspensionStiffness = w.suspensionStrength;
        info.m_wheelsDampingCompression = w.dampingCompression;
        info.m_wheelsDampingRelaxation = w.dampingRelaxation;
        info.m_frictionSlip = w.friction;
        info.m_rollInfluence = mDesc.torqueRollFactor;
        // The kit wants this travel in centimetres: a length of 0.3 becomes 30, so the spring may
        // move by its whole length.
        info.m_maxSuspensionTravelCm = w.suspensionLength * 100.0f;
        // The kit caps each wheel's spring force in newtons; the strength is per unit mass.
        info.m_maxSuspensionForce = mass * 9.8f * 20.0f;
    }
    // Gives the wheels valid places right away, so their positions can be read before the first
    // Step.
    mImpl->vehicle->resetSuspension();
    for (int i = 0; i < mImpl->vehicle->getNumWheels(); ++i) mImpl->vehicle->updateWheelTransform(i, false);
}

RaycastVehicle::~RaycastVehicle() { delete mImpl; }

float RaycastVehicle::MapSteering(float x) const {
    const VehicleDriverInputDesc& in = mInput->desc;
    const float a = std::min(std::fabs(x), 1.0f);
    if (a <= in.deadZone) return 0.0f;
    // Staying below 1 keeps the divisor 1 - p of the second piece above zero.
    const float p = std::clamp(in.slopeChangePointX, 0.0f, 0.999f);
    const float knee = p * in.initialSlope;
    const float y = a <= p ? a * in.initialSlope : knee + (a - p) * (1.0f - knee) / (1.0f - p);
    return x < 0.0f ? -y : y;
}

// Uses the mRPM that Step has just set, so it must be called after the transmission part. The
// factor is 1 at optRPM and falls off to either side.
float RaycastVehicle::EngineTorque(float gas) const {
    const VehicleEngineDesc& e = mDesc.engine;
    if (mRPM > e.maxRPM) return 0.0f;  // the limiter
    const float factor = ThroughRPM(e, mRPM, e.torqueFactorAtMinRPM, 1.0f, e.torqueFactorAtMaxRPM);
    return e.torque * gas * factor;
}

// Advances the vehicle by dt. The order matters: the pedal decides gas, brake and reverse; these
// and the speed give RPM, gear and torque; each wheel then receives its force, brake and angle
// before updateVehicle applies them to the chassis. Air drag, extra gravity and spin damping act
// afterwards on the resulting velocity. The speed is taken once, at the start.
void RaycastVehicle::Step(float dt) {
    if (dt <= 0.0f) return;
    btRaycastVehicle& vehicle = *mImpl->vehicle;
    btRigidBody& kit = *mChassis.GetImpl()->body;
    const float speed = GetForwardSpeed();

    // Driver input: a negative pedal is gas, a positive one brakes. The status may come from
    // a peer: what is not a number counts as none.
    const float pedal = Control(mInput->status.pedal);
    float gasIn = std::fabs(pedal) <= mInput->desc.deadZone ? 0.0f : std::max(-pedal, 0.0f);
    float brakeIn = std::fabs(pedal) <= mInput->desc.deadZone ? 0.0f : std::max(pedal, 0.0f);
    float gas = gasIn;
    float brake = brakeIn;
    // One pedal drives both ways. With reverseSpeed 1, braking at speed 10 brakes, and once the
    // speed is below 1 the same pedal becomes gas in reverse. Pressing gas at -5 then brakes, and
    // from -1 upwards it drives forward again. No branch leaves gas and brake both above zero.
    if (mInput->desc.autoReverse) {
        const float still = mInput->desc.reverseSpeed;
        if (mReverse) {
            if (gasIn > 0.0f && speed < -still) {
                gas = 0.0f;
                brake = gasIn;
            } else if (gasIn > 0.0f) {
                mReverse = false;
            } else {
                // With no pedal pressed this gives zero gas and mReverse stays set, so the vehicle
                // coasts in reverse gear.
                gas = brakeIn;
                brake = 0.0f;
            }
        } else if (brakeIn > 0.0f && speed < still) {
            mReverse = true;
            gas = brakeIn;
            brake = 0.0f;
        }
    } else {
        mReverse = false;
    }

    // Transmission and engine: the RPM from the wheels' roll, automatic shifts.
    const VehicleTransmissionDesc& t = mDesc.transmission;
    float radius = 0.0f;
    for (int i = 0; i < vehicle.getNumWheels(); ++i) radius += vehicle.getWheelInfo(i).m_wheelsRadius;
    radius = vehicle.getNumWheels() > 0 ? std::max(radius / vehicle.getNumWheels(), 0.01f) : 1.0f;
    // Read before the shift below, so a new gear affects RPM and torque only from the next step.
    const float gearRatio = mReverse ? t.reverseGearRatio : t.gearsRatio[static_cast<std::size_t>(mGear)];
    // At speed 20 on wheels of radius 0.4 the wheels turn at 50 rad/s, about 477 RPM; a gear of 2
    // and a primary ratio of 4 make that about 3820.
    const float rawRPM = std::fabs(speed) / radius * kRadiansToRPM * gearRatio * t.primaryTransmissionRatio;
    // The engine does not fall below its idle speed. rawRPM is kept apart because the resistance
    // below must still see a standstill.
    mRPM = std::max(rawRPM, mDesc.engine.minRPM);
    if (!mReverse) {
        const auto gears = static_cast<std::int32_t>(t.gearsRatio.size());
        // At most one gear per step, and the bounds keep mGear a valid index. Reverse resets it to
        // 0, so driving off again starts in the lowest gear.
        if (mRPM > t.upshiftRPM && mGear + 1 < gears) ++mGear;
        else if (mRPM < t.downshiftRPM && mGear > 0) --mGear;
    } else {
        mGear = 0;
    }
    const float engine = EngineTorque(gas);
    // The engine's own resistance, against the roll, fading in from standstill.
    const VehicleEngineDesc& e = mDesc.engine;
    // At torque 400, factor 0.1, half of minRPM and no gas this is 400 * 0.1 * 0.5 = 20. It
    // vanishes at standstill and under full gas.
    const float resistance = e.torque * ThroughRPM(e, mRPM, e.resistanceFactorAtMinRPM, e.resistanceFactorAtOptRPM,
                                                   e.resistanceFactorAtMaxRPM) *
                             std::min(rawRPM / std::max(e.minRPM, 1.0f), 1.0f) * (1.0f - gas);

    // A pedal held over the lowest wheel's block input counts towards blocking the wheels.
    float blockInput = 1.0f;
    for (const VehicleWheelDesc& w : mDesc.wheels) blockInput = std::min(blockInput, w.minPedalInputToBlock);
    // The time is shared by all wheels and starts over once the pedal drops below the lowest
    // threshold. Each wheel still checks its own threshold in the loop.
    mBlockTime = brake > 0.0f && brake >= blockInput ? mBlockTime + dt : 0.0f;

    // Steering, narrowed above the full-angle speed.
    float angle = MapSteering(Control(mInput->status.steering)) * mDesc.maxSteeringAngle;
    const float fast = std::fabs(speed);
    if (fast > mDesc.maxSpeedFullSteeringAngle && fast > 0.0f) {
        const float share = mDesc.maxSpeedFullSteeringAngle / fast;
        // The angle shrinks with the square of the ratio: at twice the full-angle speed a quarter
        // of it remains.
        angle *= share * share;
    }
    mSteeringAngle = angle;

    const float mass = static_cast<float>(1.0 / std::max(kit.getInvMass(), btScalar(1e-6)));
    for (int i = 0; i < vehicle.getNumWheels(); ++i) {
        const VehicleWheelDesc& w = mDesc.wheels[static_cast<std::size_t>(i)];
        const float r = std::max(vehicle.getWheelInfo(i).m_wheelsRadius, 0.01f);
        const float torque = engine * gearRatio * t.primaryTransmissionRatio * w.torqueRatio;
        float braking = brake * w.maxBrakingTorque;
        const bool blocked = brake >= w.minPedalInputToBlock && mBlockTime >= mDesc.minTimeToBlock;
        // A blocked wheel (the hand brake's, or one braked hard for long enough) does not
        // roll: it slides, held back by its tyre's grip alone.
        const bool locked = blocked || (mInput->status.handBrake && w.onHandBrake);
        // Without driver braking the engine's resistance takes its place, shared out by the same
        // ratio as the drive torque.
        if (braking <= 0.0f) braking = resistance * w.torqueRatio;
        // The kit brakes only a wheel without engine force; its brake is an impulse per step.
        const bool brakes = locked || (braking > 0.0f && torque == 0.0f);
        // A torque of 1500 at radius 0.5 is 3000 N, or an impulse of 60 over 0.02 s. A locked
        // wheel is allowed the whole chassis' weight times its friction, so that the tyre's grip
        // sets the limit.
        const float impulse = locked ? mass * 9.8f * w.friction * dt : braking / r * dt;
        vehicle.applyEngineForce(brakes ? 0.0f : (mReverse ? -torque : torque) / r, i);
        vehicle.setBrake(brakes ? impulse : 0.0f, i);
        // A positive angle in the kit turns about the up axis towards +y, the left side here; the
        // minus makes positive steering go right.
        vehicle.setSteeringValue(w.steers ? -angle : 0.0f, i);
    }
    vehicle.updateVehicle(dt);

    // Aerodynamics: drag against the motion, lift along the chassis' up, and extra gravity.
    const VehicleAerodynamicsDesc& a = mDesc.aerodynamics;
    const btVector3 velocity = kit.getLinearVelocity();
    // Dynamic pressure times area: density 1.25, area 2 and speed 20 give 500, so a drag
    // coefficient of 0.4 yields 200 N.
    const float q = 0.5f * a.airDensity * a.frontalArea * velocity.length2();
    btVector3 force = -velocity.normalized() * (q * a.dragCoefficient);
    // Near rest the motion has no usable direction. The drag is cleared before lift and extra
    // gravity are added, so those two still act.
    if (velocity.length2() < 1e-8f) force.setZero();
    force += kit.getWorldTransform().getBasis().getColumn(2) * (q * a.liftCoefficient);
    force += btVector3(a.extraGravity[0], a.extraGravity[1], a.extraGravity[2]) * mass;
    kit.applyCentralImpulse(force * dt);

    // The spin damper.
    const VehicleSpinDamperDesc& d = mDesc.damper;
    const btVector3 spin = kit.getAngularVelocity();
    // The size of the spin picks the rate: normal below the threshold, collision at or above it.
    const float damping = spin.length() < d.collisionThreshold ? d.normalSpinDamping : d.collisionSpinDamping;
    // A damping of 2 over 0.02 s leaves 0.96 of the spin. The floor at 0 stops a large damping *
    // dt from turning the spin around.
    kit.setAngularVelocity(spin * std::max(0.0f, 1.0f - damping * dt));
}

// Gives the shape's origin, not the body's centre of mass, in the world.
void RaycastVehicle::GetChassisOrigin(float out[3]) const {
    const btTransform& transform = mChassis.GetImpl()->body->getWorldTransform();
    const btVector3 origin = transform(btVector3(0.0f, 0.0f, kCentreOfMassDrop));
    for (int i = 0; i < 3; ++i) out[i] = origin[i];
}

// The velocity's share along the chassis' x axis: negative when rolling backwards, and 0 for a
// pure sideways slide.
float RaycastVehicle::GetForwardSpeed() const {
    const btRigidBody& kit = *mChassis.GetImpl()->body;
    return kit.getLinearVelocity().dot(kit.getWorldTransform().getBasis().getColumn(0));
}

namespace {
// Wheel accessors go through this test because the kit does no lasting range check of its own. The
// constructor adds one kit wheel per entry of mDesc.wheels, so an accepted index fits both.
bool WheelOk(const btRaycastVehicle& vehicle, std::int32_t wheel) {
    return wheel >= 0 && wheel < vehicle.getNumWheels();
}
}  // namespace

void RaycastVehicle::GetWheelPosition(std::int32_t wheel, float out[3]) const {
    const btRaycastVehicle& vehicle = *mImpl->vehicle;
    // An unknown wheel gives the world's origin; otherwise this is the place from the kit's latest
    // wheel update.
    const btVector3 p = WheelOk(vehicle, wheel) ? vehicle.getWheelInfo(wheel).m_worldTransform.getOrigin() : btVector3(0, 0, 0);
    for (int i = 0; i < 3; ++i) out[i] = p[i];
}

void RaycastVehicle::GetWheelRotation(std::int32_t wheel, float out[4]) const {
    const btRaycastVehicle& vehicle = *mImpl->vehicle;
    const btQuaternion q =
        WheelOk(vehicle, wheel) ? vehicle.getWheelInfo(wheel).m_worldTransform.getRotation() : btQuaternion(0, 0, 0, 1);
    out[0] = q.x();
    out[1] = q.y();
    out[2] = q.z();
    out[3] = q.w();
}

float RaycastVehicle::GetWheelSpin(std::int32_t wheel) const {
    return WheelOk(*mImpl->vehicle, wheel) ? mImpl->vehicle->getWheelInfo(wheel).m_rotation : 0.0f;
}

bool RaycastVehicle::IsWheelInContact(std::int32_t wheel) const {
    return WheelOk(*mImpl->vehicle, wheel) && mImpl->vehicle->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

float RaycastVehicle::GetWheelRadius(std::int32_t wheel) const {
    return WheelOk(*mImpl->vehicle, wheel) ? mImpl->vehicle->getWheelInfo(wheel).m_wheelsRadius : 0.0f;
}

void RaycastVehicle::SetWheelRadius(std::int32_t wheel, float radius) {
    // Written as a negated comparison so that a radius that is not a number is refused too.
    if (!WheelOk(*mImpl->vehicle, wheel) || !(radius > 0.0f)) return;
    // Step reads the kit's radius for RPM and wheel forces; the description is kept equal to it.
    mImpl->vehicle->getWheelInfo(wheel).m_wheelsRadius = radius;
    mDesc.wheels[static_cast<std::size_t>(wheel)].radius = radius;
}

float RaycastVehicle::GetWheelFriction(std::int32_t wheel) const {
    return WheelOk(*mImpl->vehicle, wheel) ? mImpl->vehicle->getWheelInfo(wheel).m_frictionSlip : 0.0f;
}

void RaycastVehicle::SetWheelFriction(std::int32_t wheel, float friction) {
    if (!WheelOk(*mImpl->vehicle, wheel) || !(friction >= 0.0f)) return;
    // Both copies are in use: the kit's limits the tyre's grip, and the description's sets the
    // brake impulse of a locked wheel. A friction of 0 is allowed.
    mImpl->vehicle->getWheelInfo(wheel).m_frictionSlip = friction;
    mDesc.wheels[static_cast<std::size_t>(wheel)].friction = friction;
}

// The action owns its vehicle and deletes it.
VehicleStepAction::~VehicleStepAction() { delete mVehicle; }

// Steps the vehicle on every mPeriod-th call: with a period of 3, on calls 3, 6 and 9. The counter
// runs on without a vehicle, but mSteps counts only steps that were made.
void VehicleStepAction::Apply(World&, float dt) {
    if (++mCounter < mPeriod) return;
    mCounter = 0;
    if (!mVehicle) return;
    mVehicle->Step(dt);
    ++mSteps;
}

// A self-contained kit world with the kit's own vehicles. The world points to the members declared
// before it, and vehicles, raycasters and bodies come last so that they are destroyed first, each
// before what it refers to.
struct KitVehicleWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadPhase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadPhase, &solver, &configuration};
    btBoxShape ground{btVector3(900.0f, 900.0f, 0.5f)};
    btBoxShape box{btVector3(2.0f, 1.0f, 0.5f)};
    btRigidBody groundBody{0.0f, nullptr, &ground};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btDefaultVehicleRaycaster>> raycasters;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
};

KitVehicleWorld::KitVehicleWorld(std::int32_t count) : mImpl((RouteKitAllocations(), new Impl())) {
    Impl& k = *mImpl;
    k.world.setGravity(btVector3(0, 0, -9.8f));
    // The ground is 1 thick, so lowering its centre by 0.5 puts its top at z = 0.
    k.groundBody.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, 0.0f, -0.5f)));
    k.world.addRigidBody(&k.groundBody);
    for (std::int32_t v = 0; v < count; ++v) {
        btVector3 inertia;
        k.box.calculateLocalInertia(3000.0f, inertia);
        // The vehicles stand in a row 40 apart. A centre at 1.2 puts the hardpoints at 0.8, and
        // the wheel rays, 0.5 of suspension plus 0.4 of radius, reach the ground from the start.
        btTransform start(btQuaternion::getIdentity(), btVector3(0.0f, 40.0f * static_cast<float>(v), 1.2f));
        auto body = std::make_unique<btRigidBody>(3000.0f, nullptr, &k.box, inertia);
        body->setWorldTransform(start);
        body->setActivationState(DISABLE_DEACTIVATION);
        k.world.addRigidBody(body.get());
        auto raycaster = std::make_unique<btDefaultVehicleRaycaster>(&k.world);
        // The kit's tuning, but springs that carry the same 3000 kg chassis clear of the ground.
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = 50.0f;
        tuning.m_maxSuspensionForce = 3000.0f * 9.8f * 20.0f;
        auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), raycaster.get());
        vehicle->setCoordinateSystem(1, 2, 0);
        for (int w = 0; w < 4; ++w) {
            // Wheels 0 and 1 are the front pair, which steers; even numbers sit on the left at +y.
            const btVector3 at(w < 2 ? 1.5f : -1.5f, (w % 2) ? -1.0f : 1.0f, -0.4f);
            vehicle->addWheel(at, btVector3(0, 0, -1), btVector3(0, -1, 0), 0.5f, 0.4f, tuning, w < 2);
        }
        // Here the world updates the vehicle as an action within its own step. It keeps the bare
        // pointer, which stays valid when the owner moves into the vector.
        k.world.addAction(vehicle.get());
        k.bodies.push_back(std::move(body));
        k.raycasters.push_back(std::move(raycaster));
        k.vehicles.push_back(std::move(vehicle));
    }
}

KitVehicleWorld::~KitVehicleWorld() {
    // The world holds bare pointers to all of these, so they are taken out before the impl deletes
    // them.
    for (auto& vehicle : mImpl->vehicles) mImpl->world.removeAction(vehicle.get());
    for (auto& body : mImpl->bodies) mImpl->world.removeRigidBody(body.get());
    mImpl->world.removeRigidBody(&mImpl->groundBody);
    delete mImpl;
}

// Every wheel is driven with the same force and the front pair held at 0.2 rad, so the vehicles
// circle under a constant load.
void KitVehicleWorld::Step(float dt) {
    for (auto& vehicle : mImpl->vehicles)
        for (int w = 0; w < 4; ++w) {
            vehicle->applyEngineForce(6000.0f, w);
            vehicle->setSteeringValue(w < 2 ? 0.2f : 0.0f, w);
        }
    // Zero substeps makes the kit take one step of exactly dt, without splitting or carrying over
    // time.
    mImpl->world.stepSimulation(dt, 0, dt);
}

float KitVehicleWorld::GetFirstZ() const {
    return mImpl->vehicles.empty() ? 0.0f : static_cast<float>(mImpl->bodies[0]->getWorldTransform().getOrigin().z());
}

}  // namespace plat::phys
