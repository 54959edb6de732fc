/*
 * Hooks itself to one physics body and turns the contact events raised for it into a result the
 * projectile polls once a frame. ContactPointCallback may reject a contact and latches the body
 * pair; ContactPointDetail latches the normal under a flag of its own. The constructor writes the
 * listener into the owner's slot and the destructor empties it, so a null slot means there is no
 * listener to ask. EntityRemoved ends it with delete this, so it has to be made with new.
 */
#include "objects/projectile/ProjectileCollisionListener.h"

#include "simulation/controller/VokSimController.h"
#include "world/physics/ISimBodyOwner.h"
#include "world/physics/SimScenePhysics.h"

namespace {

VokSimController* ControllerOf(const void* ownerProperty) {
    auto* owner = static_cast<ISimBodyOwner*>(const_cast<void*>(ownerProperty));
    return owner ? owner->GetVokSimController() : nullptr;
}

// The key a contact on a side without a controller is weighed by: the static world is one
// body per shape group (its filter word), which is the part of it the contact met.
std::uint32_t StaticKey(const plat::phys::RigidBody* body, std::uint32_t shapeKey) {
    return body ? body->GetFilterWord() & SimScenePhysics::kShapeGroupMask : shapeKey;
}

}  // namespace

ProjectileCollisionListener::ProjectileCollisionListener(plat::phys::RigidBody* body, bool destructibleOnly,
                                                         ProjectileCollisionListener** ownerSlot,
                                                         std::uint32_t shooterID)
    : mBody(body), mOwnerSlot(ownerSlot), mDestructibleOnly(destructibleOnly), mShooterID(shooterID) {
    if (mOwnerSlot) *mOwnerSlot = this;
    if (mBody) {
        mBody->AddContactListener(this);
        mBody->SetReportContactPoints(true);
        mBody->SetVetContactPoints(true);
    }
}

ProjectileCollisionListener::~ProjectileCollisionListener() {
    if (mBody) mBody->RemoveContactListener(this);
    // Emptied only while it still points here, so that a newer listener's entry in the same slot
    // is kept.
    if (mOwnerSlot && *mOwnerSlot == this) *mOwnerSlot = nullptr;
}

void ProjectileCollisionListener::ContactPointAdded(plat::phys::RigidBody*, plat::phys::RigidBody*) {}

void ProjectileCollisionListener::ContactPointCallback(plat::phys::ContactPointEvent& event) {
    VokSimController* controllers[2] = {ControllerOf(event.owners[0]), ControllerOf(event.owners[1])};
    // A rejected side ends the loop but not the method: a contact refused by its key bit still
    // reaches the latch below, while the shooter's body returns before anything is latched.
    for (int side = 0; side < 2 && event.status != plat::phys::ContactPointEvent::kStatus_Reject; ++side) {
        if (!controllers[side] && (StaticKey(event.bodies[side], event.shapeKeys[side]) & kRejectKeyBit))
            event.status = plat::phys::ContactPointEvent::kStatus_Reject;
        if (controllers[side] && mShooterID != kNoShooter && controllers[side]->GetGameObjectID() == mShooterID) {
            event.status = plat::phys::ContactPointEvent::kStatus_Reject;
            return;
        }
    }
    if (mHit) return;
    if (mDestructibleOnly) {
        VokSimController* a = controllers[0];
        VokSimController* b = controllers[1];
        // Between two controllers exactly one must be destructible: true and false counts, false
        // and false or true and true does not.
        const bool counts = !a || !b || (a->IsSimDestructible() != b->IsSimDestructible());
        if (!counts) return;
    }
    mBodyA = event.bodies[0];
    mBodyB = event.bodies[1];
    mHit = true;
}

void ProjectileCollisionListener::ContactPointDetail(const plat::phys::ContactEvent& event) {
    if (mHasNormal) return;
    mHasNormal = true;
    mNormal = KQVector3(event.normal[0], event.normal[1], event.normal[2]);
}

void ProjectileCollisionListener::EntityRemoved(plat::phys::RigidBody* body) {
    if (body && body != mBody) return;
    if (mBody) mBody->RemoveContactListener(this);
    // Nulled first, so that the destructor does not take the listener off the body a second time.
    mBody = nullptr;
    delete this;
}

plat::phys::RigidBody* ProjectileCollisionListener::GetOtherBody() const {
    if (!mHit) return nullptr;
    // The projectile's body may be on either side of the pair.
    return mBodyA == mBody ? mBodyB : mBodyA;
}
