// SimRigidBodyCollisionListener: tells a rigid-body map object about its contacts: the two
// bodies of the last one, a contact flag, and whether it was significant (with the static
// world, or with an intact destructible object). It removes and deletes itself when its
// body leaves the world.
#pragma once

#include "platform/physics/PhysBody.h"

class SimRigidBodyCollisionListener : public plat::phys::ContactListener {
public:
    // The owner's slot (when given) is cleared as the listener deletes itself.
    explicit SimRigidBodyCollisionListener(plat::phys::RigidBody* body,
                                           SimRigidBodyCollisionListener** ownerSlot = nullptr);

    void ContactPointAdded(plat::phys::RigidBody* bodyA, plat::phys::RigidBody* bodyB) override;
    void EntityRemoved(plat::phys::RigidBody* body) override;

    plat::phys::RigidBody* GetBody() const { return mBody; }
    plat::phys::RigidBody* GetFirstContactBody() const { return mFirst; }
    plat::phys::RigidBody* GetSecondContactBody() const { return mSecond; }
    bool HadContact() const { return mContact; }
    bool HadSignificantContact() const { return mSignificant; }
    // The owner copies the flags once an update, then clears them.
    void ClearFlags() {
        mContact = false;
        mSignificant = false;
    }

private:
    plat::phys::RigidBody* mFirst = nullptr;
    plat::phys::RigidBody* mSecond = nullptr;
    bool mContact = false;
    bool mSignificant = false;
    plat::phys::RigidBody* mBody;
    SimRigidBodyCollisionListener** mOwnerSlot;
};
