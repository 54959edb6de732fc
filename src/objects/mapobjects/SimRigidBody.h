// SimRigidBody: a map object the physics moves as a free rigid body (a barrel, a drum) and
// that shots and blasts push about: its body over its model's shapes (or one box of its
// bounds), its contact flags and the last 30 velocities. Damage comes to every system in
// one 867 from the master. Its saved form keeps where the body lies and how it moves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/KQVector.h"
#include "objects/mapobjects/SimDynamic.h"

class DynamicObjectShape;
class SimRigidBodyCollisionListener;
struct SimPhysicsData;

inline constexpr std::uint16_t kClassID_SimRigidBody = 182;

class SimRigidBody : public SimDynamic {
public:
    static constexpr std::int32_t kRingSize = 30;
    static constexpr float kMassPerRadius = 10.0f;
    static constexpr float kLinearDamping = 0.05f;
    static constexpr float kAngularDamping = 0.5f;
    static constexpr float kRestitution = 0.05f;
    static constexpr float kGunshotMagnitude = 30.0f;
    static constexpr float kBlastReach = 5.0f;
    static constexpr float kBlastMagnitude = 200.0f;
    static constexpr std::uint8_t kExplosionKind = 128;

    SimRigidBody();
    ~SimRigidBody() override;

    std::uint16_t GetClassID() const override { return kClassID_SimRigidBody; }
    void Update() override;
    // After the movable map object's form: the body's place (3 floats), rotation (a quaternion,
    // 4 floats), linear and angular velocity (3 floats each). A place or velocity that is not
    // finite, or a rotation that cannot be made a unit one, refuses the record.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    bool IsSimRigidBody() const override { return true; }
    void BuildRigidBody() override;
    // The master's: 867 with a magnitude of 30 x U(0.5, 1); the shot goes on.
    void ApplyGunshot(const GunshotHit& hit, float& energy) override;
    // The master's: within 5 units, 867 of kind 128 with 200 x (1 - (5 - d) / 5).
    void ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location, bool forced,
                        bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes, float distance,
                        const KQVector3& centre, const KQVector3& direction, bool first) override;
    // Every system: the push of 867 (a blast at the centre, a shot at its point with a hole).
    void ApplyRigidBodyDamage(std::uint8_t kind, const KQVector3& point, const KQVector3& direction,
                              std::uint8_t magnitude) override;

    plat::phys::RigidBody* GetRigidBody() const { return mRigidBody; }
    DynamicObjectShape* GetShape() const { return mShape; }
    std::int32_t GetVelocityIndex() const { return mVelocityIndex; }
    const KQVector3& GetLinearVelocitySample(std::int32_t slot) const { return mLinearVelocities[slot]; }
    KQVector3 GetAverageLinearVelocity() const;
    KQVector3 GetAverageAngularVelocity() const;
    bool HadContact() const { return mHadContact != 0; }
    bool HadHardContact() const { return mHadHardContact != 0; }
    SimRigidBodyCollisionListener* GetCollisionListener() const { return mCollisionListener; }

private:
    // The body to the node's place and the velocities read, woken when they move it.
    void PlaceBody();
    void SendDamaged(std::uint8_t kind, const KQVector3& point, const KQVector3& direction, float magnitude) const;
    void ReleaseBody();

    plat::phys::RigidBody* mRigidBody = nullptr;
    DynamicObjectShape* mShape = nullptr;
    SimRigidBodyCollisionListener* mCollisionListener = nullptr;
    KQVector3 mLinearVelocities[kRingSize];
    KQVector3 mAngularVelocities[kRingSize];
    std::int32_t mVelocityIndex = 0;
    std::uint8_t mHadContact = 0;
    std::uint8_t mHadHardContact = 0;
    plat::phys::World* mWorld = nullptr;
    // The velocities a saved game gave before the body was built, for the body when it is.
    KQVector3 mReadLinearVelocity{0.0f, 0.0f, 0.0f};
    KQVector3 mReadAngularVelocity{0.0f, 0.0f, 0.0f};
    // The data the detail shapes read in place.
    std::unique_ptr<SimPhysicsData> mPhysicsData;
};
