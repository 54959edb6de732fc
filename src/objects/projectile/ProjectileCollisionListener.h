// ProjectileCollisionListener: latches the first contact of a projectile's body that counts
// (the two bodies, and the normal on the other body), so that the projectile's frame can
// detonate or stop. A contact with the static world's water (shape group bit 0x10) is
// rejected: the projectile passes into it, and the contact still counts. In
// destructible-only mode a contact counts only with the static world or with a destructible
// object. A contact with the body of the one who fired it (a vehicle's hull round the gun)
// is rejected and does not count. Later contacts change nothing. It lives as long as its body: when the body leaves
// its world, or goes, the listener takes itself off and deletes itself.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "platform/physics/PhysBody.h"

class ProjectileCollisionListener : public plat::phys::ContactListener {
public:
    // The key bit of a controller-less side that rejects the contact.
    static constexpr std::uint32_t kRejectKeyBit = 0x10;
    static constexpr std::uint32_t kNoShooter = 0xFFFFFFFFu;

    // Registers with the body; the owner's slot (when given) is cleared as the listener
    // deletes itself, and the owner never deletes it.
    ProjectileCollisionListener(plat::phys::RigidBody* body, bool destructibleOnly,
                                ProjectileCollisionListener** ownerSlot = nullptr,
                                std::uint32_t shooterID = kNoShooter);
    ProjectileCollisionListener(const ProjectileCollisionListener&) = delete;
    ProjectileCollisionListener& operator=(const ProjectileCollisionListener&) = delete;

    void ContactPointAdded(plat::phys::RigidBody* bodyA, plat::phys::RigidBody* bodyB) override;
    void ContactPointDetail(const plat::phys::ContactEvent& event) override;
    void ContactPointCallback(plat::phys::ContactPointEvent& event) override;
    void EntityRemoved(plat::phys::RigidBody* body) override;

    bool HasHit() const { return mHit; }
    plat::phys::RigidBody* GetBodyA() const { return mBodyA; }
    plat::phys::RigidBody* GetBodyB() const { return mBodyB; }
    // The body of the latched contact that is not the projectile's (null: none latched).
    plat::phys::RigidBody* GetOtherBody() const;
    // The surface normal at the first contact point, pointing towards the projectile.
    const KQVector3& GetNormal() const { return mNormal; }

private:
    ~ProjectileCollisionListener() override;

    plat::phys::RigidBody* mBody;
    ProjectileCollisionListener** mOwnerSlot;
    bool mHit = false;
    bool mDestructibleOnly;
    std::uint32_t mShooterID;
    bool mHasNormal = false;
    plat::phys::RigidBody* mBodyA = nullptr;
    plat::phys::RigidBody* mBodyB = nullptr;
    KQVector3 mNormal{0.0f, 0.0f, 1.0f};
};
