// Rigid bodies of the physics layer: a shape with a motion type, a place, a collision-filter
// word (flags in bits 0-19, sub-group in bits 20-31) and the two owner properties.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/PhysMass.h"

namespace plat::phys {

class RigidBody;
class Shape;
struct BodyImpl;

// One contact point as it is added, told to the listeners of bodyA (the body told about it):
// the separation (negative inside), the normal on bodyB pointing towards bodyA, the point,
// and, when bodyB's shape met there is a mesh triangle, its corners in world space.
struct ContactEvent {
    RigidBody* bodyA = nullptr;
    RigidBody* bodyB = nullptr;
    float distance = 0.0f;
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float position[3] = {0.0f, 0.0f, 0.0f};
    bool hasTriangle = false;
    float triangle[3][3] = {};
};

// One contact point before it acts, told to the listeners of a body that vets its points
// (SetVetContactPoints): both bodies with their owner properties and each side's shape key
// ((subPart << 20) | triangle on a mesh, the child's index on a list, kInvalidShapeKey
// elsewhere). A listener that sets status to kStatus_Reject keeps the point from pushing:
// the bodies pass through one another there (the point comes again, and is vetted again,
// while they still touch).
struct ContactPointEvent {
    static constexpr std::uint32_t kInvalidShapeKey = 0xFFFFFFFFu;
    static constexpr std::int32_t kStatus_Accept = 0;
    static constexpr std::int32_t kStatus_Reject = 1;

    RigidBody* bodies[2] = {nullptr, nullptr};
    void* owners[2] = {nullptr, nullptr};
    std::uint32_t shapeKeys[2] = {kInvalidShapeKey, kInvalidShapeKey};
    std::int32_t status = kStatus_Accept;
};

// Told of a body's new contacts (the first point between two bodies) and of the body
// leaving its world, or being deleted with the listener still registered. Not owned by the
// body; a listener may remove (and delete) itself in either call.
// Bodies that report their contact points (SetReportContactPoints) also tell each point
// added, with its detail.
class ContactListener {
public:
    virtual ~ContactListener() = default;
    virtual void ContactPointAdded(RigidBody* bodyA, RigidBody* bodyB) = 0;
    virtual void EntityRemoved(RigidBody* body) = 0;
    virtual void ContactPointDetail(const ContactEvent& event) { (void)event; }
    virtual void ContactPointCallback(ContactPointEvent& event) { (void)event; }
};

// The motion types the game names.
enum MotionType : std::int32_t {
    kMotion_Dynamic = 1,
    kMotion_SphereInertia = 2,
    kMotion_BoxInertia = 4,
    kMotion_Keyframed = 6,
    kMotion_Fixed = 7,
};

struct BodyDesc {
    Shape* shape = nullptr;  // referenced by the body
    MotionType motion = kMotion_Fixed;
    float mass = 0.0f;       // fixed and keyframed bodies have none
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
    float friction = 0.5f;
    float restitution = 0.4f;
    // Resistance to rolling (metres: the lever of the ground's push against the roll, as a
    // rubber ball's flattening gives it). Without it a ball on the ground rolls on for ever.
    float rollingFriction = 0.0f;
    // The fraction of linear and angular velocity lost per second (0: none).
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    std::uint32_t filterWord = 0;
    // Above 0: continuous collision with a sphere of this radius swept along each step's
    // motion, so that a fast body does not pass through thin geometry.
    float sweptRadius = 0.0f;
    // Above 0: the body's speed is held at or below this (metres per second).
    float maxLinearVelocity = 0.0f;
    // Above 0: the speeds (m/s, rad/s) under which a body may fall asleep (else the kit's).
    float sleepLinear = 0.0f;
    float sleepAngular = 0.0f;
    // Set: a moving body takes this inertia (ComputeVolumeMassProperties) in place of the
    // kit's estimate. The kit turns a body about its origin, so a centre of mass off the
    // origin adds its parallel-axis share; the diagonal in the body's frame is used.
    bool useMassProperties = false;
    MassProperties massProperties;
};

class RigidBody {
public:
    // Property keys: 0 the owning controller, 1 a number the owner defines (hit location, bone).
    static constexpr int kProperty_Owner = 0;
    static constexpr int kProperty_Number = 1;

    explicit RigidBody(const BodyDesc& desc);
    ~RigidBody();
    // Makes the body again from a new record, as if built from it: shape, motion type,
    // mass and inertia, friction, restitution, damping, filter word and place, with no
    // velocity. Its owner, number and listeners stay. False (nothing done) while it is in a
    // world.
    bool Reinitialize(const BodyDesc& desc);
    // The centre of mass in world space (the record's centre, or the origin, placed).
    void GetCentreOfMass(float out[3]) const;
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;

