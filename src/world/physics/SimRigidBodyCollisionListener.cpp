/*
 * Records a body's latest contact for its owner to poll. The constructor registers the listener
 * with the body and fills the owner's slot; ContactPointAdded then overwrites the record at each
 * contact, until EntityRemoved unregisters and deletes the object. It must therefore be created
 * with new.
 */
#include "world/physics/SimRigidBodyCollisionListener.h"

#include "world/physics/ISimBodyOwner.h"

namespace {

bool IsIntactDestructible(const ISimBodyOwner* owner) {
    return owner && owner->GetBodyOwnerKind() == ISimBodyOwner::kKind_Destructible && !owner->IsDestroyed();
}

}  // namespace

SimRigidBodyCollisionListener::SimRigidBodyCollisionListener(plat::phys::RigidBody* body,
                                                             SimRigidBodyCollisionListener** ownerSlot)
    : mBody(body), mOwnerSlot(ownerSlot) {
    if (mOwnerSlot) *mOwnerSlot = this;
    if (mBody) mBody->AddContactListener(this);
}

void SimRigidBodyCollisionListener::ContactPointAdded(plat::phys::RigidBody* bodyA, plat::phys::RigidBody* bodyB) {
    mContact = false;
    mSignificant = false;
    mFirst = bodyA;
    mSecond = bodyB;
    const auto* first = static_cast<const ISimBodyOwner*>(bodyA ? bodyA->GetOwner() : nullptr);
    const auto* second = static_cast<const ISimBodyOwner*>(bodyB ? bodyB->GetOwner() : nullptr);
    mContact = true;
    // Bodies of the static scene have a null owner, which is why a missing owner counts as
    // significant.
    mSignificant = !first || !second || IsIntactDestructible(first) || IsIntactDestructible(second);
}

void SimRigidBodyCollisionListener::EntityRemoved(plat::phys::RigidBody* body) {
    if (body) body->RemoveContactListener(this);
    // A slot that already points to another listener is left alone.
    if (mOwnerSlot && *mOwnerSlot == this) *mOwnerSlot = nullptr;
    delete this;
}