    MotionType GetMotionType() const { return mMotion; }
    // Switches between the moving types (with the body's own mass and inertia) and
    // keyframed (moved only by its keyframes, pushing what it meets). Fixed stays fixed.
    void SetMotionType(MotionType motion);
    float GetMaxLinearVelocity() const { return mMaxSpeed; }
    float GetSweptRadius() const;
    Shape* GetShape() const { return mShape; }
    std::uint32_t GetFilterWord() const { return mFilterWord; }
    void SetFilterWord(std::uint32_t word) { mFilterWord = word; }

    void SetOwner(void* owner) { mOwner = owner; }
    void* GetOwner() const { return mOwner; }
    void SetNumber(std::uint32_t number) { mNumber = number; }
    std::uint32_t GetNumber() const { return mNumber; }

    void GetPosition(float out[3]) const;
    // Puts the body there at once. A keyframed body so placed moves with no velocity: it
    // pushes nothing on the way.
    void SetPosition(const float position[3]);
    void GetLinearVelocity(float out[3]) const;
    void SetLinearVelocity(const float velocity[3]);
    void ApplyForce(const float force[3]);
    // A change of momentum now (the velocity changes by impulse / mass at once).
    void ApplyLinearImpulse(const float impulse[3]);
    // An impulse at a point in world space: it also turns the body about its centre.
    void ApplyImpulseAtPoint(const float impulse[3], const float point[3]);
    // Drives the body to the position and rotation within one step of 1 / invDt seconds: a
    // moving body takes the velocities that carry it there; a keyframed one is carried.
    void ApplyHardKeyframe(const float position[3], const float rotation[4], float invDt);
    // Keeps those shares of the linear and angular velocity; a sleeping body is not woken.
    void DampVelocities(float linearKeep, float angularKeep);
    // Awake in its world (a sleeping or removed body is not).
    bool IsActive() const;
    // Switches the per-point contact details of ContactPointDetail on or off.
    void SetReportContactPoints(bool on);
    bool GetReportContactPoints() const { return mReportPoints; }
    void NotifyContactDetail(const ContactEvent& event);
    // Switches the vetting of contact points (ContactPointCallback) on or off.
    void SetVetContactPoints(bool on);
    bool GetVetContactPoints() const { return mVetPoints; }
    void NotifyContactPoint(ContactPointEvent& event);
    float GetMass() const;
    float GetFriction() const;
    float GetRestitution() const;
    float GetLinearDamping() const;
    float GetAngularDamping() const;
    // The diagonal of the body's inertia tensor in its own frame; a body of motion type
    // kMotion_SphereInertia has the tensor of a solid sphere of its shape's bounding radius.
    void GetLocalInertia(float out[3]) const;
    // x, y, z, w.
    void GetRotation(float out[4]) const;
    void SetRotation(const float rotation[4]);
    // Keyframed bodies: the place (position, rotation x, y, z, w) the body reaches at the end
    // of the next step. The step moves it there with the velocity that covers the way in
    // the step's time, so the dynamic bodies in its way are pushed aside. False (nothing
    // done) for a body of any other motion type.
    bool SetKeyframe(const float position[3], const float rotation[4]);
    void GetAngularVelocity(float out[3]) const;
    void SetAngularVelocity(const float velocity[3]);
    // Wakes a sleeping body.
    void Activate();
    // Puts a moving body to sleep at once, at rest where it is; it stays asleep until it is
    // woken or something awake meets it. A keyframed or fixed body is left as it is.
    void Deactivate();

    // Listeners are told in the order added; adding one twice lists it once.
    void AddContactListener(ContactListener* listener);
    void RemoveContactListener(ContactListener* listener);
    std::int32_t GetNumContactListeners() const { return static_cast<std::int32_t>(mListeners.size()); }
    // Called by the world.
    void NotifyContactAdded(RigidBody* bodyA, RigidBody* bodyB);
    void NotifyRemoved();

    bool IsInWorld() const { return mInWorld; }
    BodyImpl* GetImpl() const { return mImpl; }
    void SetInWorld(bool inWorld) { mInWorld = inWorld; }

private:
    BodyImpl* mImpl;
    Shape* mShape;
    MotionType mMotion;
    std::uint32_t mFilterWord;
    void* mOwner = nullptr;
    std::uint32_t mNumber = 0;
    bool mInWorld = false;
    bool mReportPoints = false;
    bool mVetPoints = false;
    float mMaxSpeed = 0.0f;
    float mCentreOfMass[3] = {0.0f, 0.0f, 0.0f};

    void Build(const BodyDesc& desc);
    void UpdateCallbackFlag();
    std::vector<ContactListener*> mListeners;
};

}  // namespace plat::phys
